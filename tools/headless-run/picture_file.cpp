/*
 * Converts the in-memory host screen to 8-bit RGB and streams it through libpng one row at a time,
 * so only a single converted row is held. Each failure path releases what was acquired so far and
 * leaves a reason in *error.
 */
#include "picture_file.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "chipset/display.h"
#include "host/headless/headless_host.h"
#include "host/host_screen.h"

namespace headless {

bool write_screen_png(const std::string &path, std::string *error) {
  if (!screen_pixels) {
    *error = "no host screen";
    return false;
  }
  const int width = screen_width;
  const int height = std::min(screen_height, host_row_count);
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    *error = "no memory for the picture";
    return false;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  // libpng reports errors by jumping back here, so one block cleans up for every png call below.
  // The row buffer is built before this point, so the jump does not skip its construction.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    *error = "cannot write " + path;
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; y++) {
    // Rows are found by the pitch in bytes, which may be larger than the width in pixels needs.
    const u16 *pixels = reinterpret_cast<const u16 *>(screen_pixels + static_cast<std::size_t>(y) * screen_pitch);
    for (int x = 0; x < width; x++) {
      const pixel_rgb c = headless_pixel_rgb(pixels[x]);
      row[3 * x] = c.r;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.b;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only now, so a full disk can first show up here.
  if (std::fclose(f) != 0) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace headless
