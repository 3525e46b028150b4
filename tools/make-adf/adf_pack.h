// Packing of a bootable double-density floppy image: a boot block (with its checksum made
// right) at the start and files at the sectors asked for. Used by the make-adf tool and by
// the tests that build their own boot disks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace adf_pack {

constexpr std::size_t sector_bytes = 512;
constexpr std::size_t disk_bytes = 901120;  // 80 cylinders, 2 sides, 11 sectors
constexpr std::size_t boot_block_bytes = 1024;

struct placed_file {
  std::vector<std::uint8_t> bytes;
  std::size_t sector;
};

inline std::uint32_t get_be32(const std::uint8_t *p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The boot block checksum: the longs of the 1024-byte block summed with the carry of every
// addition added back in, then complemented; the long at offset 4 counts as 0.
inline std::uint32_t boot_block_checksum(const std::uint8_t *block) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < boot_block_bytes; i += 4) {
    std::uint32_t v = i == 4 ? 0 : get_be32(block + i);
    std::uint32_t before = sum;
    sum += v;
    if (sum < before) sum++;
  }
  return ~sum;
}

// A disk made of the boot program at sector 0 and the files at their sectors. A boot
// program that starts with "DOS" gets its checksum at offset 4. Answers an empty disk and
// an error text when something does not fit or two pieces overlap.
inline std::vector<std::uint8_t> make_disk(const std::vector<std::uint8_t> &boot, const std::vector<placed_file> &files,
                                           std::string &error) {
  std::vector<std::uint8_t> disk(disk_bytes, 0);
  std::vector<bool> used(disk_bytes / sector_bytes, false);
  auto place = [&](const std::vector<std::uint8_t> &bytes, std::size_t sector, const char *what) {
    std::size_t first = sector, count = (bytes.size() + sector_bytes - 1) / sector_bytes;
    if (first > used.size() || count > used.size() - first) {
      error = std::string(what) + " does not fit on the disk";
      return false;
    }
    for (std::size_t s = first; s < first + count; s++) {
      if (used[s]) {
        error = std::string(what) + " overlaps another piece at sector " + std::to_string(s);
        return false;
      }
      used[s] = true;
    }
    std::copy(bytes.begin(), bytes.end(), disk.begin() + static_cast<std::ptrdiff_t>(first * sector_bytes));
    return true;
  };
  if (!place(boot, 0, "the boot program")) return {};
  for (std::size_t i = 0; i < files.size(); i++)
    if (!place(files[i].bytes, files[i].sector, ("file " + std::to_string(i + 1)).c_str())) return {};
  if (boot.size() >= 4 && boot[0] == 'D' && boot[1] == 'O' && boot[2] == 'S') {
    std::uint32_t c = boot_block_checksum(disk.data());
    for (int k = 0; k < 4; k++) disk[4 + k] = static_cast<std::uint8_t>(c >> (24 - 8 * k));
  }
  return disk;
}

}  // namespace adf_pack
