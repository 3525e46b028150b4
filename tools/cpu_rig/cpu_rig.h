// A bare processor on a flat 16 MB RAM, for the processor tools and the vector tests.
//
// One memory bank whose host memory covers the whole 24-bit address space is mapped over
// every page of the core tables (fetch, reads and writes go straight to host memory, as for
// chip RAM in the machine) and over every entry of bank_page_table, so the machine-side
// exception hook (push_exception_frame) reaches the same RAM. Emulated memory holds 16-bit
// big-endian words in host order: the byte at address a is host byte a ^ 1.
#pragma once
#include <cstddef>

#include "core/memory.h"
#include "core/types.h"

namespace rig {

constexpr u32 ram_size = 0x1000000;
constexpr u32 address_mask = ram_size - 1;

extern memory_bank flat_bank;
extern u8 *ram;  // host memory of flat_bank (null until setup)

// Allocates the RAM on the first call, maps it over the whole address space (again on
// every call, since other code may have remapped the core since) and builds the opcode
// table. Returns false when the RAM cannot be allocated.
bool setup();

inline u8 peek_b(u32 a) { return ram[(a & address_mask) ^ 1]; }
inline void poke_b(u32 a, u8 v) { ram[(a & address_mask) ^ 1] = v; }
inline u16 peek_w(u32 a) { return host_word(ram, a & address_mask); }
inline void poke_w(u32 a, u16 v) { host_word(ram, a & address_mask) = v; }
inline u32 peek_l(u32 a) { return (static_cast<u32>(peek_w(a)) << 16) | peek_w(a + 2); }
inline void poke_l(u32 a, u32 v) {
  poke_w(a, static_cast<u16>(v >> 16));
  poke_w(a + 2, static_cast<u16>(v));
}

// Copies a flat big-endian image into emulated memory at address (wrapping at 16 MB).
void load_image(u32 address, const u8 *data, std::size_t size);
// Zeroes the whole RAM.
void clear_ram();
// True when the whole RAM is zero; otherwise the first non-zero address is stored.
bool ram_is_clear(u32 *first_dirty = nullptr);

// Puts the processor between slices into a known state: registers zero, the given SR, PC
// and stack pointers (A7 is ssp or usp by the S bit of sr, the other goes to the inactive
// stack pointer), no pending levels, the autovector numbers 25-31 of a processor reset for
// the seven levels, exec_state clear.
void reset_processor(u32 ssp, u32 usp, u32 pc, u16 sr);

}  // namespace rig
