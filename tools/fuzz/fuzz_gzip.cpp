// Fuzzes the loading of gzip-compressed images: the input as a file of its own, or made
// into a gzip stream and then cut or damaged as the next bytes say, followed by the file
// operations on whatever loaded. A whole stream must load as the data it holds, a cut one
// not at all.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "io/change_file.h"
#include "io/diskfile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::enter_private_folder();
  opt_save_disks = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8 *data, std::size_t size) {
  if (size < 4) return 0;
  const u32 mode = data[0] % 3;
  const u32 where = static_cast<u32>(data[1]) << 8 | data[2];
  const u8 *body = data + 3;
  const std::size_t body_size = size - 3;
  std::vector<u8> file;
  std::size_t whole = 0;
  if (mode == 0) {
    file.assign(data, data + size);
  } else {
    file = fuzz::gzip_of(body, body_size, 6);
    whole = file.size();
    if (mode == 1) {
      file.resize(where % (file.size() + 1));  // cut, or whole when the cut falls at the end
    } else {
      for (std::size_t i = 0; i + 1 < body_size && !file.empty(); i += 97)  // damaged
        file[(where + body[i] * 131u + i) % file.size()] ^= body[i + 1] | 1;
    }
  }
  const char *path = fuzz::put_file("image.adf.gz", file.data(), file.size());
  void *h = diskfile_open(path, "rb");
  // A stream cut anywhere past its first byte (which alone is no gzip stream) is refused.
  const bool cut = mode == 1 && file.size() < whole && file.size() >= 2;
  if (h != nullptr && cut) __builtin_trap();
  if (h == nullptr) return 0;
  int slot = diskfile_slot_of(h);
  if (slot < 0 || diskfile[slot].size > diskfile_capacity || diskfile[slot].size == 0) __builtin_trap();
  if (mode == 1 && file.size() == whole && body_size > 0) {
    // A whole, valid stream loads as the data it holds (cut to the buffer).
    std::size_t expect = body_size < diskfile_capacity ? body_size : diskfile_capacity;
    if (diskfile[slot].size != expect || std::memcmp(diskfile[slot].image_buffer, body, expect) != 0) __builtin_trap();
  }
  u8 buffer[1024];
  diskfile_seek(h, static_cast<long>(where) * 13, 0);
  diskfile_read(buffer, 1, sizeof buffer, h);
  diskfile_seek(h, -1, 1);
  diskfile_write(buffer, 512, 2, h);
  diskfile_seek(h, 0, 2);
  diskfile_read(buffer, 3, 300, h);
  diskfile_close(h);
  return 0;
}
