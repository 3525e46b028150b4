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

// Each entry is the entry without its lowest set bit, plus that bit's level.
constexpr std::array<u8, 65536> build_level_table() {
  std::array<u8, 65536> table{};
  for (u32 i = 1; i < 65536; i++)
    table[i] = static_cast<u8>(table[i & (i - 1)] | level_of_request_bit[std::countr_zero(i)]);
  return table;
}

inline void set_or_clear(u16 &reg, u32 value) {
  if (value & reg_set_clr)
    reg = static_cast<u16>(reg | (value & 0x7FFF));
  else
    reg = static_cast<u16>(reg & ~value);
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
