// Picture tests: an assembled program runs as the Kickstart through the machine harness with
// the headless host's screen, and the drawn frame is read back from the screen's pixels. A copy of each checked frame goes to <build>/pictures/<name>.png.
#pragma once
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "chipset/chipset.h"
#include "chipset/display.h"
#include "chipset/seams.h"
#include "host/headless/headless_host.h"
#include "host/host_screen.h"
#include "support/machine_harness.h"

namespace display_test {

// The build folder: the assembled programs live in <build>/asm.
inline std::string pictures_dir() {
  return (std::filesystem::path(VORNALI_ASM_DIR).parent_path() / "pictures").string();
}

// A plain PNG (8-bit RGB, no filtering) of the host screen's first rows.
inline bool write_png(const std::string &path, int width, int height, const std::function<u32(int, int)> &rgb) {
  std::vector<u8> raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * width));
  for (int y = 0; y < height; y++) {
    raw.push_back(0);
    for (int x = 0; x < width; x++) {
      const u32 c = rgb(x, y);
      raw.push_back(static_cast<u8>(c >> 16));
      raw.push_back(static_cast<u8>(c >> 8));
      raw.push_back(static_cast<u8>(c));
    }
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<u8> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
  packed.resize(packed_size);

  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto put32 = [](std::vector<u8> &v, u32 n) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<u8>(n >> s));
  };
  auto chunk = [&](const char *type, const std::vector<u8> &data) {
    std::vector<u8> out;
    put32(out, static_cast<u32>(data.size()));
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const u32 crc = static_cast<u32>(crc32(0, out.data() + 4, static_cast<uInt>(out.size() - 4)));
    put32(out, crc);
    std::fwrite(out.data(), 1, out.size(), f);
  };
  static const u8 signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::fwrite(signature, 1, sizeof signature, f);
  std::vector<u8> header;
  put32(header, static_cast<u32>(width));
  put32(header, static_cast<u32>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", header);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return std::fclose(f) == 0;
}

}  // namespace display_test

class DisplayPicture : public ::testing::Test {
 protected:
  static constexpr int rows = 216;
  static constexpr int width = 320;
  static constexpr int wide = 384;  // the start-up menu's screen

  void TearDown() override {
    frame_pacing_clock = {host_ticks_ms, host_delay_ms};
    close_host_video();
  }

  // Loads the program, opens the host screen as the start-up does after the menu, and runs
  // the given number of frames; the screen then holds the last frame.
  // screen_w and screen_h: a screen of that size made first, as the start-up menu makes its
  // 384 x 216 one (0: open_machine_display makes its own 320 x 240 screen).
  static bool run_program(const char *name, u32 frames, const harness::machine_options &options = {},
                          int screen_w = 0, int screen_h = 0) {
    if (!harness::load_machine(harness::asm_program(name), options)) return false;
    if (!start_sdl_video()) {
      ADD_FAILURE() << "no video";
      return false;
    }
    if (screen_w) headless_make_screen(screen_w, screen_h);
    if (!open_machine_display()) {
      ADD_FAILURE() << "no host screen";
      return false;
    }
    const harness::run_result r = harness::run_frames(frames);
    if (r.frames != frames) {
      ADD_FAILURE() << "the program ended the run after " << r.frames << " frames";
      return false;
    }
    return true;
  }

  static u16 pixel(int x, int row) {
    return reinterpret_cast<const u16 *>(screen_pixels + static_cast<std::size_t>(row) * screen_pitch)[x];
  }
  // The host pixel of a 12-bit colour.
  static u16 host_colour(u32 amiga) { return static_cast<u16>(colour_table[amiga & 0xFFF]); }

  // Every pixel of rows [first_row, end_row) against the expected 12-bit colours; stops at
  // the first few differences.
  static void expect_rows(int first_row, int end_row, const std::function<u32(int x, int row)> &expected,
                          int row_width = width) {
    int misses = 0;
    for (int row = first_row; row < end_row && misses < 5; row++) {
      for (int x = 0; x < row_width && misses < 5; x++) {
        const u32 want = expected(x, row);
        if (pixel(x, row) != host_colour(want)) {
          ADD_FAILURE() << "row " << row << " x " << x << ": host pixel 0x" << std::hex << pixel(x, row)
                        << ", expected colour 0x" << want << " (0x" << host_colour(want) << ")";
          misses++;
        }
      }
    }
  }

  static void save_picture(const char *name) {
    std::error_code ignored;
    std::filesystem::create_directories(display_test::pictures_dir(), ignored);
    const std::string path = display_test::pictures_dir() + "/" + name + ".png";
    const bool ok = display_test::write_png(path, screen_width, std::min(screen_height, rows), [](int x, int y) {
      const pixel_rgb c = headless_pixel_rgb(pixel(x, y));
      return (static_cast<u32>(c.r) << 16) | (static_cast<u32>(c.g) << 8) | c.b;
    });
    EXPECT_TRUE(ok) << "cannot write " << path;
  }
};
