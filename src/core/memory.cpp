// The emulated address space: the page tables, the mapping of banks over runs of pages,
// the banks of unmapped space, chip RAM and the Kickstart ROM, and the allocators of
// emulated memory.
#include "core/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/machine.h"
#include "cpu/core.h"

memory_bank *bank_page_table[65536];
uintptr_t page_host_base[65536];
u32 bank_access_flags;

u8 *chip_ram;
u32 chip_ram_mask;
u32 chip_ram_allocated;
u8 *rom_image;
u32 kickstart_mask = rom_area_mask;
int bootstrap_shadow_on;
u8 *bootstrap_copy;

u8 *slow_ram;
u32 slow_ram_size;
u32 slow_ram_mask;
u8 *ram_0700;
u32 ram_0700_size;
u32 ram_0700_mask;
u8 *extended_rom;
u32 extended_rom_size;
u32 extended_rom_mask;

namespace {

// --- Unmapped space: all ones on reads, writes dropped ---

u32 unmapped_read_long(u32) {
  bank_access_flags |= 1;
  return 0xFFFFFFFF;
}
u32 unmapped_read_word(u32) {
  bank_access_flags |= 1;
  return 0xFFFF;
}
u32 unmapped_read_byte(u32) {
  bank_access_flags |= 1;
  return 0xFF;
}
void unmapped_write(u32, u32) { bank_access_flags |= 2; }
int unmapped_range_check(u32, u32) {
  bank_access_flags |= 1;
  return 0;
}

// --- RAM held as host-order words: one set of routines per region ---
//
// The offset of every access is the address masked to the region, and the second word of
// a long is masked on its own, so no access can leave the region's buffer.
template <u8 **Base, u32 *Mask, u32 *Size>
struct ram_region {
  static u32 read_word(u32 a) { return host_word(*Base, a & *Mask); }
  static u32 read_long(u32 a) { return (read_word(a) << 16) | read_word(a + 2); }
  static u32 read_byte(u32 a) { return host_byte(*Base, a & *Mask); }
  static void write_word(u32 a, u32 v) { host_word(*Base, a & *Mask) = static_cast<u16>(v); }
  static void write_long(u32 a, u32 v) {
    write_word(a, v >> 16);
    write_word(a + 2, v);
  }
  static void write_byte(u32 a, u32 v) { host_byte(*Base, a & *Mask) = static_cast<u8>(v); }
  static void ignore_write(u32, u32) {}
  static u8 *host_address(u32 a) { return *Base + (a & *Mask); }
  static int range_check(u32 a, u32 size) {
    return static_cast<u64>(a & *Mask) + size <= *Size;
  }
};

using chip_region = ram_region<&chip_ram, &chip_ram_mask, &chip_ram_allocated>;
using slow_region = ram_region<&slow_ram, &slow_ram_mask, &slow_ram_size>;
using ram_0700_region = ram_region<&ram_0700, &ram_0700_mask, &ram_0700_size>;
using extended_rom_region = ram_region<&extended_rom, &extended_rom_mask, &extended_rom_size>;

// --- The Kickstart ROM area ---

u32 kick_offset(u32 a) { return (a - (kickstart_mask & 0xF80000)) & kickstart_mask & rom_area_mask; }

u32 kick_read_word(u32 a) { return host_word(rom_image, kick_offset(a)); }
u32 kick_read_long(u32 a) { return (kick_read_word(a) << 16) | kick_read_word(a + 2); }
u32 kick_read_byte(u32 a) { return host_byte(rom_image, kick_offset(a)); }

// A write below the upper half ends the bootstrap phase: the Kickstart that the bootstrap
// ROM wrote into the upper 256 KB is now seen at the start of the area as well.
void end_bootstrap_shadow() {
  bootstrap_shadow_on = 0;
  std::memcpy(rom_image, rom_image + rom_area_size / 2, rom_area_size / 2);
}

void kick_write_word(u32 a, u32 v) {
  if (!bootstrap_shadow_on) return;
  if (a >= 0xFC0000)
    host_word(rom_image, kick_offset(a)) = static_cast<u16>(v);
  else
    end_bootstrap_shadow();
}
void kick_write_long(u32 a, u32 v) {
  if (!bootstrap_shadow_on) return;
  if (a >= 0xFC0000) {
    host_word(rom_image, kick_offset(a)) = static_cast<u16>(v >> 16);
    host_word(rom_image, kick_offset(a + 2)) = static_cast<u16>(v);
  } else {
    end_bootstrap_shadow();
  }
}
void kick_write_byte(u32 a, u32 v) {
  if (!bootstrap_shadow_on) return;
  if (a >= 0xFC0000)
    host_byte(rom_image, kick_offset(a)) = static_cast<u8>(v);
  else
    end_bootstrap_shadow();
}
u8 *kick_host_address(u32 a) { return rom_image + kick_offset(a); }
int kick_range_check(u32 a, u32 size) { return static_cast<u64>(kick_offset(a)) + size <= rom_area_size; }

// Every page starts out unmapped, so a lookup through the tables never meets a null bank,
// even before the memory is set up.
struct page_table_start {
  page_table_start() { unmap_all_pages(); }
} page_table_start_instance;

// Where fallback_host_address points while no ROM area exists.
alignas(4) u8 fallback_scratch[2 * fallback_copy_room];

}  // namespace

memory_bank unmapped_bank = {
    unmapped_read_long, unmapped_read_word, unmapped_read_byte, unmapped_write, unmapped_write,
    unmapped_write,     fallback_host_address, unmapped_range_check, nullptr,
};

memory_bank chip_ram_bank = {
    chip_region::read_long,  chip_region::read_word,  chip_region::read_byte,
    chip_region::write_long, chip_region::write_word, chip_region::write_byte,
    chip_region::host_address, chip_region::range_check, nullptr,
};

memory_bank kickstart_bank = {
    kick_read_long,  kick_read_word,  kick_read_byte,    kick_write_long,  kick_write_word,
    kick_write_byte, kick_host_address, kick_range_check, nullptr,
};

memory_bank slow_ram_bank = {
    slow_region::read_long,  slow_region::read_word,  slow_region::read_byte,
    slow_region::write_long, slow_region::write_word, slow_region::write_byte,
    slow_region::host_address, slow_region::range_check, nullptr,
};

memory_bank ram_0700_bank = {
    ram_0700_region::read_long,  ram_0700_region::read_word,  ram_0700_region::read_byte,
    ram_0700_region::write_long, ram_0700_region::write_word, ram_0700_region::write_byte,
    ram_0700_region::host_address, ram_0700_region::range_check, nullptr,
};

memory_bank extended_rom_bank = {
    extended_rom_region::read_long,    extended_rom_region::read_word,    extended_rom_region::read_byte,
    extended_rom_region::ignore_write, extended_rom_region::ignore_write, extended_rom_region::ignore_write,
    extended_rom_region::host_address, extended_rom_region::range_check, nullptr,
};

bool bank_is_rom(const memory_bank *bank) { return bank == &kickstart_bank || bank == &extended_rom_bank; }

void unmap_all_pages() {
  for (u32 p = 0; p < 65536; p++) {
    bank_page_table[p] = &unmapped_bank;
    page_host_base[p] = reinterpret_cast<uintptr_t>(&unmapped_bank) + 1;
  }
}

void map_bank_pages(memory_bank *bank, u32 first_page, u32 page_count, u32 real_size) {
  // A region bigger than its run of pages cannot be mapped there.
  if (real_size != 0 && static_cast<s32>(page_count << 16) < static_cast<s32>(real_size)) return;
  u32 repetition_pages = (real_size != 0 ? real_size : page_count << 16) >> 16;
  u32 pages_left = 0;
  u32 repetition_start = first_page;
  for (u32 i = 0; i < page_count; i++) {
    u32 page = (first_page + i) & 0xFFFF;
    if (pages_left == 0) {
      repetition_start = page;
      pages_left = repetition_pages;
    }
    bank_page_table[page] = bank;
    if (bank->host_base)
      page_host_base[page] = reinterpret_cast<uintptr_t>(bank->host_base) - (static_cast<uintptr_t>(repetition_start) << 16);
    else
      page_host_base[page] = reinterpret_cast<uintptr_t>(bank) + 1;
    map_bank_into_core(page, bank, repetition_start);
    if (pages_left > 0) pages_left--;
  }
}

u8 *fallback_host_address(u32) {
  request_reset();
  u32 v = bank_page_table[0xF8]->read_long(0xF80000);
  if (!rom_image) return fallback_scratch;
  // A place inside the ROM area, even and far enough from its end that a sector copy
  // stays inside.
  u32 offset = ((v - (kickstart_mask & 0xF80000)) & kickstart_mask & rom_area_mask) & ~1u;
  if (offset > rom_area_size - fallback_copy_room) offset = rom_area_size - fallback_copy_room;
  return rom_image + offset;
}

int no_range_check(u32, u32) { return 0; }

void *host_alloc(std::size_t size) { return std::malloc(size); }

void *alloc_named(std::size_t size, const char *) { return host_alloc(size); }

u8 *host_alloc_guarded(std::size_t size) {
  u8 *p = static_cast<u8 *>(std::calloc(1, host_guard_before + size + host_guard_after));
  return p ? p + host_guard_before : nullptr;
}

void host_free_guarded(u8 *p) {
  if (p) std::free(p - host_guard_before);
}

void emulated_memory_failed(std::size_t size, const char *what) {
  std::fprintf(stderr, "Unable to allocate %zu bytes for %s\n", size, what);
  std::exit(1);
}

u8 *alloc_emulated_memory(std::size_t size, const char *what) {
  u8 *p = host_alloc_guarded(size);
  if (!p) emulated_memory_failed(size, what);
  return p;
}
