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

extern memory_bank unmapped_bank;
extern memory_bank chip_ram_bank;
extern memory_bank kickstart_bank;

// Regions (set by the memory set-up).
extern u8 *chip_ram;
extern u32 chip_ram_mask;
extern u32 chip_ram_allocated;
extern u32 chip_ram_size;
extern u8 *rom_image;
extern u32 kickstart_mask;
extern int bootstrap_shadow_on;
extern u8 *bootstrap_copy;

void map_bank_pages(memory_bank *bank, u32 first_page, u32 page_count, u32 real_size);
u8 *fallback_host_address(u32 address);
int no_range_check(u32 address, u32 size);
void *host_alloc(std::size_t size);
void *alloc_named(std::size_t size, const char *name);
// Emulated memory with guard areas (see above); freed with host_free_guarded.
u8 *host_alloc_guarded(std::size_t size);
void host_free_guarded(u8 *p);

// Byte-order helpers for emulated memory held as host-order 16-bit words.
inline u16 &host_word(u8 *base, u32 offset) { return *reinterpret_cast<u16 *>(base + (offset & ~1u)); }
inline u8 &host_byte(u8 *base, u32 offset) { return base[offset ^ 1]; }
