// The built-in boot ROM that stands in for a Kickstart, and the trap area at 0xF00000.
// The ROM is nearly all trap words 0xFF0D n: each hands service n to boot_rom_trap, which
// does in host code what a Kickstart would do in 68000 code.
#include "core/boot_rom.h"

#include <cstring>

#include "core/memory.h"

u8 *rtarea;

namespace {

constexpr u32 rtarea_size = 0x10000;

// The ROM as the processor sees it from 0xF80000, in big-endian words.
constexpr u16 boot_rom_words[] = {
    0x0008, 0x0000,          // reset stack pointer 0x80000
    0x00F8, 0x0008,          // reset PC 0xF80008
    0xFF0D, 0x0000,          // 0xF80008 service 0: boot from df0
    0xFF0D, 0x0001,          // 0xF8000C service 1: quit
    0xFF0D, 0x0008,          // 0xF80010 service 8: the idle loop
    0xFF0D, 0x0003, 0x4E75,  // 0xF80014 service 3 (read sectors), RTS
    0xFF0D, 0x0002, 0x4E73,  // 0xF8001A service 2 (acknowledge interrupts), RTE
    0xFF0D, 0x0005, 0x4E75,  // 0xF80020 service 5, RTS
    0xFF0D, 0x0006, 0x4E75,  // 0xF80026 service 6, RTS (0xF8002A alone: a bare return)
    0xFF0D, 0x0007, 0x4E75,  // 0xF8002C service 7, RTS
};
static_assert(sizeof(boot_rom_words) == 50);

// The trap area always reads as its block's bytes, in big-endian order; each byte offset
// wraps within the 64 KB block.
u32 trap_read_byte(u32 a) {
  bank_access_flags |= 1;
  return rtarea[a & 0xFFFF];
}
u32 trap_read_word(u32 a) {
  bank_access_flags |= 1;
  u32 offset = a & 0xFFFF;
  return (static_cast<u32>(rtarea[offset]) << 8) | rtarea[(offset + 1) & 0xFFFF];
}
u32 trap_read_long(u32 a) {
  u32 hi = trap_read_word(a);
  return (hi << 16) | trap_read_word(((a & 0xFFFF) + 2) & 0xFFFF);
}
void trap_write(u32, u32) { bank_access_flags |= 2; }
// A block copied to the returned place (a disk sector) must stay inside the 64 KB.
u8 *trap_host_address(u32 a) {
  u32 offset = a & 0xFFFF;
  if (offset > rtarea_size - fallback_copy_room) offset = rtarea_size - fallback_copy_room;
  return rtarea + offset;
}

}  // namespace

memory_bank trap_area_bank = {
    trap_read_long, trap_read_word, trap_read_byte,  trap_write, trap_write,
    trap_write,     trap_host_address, no_range_check, nullptr,
};

void build_boot_rom(u8 *rom_area) {
  for (std::size_t i = 0; i < sizeof(boot_rom_words) / 2; i++) {
    rom_area[2 * i] = static_cast<u8>(boot_rom_words[i] >> 8);
    rom_area[2 * i + 1] = static_cast<u8>(boot_rom_words[i]);
  }
}

void rtarea_alloc() {
  // Allocated once for the whole run; a second call keeps the block.
  if (rtarea) return;
  rtarea = static_cast<u8 *>(alloc_named(rtarea_size, "rtarea"));
  if (!rtarea) emulated_memory_failed(rtarea_size, "rtarea");
  rtarea_clear();
}

void rtarea_clear() {
  if (rtarea) std::memset(rtarea, 0, rtarea_size);
}
