// The emulated address space: 64 KB pages, each served by one memory_bank record.
#pragma once
#include "core/types.h"

struct memory_bank {
  u32 (*read_long)(u32 address);
  u32 (*read_word)(u32 address);
  u32 (*read_byte)(u32 address);
  void (*write_long)(u32 address, u32 value);
  void (*write_word)(u32 address, u32 value);
  void (*write_byte)(u32 address, u32 value);
  u8 *(*host_address)(u32 address);
  int (*range_check)(u32 address, u32 size);
  u8 *host_base;  // the region's memory; null for regions served by handlers only
};

// Every host buffer that emulated code can run in is allocated with guard areas of zero
// words before and after it, so instruction fetch that runs straight off either end
// (the processor does not rebase the PC on straight-line execution) reads ORI.B #0,D0
// from host memory the program owns. The machine's slices are at most one beam line
// long, far shorter than the trailing guard.
constexpr std::size_t host_guard_before = 0x1000;
constexpr std::size_t host_guard_after = 0x10000;

extern memory_bank *bank_page_table[65536];
extern uintptr_t page_host_base[65536];
extern u32 bank_access_flags;

// The bank of the page an address lies in; the page table covers all 32 address bits.
inline memory_bank *bank_at(u32 address) { return bank_page_table[address >> 16]; }

// The address map as the processor's 24 address lines see it, for the machine's own
// services and for tests: each access goes to the routine of the bank behind the 24-bit
// address, and a read keeps only the bits of its size.
inline u32 map_read_byte(u32 a) { return bank_at(a & 0xFFFFFF)->read_byte(a & 0xFFFFFF) & 0xFF; }
inline u32 map_read_word(u32 a) { return bank_at(a & 0xFFFFFF)->read_word(a & 0xFFFFFF) & 0xFFFF; }
inline u32 map_read_long(u32 a) { return bank_at(a & 0xFFFFFF)->read_long(a & 0xFFFFFF); }
inline void map_write_byte(u32 a, u32 v) { bank_at(a & 0xFFFFFF)->write_byte(a & 0xFFFFFF, v & 0xFF); }
inline void map_write_word(u32 a, u32 v) { bank_at(a & 0xFFFFFF)->write_word(a & 0xFFFFFF, v & 0xFFFF); }
inline void map_write_long(u32 a, u32 v) { bank_at(a & 0xFFFFFF)->write_long(a & 0xFFFFFF, v); }

extern memory_bank unmapped_bank;
extern memory_bank chip_ram_bank;
extern memory_bank kickstart_bank;
// Optional regions: slow RAM at 0xC00000, RAM at 0x07000000 and an extended ROM. Their
// sizes stay 0 and they are never mapped; the records exist so the map can take them.
extern memory_bank slow_ram_bank;
extern memory_bank ram_0700_bank;
extern memory_bank extended_rom_bank;

// The ROM area at 0xF80000.
constexpr u32 rom_area_size = 0x80000;
constexpr u32 rom_area_mask = rom_area_size - 1;
// fallback_host_address keeps at least this many bytes between its place and the end of
// the ROM area, so a whole disk sector copied there stays inside.
constexpr u32 fallback_copy_room = 512;

// Regions (set by the memory set-up).
extern u8 *chip_ram;
extern u32 chip_ram_mask;
extern u32 chip_ram_allocated;
extern u32 chip_ram_size;
extern u8 *rom_image;
extern u32 kickstart_mask;
extern int bootstrap_shadow_on;
extern u8 *bootstrap_copy;
extern u8 *slow_ram;
extern u32 slow_ram_size;
extern u32 slow_ram_mask;
extern u8 *ram_0700;
extern u32 ram_0700_size;
extern u32 ram_0700_mask;
extern u8 *extended_rom;
extern u32 extended_rom_size;
extern u32 extended_rom_mask;

void map_bank_pages(memory_bank *bank, u32 first_page, u32 page_count, u32 real_size);
// The banks of ROM (the Kickstart area and the extended ROM): host memory that the
// processor reads directly but writes only through the bank's routines.
bool bank_is_rom(const memory_bank *bank);
// Every page of the machine-side tables to unmapped_bank (the core's tables are not touched).
void unmap_all_pages();
u8 *fallback_host_address(u32 address);
int no_range_check(u32 address, u32 size);
void *host_alloc(std::size_t size);
void *alloc_named(std::size_t size, const char *name);
// Emulated memory with guard areas (see above); freed with host_free_guarded.
u8 *host_alloc_guarded(std::size_t size);
void host_free_guarded(u8 *p);
// host_alloc_guarded for the machine's own memory at start-up and reset: when the host
// cannot provide it, says so on the error stream and ends the program with status 1.
u8 *alloc_emulated_memory(std::size_t size, const char *what);
// The same message and exit for a failed allocation made another way.
[[noreturn]] void emulated_memory_failed(std::size_t size, const char *what);

// Byte-order helpers for emulated memory held as host-order 16-bit words.
inline u16 &host_word(u8 *base, u32 offset) { return *reinterpret_cast<u16 *>(base + (offset & ~1u)); }
inline u8 &host_byte(u8 *base, u32 offset) { return base[offset ^ 1]; }
// A chip RAM word as the chips' DMA reaches it: the address wraps within the chip RAM there is.
inline u16 &chip_ram_word(u32 address) { return host_word(chip_ram, address & chip_ram_mask); }
