// Fuzzes the Kickstart file held in memory: files of any length up to a little more than is
// held (the input repeated), read and sought in the ways the ROM loader does and in others, then
// read as a Kickstart image: a whole 512 KB or 256 KB image or an 8 KB bootstrap ROM (after
// the enciphered files' header, when there is one) is taken and laid out as the ROM area
// holds it, anything else refused.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/rom.h"
#include "fuzz_support.h"
#include "io/diskfile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::enter_private_folder();
  return 0;
}

namespace {

constexpr u32 bootstrap_bytes = 0x2000;
constexpr u32 header_bytes = 11;

void check_rom_image(void *h, const std::vector<u8> &file, std::size_t held) {
  static std::vector<u8> area(rom_area_size);
  std::memset(area.data(), 0xEE, area.size());
  int header = -1;
  const int taken = read_rom_image(h, area.data(), rom_area_size, 1, &header);
  const bool headed = held >= header_bytes && std::memcmp(file.data(), "AMIROMTYPE1", header_bytes) == 0;
  const std::size_t skip = headed ? header_bytes : 0;
  const std::size_t got = held - skip;
  const bool usable = got == rom_area_size || got == rom_area_size / 2 || got == bootstrap_bytes;
  if (taken != (usable ? 1 : 0)) __builtin_trap();
  if (!taken) return;
  if (header != (headed ? 1 : 0)) __builtin_trap();
  const u8 *image = file.data() + skip;
  if (got == bootstrap_bytes) {
    for (u32 at : {0u, 0x20000u})
      if (std::memcmp(area.data() + at, image, bootstrap_bytes) != 0) __builtin_trap();
    for (u32 i = bootstrap_bytes; i < 0x20000; i += 97)
      if (area[i] != 0) __builtin_trap();
    if (!bootstrap_copy || std::memcmp(bootstrap_copy, image, bootstrap_bytes) != 0) __builtin_trap();
    return;
  }
  if (std::memcmp(area.data(), image, got) != 0) __builtin_trap();
  if (got == rom_area_size / 2 && std::memcmp(area.data() + got, image, got) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size < 3) return 0;
  std::size_t length = (static_cast<std::size_t>(data[0]) << 8 | data[1]) * 16 + data[2];
  // Past what is held, every length reads alike.
  if (length > romfile_capacity + 64) length = romfile_capacity + 64;
  static std::vector<u8> file;
  file.assign(length, 0);
  // The input after its first three bytes, repeated to the length (the filled part doubled
  // at each step).
  if (size > 3 && length) {
    std::size_t filled = std::min(length, size - 3);
    std::memcpy(file.data(), data + 3, filled);
    for (; filled < length; filled *= 2) std::memcpy(file.data() + filled, file.data(), std::min(filled, length - filled));
  }
  const char *path = fuzz::put_file("kick.rom", file.data(), file.size());
  romfile_forget();
  void *h = romfile_open(path, "rb");
  if (h == nullptr) __builtin_trap();
  static std::vector<u8> out(romfile_capacity + 64);
  const std::size_t held = length < romfile_capacity ? length : romfile_capacity;
  u8 head[11];
  std::size_t got = romfile_read(head, 1, 11, h);
  if (got != (held < 11 ? held : 11)) __builtin_trap();
  romfile_seek(h, 0, 0);
  got = romfile_read(out.data(), 1, romfile_capacity, h);
  if (got != held || (held && std::memcmp(out.data(), file.data(), held) != 0)) __builtin_trap();
  if (romfile_read(out.data(), 1, 1, h) != 0) __builtin_trap();
  for (std::size_t i = 0; i + 3 < size && i < 64; i += 4) {
    long offset = static_cast<long>(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
    romfile_seek(h, offset, data[i + 3] % 3);
    std::size_t item = 1 + data[i + 3] % 7;
    std::size_t before = romfile_position;
    got = romfile_read(out.data(), item, (romfile_capacity + 64) / item, h);
    if (got * item > held - (before < held ? before : held)) __builtin_trap();
  }
  check_rom_image(h, file, held);
  romfile_close(h);
  return 0;
}
