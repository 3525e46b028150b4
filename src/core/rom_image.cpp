// Reading a Kickstart image out of the ROM file held in memory: the enciphered files' header
// skipped, a 256 KB image mirrored, an 8 KB bootstrap ROM placed twice over a cleared half
// and kept for the shadow, anything else refused.
#include <cstring>
#include <initializer_list>

#include "core/memory.h"
#include "core/rom.h"
#include "io/diskfile.h"

namespace {

constexpr char enciphered_header[] = "AMIROMTYPE1";
constexpr u32 enciphered_header_size = 11;
constexpr u32 bootstrap_size = 0x2000;
constexpr u32 bootstrap_second_copy = 0x20000;

}  // namespace

// Writes the bootstrap ROM at offsets 0 and 0x20000 over a cleared lower half, in the
// byte order the rest of the area has at that moment.
void place_bootstrap(u8 *area, bool host_order) {
  std::memset(area, 0, rom_area_size / 2);
  for (u32 at : {0u, bootstrap_second_copy}) {
    if (host_order) {
      for (u32 i = 0; i < bootstrap_size; i += 2) {
        area[at + i] = bootstrap_copy[i + 1];
        area[at + i + 1] = bootstrap_copy[i];
      }
    } else {
      std::memcpy(area + at, bootstrap_copy, bootstrap_size);
    }
  }
}

int read_rom_image(void *file, u8 *destination, u32 size, int, int *header_seen) {
  if (header_seen) *header_seen = 0;
  // The held file keeps its read position from an earlier load; every load reads it from
  // its start.
  romfile_seek(file, 0, 0);
  char head[enciphered_header_size];
  bool header = romfile_read(head, 1, enciphered_header_size, file) == enciphered_header_size &&
                std::memcmp(head, enciphered_header, enciphered_header_size) == 0;
  if (!header) romfile_seek(file, 0, 0);
  std::size_t got = romfile_read(destination, 1, size, file);
  if (got == bootstrap_size) {
    host_free_guarded(bootstrap_copy);
    bootstrap_copy = alloc_emulated_memory(bootstrap_size, "the bootstrap ROM");
    std::memcpy(bootstrap_copy, destination, bootstrap_size);
    place_bootstrap(destination, false);
    bootstrap_shadow_on = 1;
  } else if (got == size / 2) {
    std::memcpy(destination + size / 2, destination, size / 2);
  } else if (got != size) {
    romfile_close(file);
    return 0;
  }
  romfile_close(file);
  if (header_seen) *header_seen = header ? 1 : 0;
  return 1;
}
