// The Kickstart image and the memory set-up: loading the ROM file into the 512 KB ROM
// area (or the built-in boot ROM when no image can be used), the checksum that detects a
// ROM changed by the emulated program, and the layout of the whole address space.
#include "core/rom.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "chipset/chipset.h"
#include "cia/cia.h"
#include "core/boot_rom.h"
#include "core/machine.h"
#include "core/memory.h"
#include "cpu/core.h"
#include "io/battery_clock.h"
#include "io/diskfile.h"

u32 rom_checksum;
int rom_header_seen;
int builtin_rom_active;

namespace {

constexpr u32 chip_ram_largest = 0x800000;

// Turns file-order (big-endian) bytes into host-order 16-bit words, and back.
void swap_rom_area() {
  for (u32 i = 0; i < rom_area_size; i += 2) std::swap(rom_image[i], rom_image[i + 1]);
}

// Fills the ROM area from the ROM file, or with the built-in boot ROM when there is no
// file or its image is refused, and leaves it in host-order words.
void load_rom_area() {
  void *file = romfile_open(rom_path, "rb");
  if (!file || !read_rom_image(file, rom_image, rom_area_size, 1, &rom_header_seen)) {
    // A refused file may have left part of its bytes in the area, and the emulated
    // program may have written there: the boot ROM stands in a clean area.
    std::memset(rom_image, 0, rom_area_size);
    build_boot_rom(rom_image);
    builtin_rom_active = 1;
  } else {
    builtin_rom_active = 0;
  }
  swap_rom_area();
}

void unmap_everything() {
  unmap_all_pages();
  init_core_memory_map(&unmapped_bank);
}

bool chip_ram_size_usable(u32 size) {
  return size >= 0x10000 && size <= chip_ram_largest && (size & (size - 1)) == 0;
}

}  // namespace

u32 rom_area_checksum() {
  if (!rom_image) return 0;
  u32 sum = 0;
  for (u32 i = 0; i < rom_area_size / 4; i++) {
    u32 v = host_word(rom_image, 4 * i) | (static_cast<u32>(host_word(rom_image, 4 * i + 2)) << 16);
    sum += v * (i + 1);
  }
  return sum;
}

void setup_memory() {
  // Set-up may run again (tests do): release what an earlier set-up left.
  free_emulated_memory();
  chip_ram_allocated = 0;
  slow_ram_size = 0;
  ram_0700_size = 0;
  extended_rom_size = 0;
  builtin_rom_active = 0;
  bootstrap_shadow_on = 0;
  rom_header_seen = 0;

  rom_image = alloc_emulated_memory(rom_area_size, "the ROM area");
  kickstart_bank.host_base = rom_image;
  load_rom_area();
  rom_checksum = rom_area_checksum();

  unmap_everything();
  rebuild_memory_map();

  kickstart_mask = rom_area_mask;
  extended_rom_mask = extended_rom_size ? extended_rom_size - 1 : 0;
}

void rebuild_memory_map() {
  unmap_everything();

  if (chip_ram) std::memset(chip_ram, 0, chip_ram_allocated);
  clear_unmapped_bank();
  rtarea_clear();

  if (chip_ram_allocated != chip_ram_size) {
    if (!chip_ram_size_usable(chip_ram_size)) {
      std::fprintf(stderr, "Unsupported chip RAM size: 0x%X bytes\n", chip_ram_size);
      std::exit(1);
    }
    host_free_guarded(chip_ram);
    chip_ram = nullptr;
    chip_ram_mask = chip_ram_size - 1;
    chip_ram_allocated = chip_ram_size;
    // Zeroed by the allocator, so also the long at address 4 reads 0.
    chip_ram = alloc_emulated_memory(chip_ram_allocated, "chip RAM");
  }
  chip_ram_bank.host_base = chip_ram;

  u32 chip_pages = chip_ram_allocated >> 16;
  if (chip_ram_allocated <= 0x200000)
    map_bank_pages(&chip_ram_bank, 0, 32, chip_ram_allocated);
  else
    map_bank_pages(&chip_ram_bank, 0, chip_pages, chip_ram_allocated);

  map_bank_pages(&custom_io_bank, 0xC0, 32, 0);
  map_bank_pages(&cia_io_bank, 0xA0, 32, 0);
  map_bank_pages(&battery_clock_bank, 0xDC, 1, 0);

  if (chip_pages < 32)
    map_bank_pages(&unmapped_bank, 0x20, 0x80, 0);
  else if (chip_pages < 0xA0)
    map_bank_pages(&unmapped_bank, chip_pages, 0xA0 - chip_pages, 0);

  if (slow_ram && slow_ram_size) {
    slow_ram_bank.host_base = slow_ram;
    u32 pages = slow_ram_size >> 16;
    map_bank_pages(&slow_ram_bank, 0xC0, pages < 28 ? pages : 28, slow_ram_size);
  }
  if (ram_0700 && ram_0700_size) {
    ram_0700_bank.host_base = ram_0700;
    map_bank_pages(&ram_0700_bank, 0x0700, ram_0700_size >> 16, ram_0700_size);
  }

  if (!rtarea) rtarea_alloc();
  map_bank_pages(&trap_area_bank, 0xF0, 1, 0);
  map_bank_pages(&kickstart_bank, 0xF8, 8, 0);

  if (bootstrap_copy) {
    bootstrap_shadow_on = 1;
    place_bootstrap(rom_image, true);
  }

  if (extended_rom && extended_rom_size == 0x40000) {
    extended_rom_bank.host_base = extended_rom;
    map_bank_pages(&extended_rom_bank, 0xF0, 4, 0);
  } else if (extended_rom && extended_rom_size == 0x80000) {
    extended_rom_bank.host_base = extended_rom;
    map_bank_pages(&extended_rom_bank, 0xE0, 8, 0);
  } else if (rom_header_seen) {
    map_bank_pages(&kickstart_bank, 0xE0, 8, 0);
  }

  // The processor writes the ROM pages directly; a changed ROM is loaded again here.
  if (rom_area_checksum() == rom_checksum) return;
  u32 old_checksum = rom_checksum;
  load_rom_area();
  rom_checksum = rom_area_checksum();
  if (rom_checksum == old_checksum) return;
  romfile_forget();
  load_rom_area();
  rom_checksum = rom_area_checksum();
}
