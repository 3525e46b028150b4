// Packs the demonstration disk: a boot block and one program into a plain ADF image of
// 901,120 bytes (80 cylinders, 2 sides, 11 sectors of 512 bytes).
//
//   demo_pack_adf <boot block> <program> <image> [disk name]
//
// Layout of the image:
//   blocks 0-1   the boot block ("DOS\0", checksum, root block 880, code); its last long
//                receives the program's length in bytes, rounded up to whole blocks
//   blocks 2-    the program, which the boot block loads with the system's read request
//   block 880    an empty root directory with the disk name, so the disk is also a valid
//                empty disk of the original file system
//   block 881    its free-block bitmap, with the boot blocks, the program, the root and
//                the bitmap marked as used
//
// The image is written to a temporary file beside the target and renamed over it, so a
// failed pack never leaves a half-written disk behind.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::size_t block_size = 512;
constexpr std::size_t block_count = 1760;
constexpr std::size_t image_size = block_size * block_count;  // 901,120
constexpr std::size_t boot_size = 2 * block_size;
constexpr std::size_t length_offset = boot_size - 4;  // the boot block's last long
constexpr std::size_t program_block = 2;
constexpr std::size_t root_block = 880;
constexpr std::size_t bitmap_block = 881;
// The boot block loads the program below its buffers at 0x20000: at most 64 KB.
constexpr std::size_t program_limit = 0x10000;
constexpr std::size_t name_limit = 30;

void put_long(std::vector<std::uint8_t> &image, std::size_t offset, std::uint32_t value) {
  image[offset] = static_cast<std::uint8_t>(value >> 24);
  image[offset + 1] = static_cast<std::uint8_t>(value >> 16);
  image[offset + 2] = static_cast<std::uint8_t>(value >> 8);
  image[offset + 3] = static_cast<std::uint8_t>(value);
}

std::uint32_t get_long(const std::vector<std::uint8_t> &image, std::size_t offset) {
  return (static_cast<std::uint32_t>(image[offset]) << 24) | (static_cast<std::uint32_t>(image[offset + 1]) << 16) |
         (static_cast<std::uint32_t>(image[offset + 2]) << 8) | image[offset + 3];
}

// The boot block checksum: the longs of both boot sectors added with the carry folded
// back in, then inverted, so that the same sum over the stored block gives 0xFFFFFFFF.
std::uint32_t boot_checksum(const std::vector<std::uint8_t> &image) {
  std::uint32_t sum = 0;
  for (std::size_t at = 0; at < boot_size; at += 4) {
    if (at == 4) continue;
    const std::uint32_t value = get_long(image, at);
    const std::uint32_t before = sum;
    sum += value;
    if (sum < before) sum++;
  }
  return ~sum;
}

// A block checksum of the file system: the long at checksum_offset makes the sum of all
// the block's longs zero.
void seal_block(std::vector<std::uint8_t> &image, std::size_t block, std::size_t checksum_offset) {
  const std::size_t base = block * block_size;
  put_long(image, base + checksum_offset, 0);
  std::uint32_t sum = 0;
  for (std::size_t at = 0; at < block_size; at += 4) sum += get_long(image, base + at);
  put_long(image, base + checksum_offset, 0u - sum);
}

void mark_used(std::vector<std::uint8_t> &image, std::size_t block) {
  // Bit n of the bitmap (after its checksum long, low bit first in each long) stands for
  // block n + 2; a set bit means free.
  const std::size_t n = block - 2;
  const std::size_t at = bitmap_block * block_size + 4 + (n / 32) * 4;
  put_long(image, at, get_long(image, at) & ~(1u << (n % 32)));
}

void build_file_system(std::vector<std::uint8_t> &image, std::size_t program_blocks, const std::string &name) {
  const std::size_t root = root_block * block_size;
  put_long(image, root + 0, 2);                    // a header block
  put_long(image, root + 12, 72);                  // hash table size
  put_long(image, root + 312, 0xFFFFFFFFu);        // the bitmap is valid
  put_long(image, root + 316, bitmap_block);       // its first (only) block
  image[root + 432] = static_cast<std::uint8_t>(name.size());
  std::memcpy(&image[root + 433], name.data(), name.size());
  put_long(image, root + 508, 1);                  // the root directory
  seal_block(image, root_block, 20);

  for (std::size_t n = 0; n < block_count - 2; n++) {
    const std::size_t at = bitmap_block * block_size + 4 + (n / 32) * 4;
    put_long(image, at, get_long(image, at) | (1u << (n % 32)));
  }
  for (std::size_t b = 0; b < program_blocks; b++) mark_used(image, program_block + b);
  mark_used(image, root_block);
  mark_used(image, bitmap_block);
  seal_block(image, bitmap_block, 0);
}

bool read_file(const char *path, std::vector<std::uint8_t> &out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: %s <boot block> <program> <image> [disk name]\n", argv[0]);
    return 2;
  }
  std::vector<std::uint8_t> boot, program;
  if (!read_file(argv[1], boot)) {
    std::fprintf(stderr, "cannot read the boot block %s\n", argv[1]);
    return 1;
  }
  if (!read_file(argv[2], program)) {
    std::fprintf(stderr, "cannot read the program %s\n", argv[2]);
    return 1;
  }
  const std::string name = argc == 5 ? argv[4] : "VORNALI DEMO";
  if (boot.size() < 12 || boot.size() > length_offset || std::memcmp(boot.data(), "DOS", 3) != 0) {
    std::fprintf(stderr, "the boot block must start with \"DOS\" and leave its last long free (%zu bytes)\n",
                 boot.size());
    return 1;
  }
  if (program.empty() || program.size() > program_limit) {
    std::fprintf(stderr, "the program must hold 1 to %zu bytes (%zu bytes)\n", program_limit, program.size());
    return 1;
  }
  if (name.empty() || name.size() > name_limit) {
    std::fprintf(stderr, "the disk name must hold 1 to %zu characters\n", name_limit);
    return 1;
  }

  std::vector<std::uint8_t> image(image_size, 0);
  std::memcpy(image.data(), boot.data(), boot.size());
  std::memcpy(&image[program_block * block_size], program.data(), program.size());
  const std::size_t program_blocks = (program.size() + block_size - 1) / block_size;
  put_long(image, length_offset, static_cast<std::uint32_t>(program_blocks * block_size));
  put_long(image, 4, boot_checksum(image));
  build_file_system(image, program_blocks, name);

  const std::string target = argv[3];
  const std::string temporary = target + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
      std::remove(temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::fprintf(stderr, "cannot replace %s\n", target.c_str());
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
