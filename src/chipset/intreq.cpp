// Interrupt control of the custom chips: the INTENA and INTREQ shadows and their hand-over
// to the processor's interrupt levels.
#include <bit>

#include "chipset/chipset.h"
#include "chipset/irq.h"
#include "cia/cia.h"

u16 INTENA;
u16 INTREQ;

namespace {

// Processor level of each INTREQ bit, as a level-set bit (bits 14 and 15 request nothing).
constexpr u8 level_of_request_bit[16] = {
    0x02, 0x02, 0x02,        // TBE, DSKBLK, SOFT: level 1
    0x04,                    // PORTS: level 2
    0x08, 0x08, 0x08,        // COPER, VERTB, BLIT: level 3
    0x10, 0x10, 0x10, 0x10,  // AUD0 to AUD3: level 4
    0x20, 0x20,              // RBF, DSKSYN: level 5
    0x40,                    // EXTER: level 6
    0x00, 0x00,              // INTEN, SET/CLR
};

// Each entry is the union of the levels of its set bits. The entries are filled in a plain
// array, a byte-sized step each, so that the work stays well within what compilers allow
// a compile-time evaluation.
constexpr std::array<u8, 65536> build_level_table() {
  struct entries {
    u8 level[65536];
  } t{};
  for (unsigned bit = 0; bit < 16; bit++) {
    const unsigned span = 1u << bit;
    // Entries from span to 2 x span - 1 have bit as their highest set bit.
    for (unsigned i = 0; i < span; i++) t.level[span + i] = static_cast<u8>(t.level[i] | level_of_request_bit[bit]);
  }
  return std::bit_cast<std::array<u8, 65536>>(t);
}

}  // namespace

constinit const std::array<u8, 65536> irq_level_mask_table = build_level_table();

void write_intreq(u32 value) {
  set_or_clear(INTREQ, value);
  update_irq_levels();
}

void write_intreq_then_cia(u32 value) {
  write_intreq(value);
  cia_recheck_interrupts();
}

u16 read_intreq() { return INTREQ; }

void write_intena(u32 value) {
  set_or_clear(INTENA, value);
  update_irq_levels();
}
