// Fuzzes the Kickstart file held in memory: files of any length up to twice what is held
// (the input repeated), read and sought in the ways the ROM loader does and in others.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "io/diskfile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::enter_private_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size < 3) return 0;
  std::size_t length = (static_cast<std::size_t>(data[0]) << 8 | data[1]) * 16 + data[2];
  if (length > 2 * romfile_capacity) length = 2 * romfile_capacity;
  std::vector<u8> file(length);
  if (size > 3)
    for (std::size_t i = 0; i < length; i++) file[i] = data[3 + i % (size - 3)];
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
  for (std::size_t i = 0; i + 3 < size; i += 4) {
    long offset = static_cast<long>(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
    romfile_seek(h, offset, data[i + 3] % 3);
    std::size_t item = 1 + data[i + 3] % 7;
    std::size_t before = romfile_position;
    got = romfile_read(out.data(), item, (romfile_capacity + 64) / item, h);
    if (got * item > held - (before < held ? before : held)) __builtin_trap();
  }
  romfile_close(h);
  return 0;
}
