// Shared set-up of the core tests: generated ROM files and a memory map made from them.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/boot_rom.h"
#include "core/machine.h"
#include "core/memory.h"
#include "core/rom.h"
#include "io/diskfile.h"

namespace core_test {

constexpr u32 kib = 1024;

// A ROM image of n bytes in file (big-endian) order, its words a pattern of their offset,
// with the reset stack pointer and PC as given.
inline std::vector<u8> rom_bytes(u32 n, u32 reset_sp = 0x00080000, u32 reset_pc = 0x00F80010, u32 salt = 0) {
  std::vector<u8> b(n);
  for (u32 i = 0; i + 1 < n; i += 2) {
    u32 w = ((i * 0x9E37u) ^ (i >> 5) ^ salt) & 0xFFFF;
    b[i] = static_cast<u8>(w >> 8);
    b[i + 1] = static_cast<u8>(w);
  }
  const u32 head[2] = {reset_sp, reset_pc};
  for (u32 k = 0; k < 8 && k < n; k++) b[k] = static_cast<u8>(head[k / 4] >> (24 - 8 * (k % 4)));
  return b;
}

inline std::vector<u8> with_header(std::vector<u8> image) {
  const char header[] = "AMIROMTYPE1";
  image.insert(image.begin(), header, header + 11);
  return image;
}

// The big-endian word of an image at an offset.
inline u32 image_word(const std::vector<u8> &b, u32 offset) { return (static_cast<u32>(b[offset]) << 8) | b[offset + 1]; }

// A file in the temporary folder, removed with the object.
class temp_file {
 public:
  temp_file(const std::string &tag, const std::vector<u8> &bytes) {
    path_ = "/tmp/vornali_" + std::to_string(getpid()) + "_" + tag;
    std::FILE *f = std::fopen(path_.c_str(), "wb");
    if (f) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
  }
  ~temp_file() { std::remove(path_.c_str()); }
  temp_file(const temp_file &) = delete;
  temp_file &operator=(const temp_file &) = delete;
  const char *path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The memory map as start-up makes it, from the ROM file at path (a missing file gives
// the built-in boot ROM).
inline void set_up_memory_from(const char *path) {
  std::snprintf(rom_path, sizeof rom_path, "%s", path);
  romfile_forget();
  chip_ram_size = 0x100000;
  rtarea_alloc();
  setup_memory();
}

inline const char *missing_rom_path() { return "/tmp/vornali_no_such_rom_file"; }

class memory_fixture : public ::testing::Test {
 protected:
  void TearDown() override {
    free_emulated_memory();
    romfile_forget();
  }
};

}  // namespace core_test
