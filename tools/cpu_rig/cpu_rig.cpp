/*
 * Backs the emulated address space with one host allocation and connects it to the core as a
 * memory bank. The bank's access callbacks and load_image share the peek and poke helpers, so they
 * agree on byte order. Memory may be touched only after setup has succeeded; the allocation is
 * then reused, and its contents last until clear_ram.
 */
#include "cpu_rig.h"

#include <cstring>

#include "cpu/core.h"

namespace rig {
namespace {

u32 read_word(u32 a) { return peek_w(a); }
u32 read_long(u32 a) { return peek_l(a); }
u32 read_byte(u32 a) { return peek_b(a); }
void write_word(u32 a, u32 v) { poke_w(a, static_cast<u16>(v)); }
void write_long(u32 a, u32 v) { poke_l(a, v); }
void write_byte(u32 a, u32 v) { poke_b(a, static_cast<u8>(v)); }
u8 *host_address(u32 a) { return ram + (a & address_mask); }
// Widened to 64 bits so the sum cannot wrap: address 0xFFFFFF with size 2 gives 0x1000001 and
// fails.
int range_check(u32 a, u32 size) { return static_cast<u64>(a & address_mask) + size <= ram_size; }

}  // namespace

memory_bank flat_bank = {read_long, read_word, read_byte, write_long, write_word, write_byte,
                         host_address, range_check, nullptr};
u8 *ram = nullptr;

bool setup() {
  if (!ram) {
    ram = host_alloc_guarded(ram_size);
    if (!ram) return false;
    flat_bank.host_base = ram;
  }
  init_core_memory_map(&flat_bank);
  // The 68000 ignores address bits 24-31: the RAM repeats every 16 MB over the machine's
  // whole page table. Pages above 0xFF never reach the core tables.
  for (u32 first = 0; first < 0x10000; first += 0x100) map_bank_pages(&flat_bank, first, 0x100, ram_size);
  core_init();
  return true;
}

void load_image(u32 address, const u8 *data, std::size_t size) {
  // Stored bytewise because of the a ^ 1 layout; a plain memcpy would swap each pair.
  for (std::size_t i = 0; i < size; i++) poke_b(address + static_cast<u32>(i), data[i]);
}

void clear_ram() { std::memset(ram, 0, ram_size); }

bool ram_is_clear(u32 *first_dirty) {
  const u64 *p = reinterpret_cast<const u64 *>(ram);
  const std::size_t n = ram_size / sizeof(u64);
  for (std::size_t i = 0; i < n; i++) {
    if (p[i]) {
      if (first_dirty) {
        // Narrows the non-zero group to its first host byte; host byte 0x1001 is reported as
        // 0x1000.
        u32 a = static_cast<u32>(i * sizeof(u64));
        while (!ram[a]) a++;
        *first_dirty = a ^ 1;  // emulated address of that host byte
      }
      return false;
    }
  }
  return true;
}

void reset_processor(u32 ssp, u32 usp, u32 pc, u16 sr) {
  cpu_context &c = live_context;
  // Must come before the stack pointers are set, as they live in the same array.
  for (u32 &r : c.regs) r = 0;
  const bool super = sr & 0x2000;
  c.regs[reg_a7] = super ? ssp : usp;
  c.regs[reg_inactive_sp] = super ? usp : ssp;
  c.pc = pc;
  c.sr = sr;
  c.pending_levels = 0;
  for (unsigned i = 0; i < 7; i++) c.level_vectors[i] = static_cast<u8>(25 + i);
  c.exec_state = 0;
}

}  // namespace rig
