// Shared set-up of the drive tests: generated disk images in every form the drives read,
// a private working folder (change files are written beside the program), and a small
// chip RAM mapped through the memory map for disk DMA and the boot ROM's sector reads.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chipset/chipset.h"
#include "core/machine.h"
#include "core/memory.h"
#include "io/change_file.h"
#include "io/diskfile.h"
#include "io/floppy.h"

namespace floppy_test {

using bytes = std::vector<u8>;

constexpr u32 adf_size = 901120;  // 80 cylinders, 2 sides, 11 sectors
constexpr u32 track_bytes = 5632;

// Disk contents that differ in every sector and every byte position.
inline bytes adf_bytes(u32 n, u32 salt = 0) {
  bytes b(n);
  for (u32 i = 0; i < n; i++) b[i] = static_cast<u8>((i * 131u) ^ (i >> 9) ^ (i >> 17) ^ salt);
  return b;
}

inline void put_be16(bytes &b, std::size_t at, u32 v) { ::put_be16(b.data() + at, v); }
inline void put_be32(bytes &b, std::size_t at, u32 v) { ::put_be32(b.data() + at, v); }
inline u32 get_be32(const bytes &b, std::size_t at) { return ::get_be32(b.data() + at); }

struct zem1_track {
  u32 type;   // 0 sector track, 1 raw MFM
  u32 space;  // bytes in the file
  u32 bits;   // raw track length
  bytes data;
};

// An extended image with its own track table.
inline bytes zem1_image(const std::vector<zem1_track> &tracks, u32 declared_count = 0xFFFFFFFF) {
  u32 n = static_cast<u32>(tracks.size());
  bytes b(12 + 12 * n, 0);
  std::memcpy(b.data(), "ZEM-1ADF", 8);
  put_be16(b, 10, declared_count == 0xFFFFFFFF ? n : declared_count);
  for (u32 i = 0; i < n; i++) {
    put_be16(b, 12 + 12 * i + 2, tracks[i].type);
    put_be32(b, 12 + 12 * i + 4, tracks[i].space);
    put_be32(b, 12 + 12 * i + 8, tracks[i].bits);
  }
  for (const zem1_track &t : tracks) {
    bytes d = t.data;
    d.resize(t.space, 0);
    b.insert(b.end(), d.begin(), d.end());
  }
  return b;
}

// The extended image of a plain ADF: one sector track per ADF track.
inline bytes zem1_from_adf(const bytes &adf) {
  std::vector<zem1_track> tracks;
  for (u32 off = 0; off + track_bytes <= adf.size(); off += track_bytes)
    tracks.push_back({0, track_bytes, 0, bytes(adf.begin() + off, adf.begin() + off + track_bytes)});
  return zem1_image(tracks);
}

// The older extended image: 160 tracks, sync 0 for a sector track.
inline bytes zem_from_adf(const bytes &adf, u32 raw_track = 0xFFFF, u16 raw_sync = 0, const bytes &raw = {}) {
  bytes b(648, 0);
  std::memcpy(b.data(), "ZEM--ADF", 8);
  for (u32 i = 0; i < 160; i++) {
    if (i == raw_track) {
      put_be16(b, 8 + 4 * i, raw_sync);
      put_be16(b, 10 + 4 * i, static_cast<u32>(raw.size()));
    } else {
      put_be16(b, 8 + 4 * i, 0);
      put_be16(b, 10 + 4 * i, track_bytes);
    }
  }
  for (u32 i = 0; i < 160; i++) {
    if (i == raw_track)
      b.insert(b.end(), raw.begin(), raw.end());
    else
      b.insert(b.end(), adf.begin() + i * track_bytes, adf.begin() + (i + 1) * track_bytes);
  }
  return b;
}

inline void write_file(const std::string &path, const bytes &b) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!b.empty()) {
    ASSERT_EQ(std::fwrite(b.data(), 1, b.size(), f), b.size());
  }
  std::fclose(f);
}

inline void write_gzip(const std::string &path, const bytes &b) {
  gzFile gz = gzopen(path.c_str(), "wb9");
  ASSERT_NE(gz, nullptr);
  ASSERT_EQ(gzwrite(gz, b.data(), static_cast<unsigned>(b.size())), static_cast<int>(b.size()));
  gzclose(gz);
}

inline bool file_exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline bytes read_file(const std::string &path) {
  bytes b;
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return b;
  u8 chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) b.insert(b.end(), chunk, chunk + n);
  std::fclose(f);
  return b;
}

inline std::string change_name_of(int slot) {
  char name[16];
  change_file_name(diskfile[slot].name_checksum, name);
  return name;
}

// The inflated change list of a change file (empty when it cannot be read).
inline bytes inflate_change_file(const std::string &path) {
  bytes f = read_file(path);
  if (f.size() < 4) return {};
  u32 length = f[0] | f[1] << 8 | f[2] << 16 | static_cast<u32>(f[3]) << 24;
  if (length + 4 > f.size()) return {};
  bytes list(change_list_capacity);
  uLongf out = list.size();
  if (uncompress(list.data(), &out, f.data() + 4, length) != Z_OK) return {};
  list.resize(out);
  return list;
}

// A change file written by hand: the stored length, then the bytes given (normally a zlib
// stream of the list).
inline bytes change_file_bytes(const bytes &list, int length_adjust = 0) {
  uLongf packed_length = compressBound(list.size());
  bytes packed(packed_length + 4);
  compress2(packed.data() + 4, &packed_length, list.data(), list.size(), 9);
  packed.resize(packed_length + 4);
  u32 stored = static_cast<u32>(static_cast<s64>(packed_length) + length_adjust);
  packed[0] = static_cast<u8>(stored);
  packed[1] = static_cast<u8>(stored >> 8);
  packed[2] = static_cast<u8>(stored >> 16);
  packed[3] = static_cast<u8>(stored >> 24);
  return packed;
}

inline bytes change_record(u32 block, u8 fill) {
  bytes r(change_record_bytes, fill);
  r[0] = static_cast<u8>(block);
  r[1] = static_cast<u8>(block >> 8);
  r[2] = static_cast<u8>(block >> 16);
  r[3] = static_cast<u8>(block >> 24);
  return r;
}

// Every test runs in a folder of its own, with both drives and image slots fresh.
class floppy_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vornali_floppy_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    ASSERT_NE(getcwd(old_cwd_, sizeof old_cwd_), nullptr);
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    opt_save_disks = -1;
    diskfile_reset();
    floppy_init();
    disk_path_df0[0] = 0;
    disk_path_df1[0] = 0;
  }
  void TearDown() override {
    floppy_init();
    diskfile_reset();
    unmap_chip_ram();
    opt_save_disks = -1;
    if (chdir(old_cwd_) != 0) std::perror("chdir");
    std::string command = "rm -rf '" + folder_ + "'";
    if (std::system(command.c_str()) != 0) std::perror("rm");
  }

  std::string path(const std::string &name) const { return folder_ + "/" + name; }

  // Chip RAM of the given size, put over the first 32 pages of the machine-side map (which
  // disk DMA and the boot ROM's sector reads use); the processor's tables are not touched.
  void map_chip_ram(u32 size = 0x80000) {
    chip_memory_.assign(size, 0);
    saved_chip_ram_ = chip_ram;
    saved_mask_ = chip_ram_mask;
    saved_allocated_ = chip_ram_allocated;
    chip_ram = chip_memory_.data();
    chip_ram_mask = size - 1;
    chip_ram_allocated = size;
    chip_ram_bank.host_base = chip_ram;
    for (u32 page = 0; page < 32; page++) bank_page_table[page] = &chip_ram_bank;
    mapped_ = true;
  }
  void unmap_chip_ram() {
    if (!mapped_) return;
    for (u32 page = 0; page < 32; page++) bank_page_table[page] = &unmapped_bank;
    chip_ram = saved_chip_ram_;
    chip_ram_mask = saved_mask_;
    chip_ram_allocated = saved_allocated_;
    chip_ram_bank.host_base = chip_ram;
    mapped_ = false;
  }
  u8 chip_byte(u32 a) const { return chip_memory_[(a & (chip_memory_.size() - 1)) ^ 1]; }
  u16 chip_word(u32 a) const { return static_cast<u16>(chip_byte(a) << 8 | chip_byte(a + 1)); }
  void set_chip_word(u32 a, u16 v) {
    chip_memory_[a & (chip_memory_.size() - 1)] = static_cast<u8>(v);
    chip_memory_[(a + 1) & (chip_memory_.size() - 1)] = static_cast<u8>(v >> 8);
  }

  std::string folder_;
  char old_cwd_[4096] = {};
  bytes chip_memory_;
  u8 *saved_chip_ram_ = nullptr;
  u32 saved_mask_ = 0;
  u32 saved_allocated_ = 0;
  bool mapped_ = false;
};

}  // namespace floppy_test
