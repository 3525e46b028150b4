// A quiet machine for the CIA tests: only the CIA timer slot can fire, the clock starts
// just below its wrap so that every time difference is taken across it, and the ROM
// overlay is left alone unless a test asks for it.
#pragma once
#include <gtest/gtest.h>

#include "chipset/chipset.h"
#include "cia/cia.h"
#include "core/machine.h"
#include "core/rom.h"
#include "host/headless/headless_host.h"
#include "host/host_input.h"
#include "keybuf/keybuf.h"

namespace cia_test {

constexpr u32 clock_start = 0xFFFFF000u;

// CIA-A answers at odd addresses with bit 12 clear, CIA-B at even ones with bit 13 clear.
inline u32 a_address(u32 reg) { return 0xBFE001 + (reg << 8); }
inline u32 b_address(u32 reg) { return 0xBFD000 + (reg << 8); }

inline void write_a(u32 reg, u32 value) { cia_io_write_byte(a_address(reg), value); }
inline void write_b(u32 reg, u32 value) { cia_io_write_byte(b_address(reg), value); }
inline u32 read_a(u32 reg) { return cia_io_read_byte(a_address(reg)); }
inline u32 read_b(u32 reg) { return cia_io_read_byte(b_address(reg)); }

inline void run_units(u32 units) { advance_machine_time(units); }
inline void run_ticks(u32 ticks) { advance_machine_time(ticks * eclock_units); }

class CiaMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    for (event_slot &slot : event_slots) slot = event_slot{0, 0, 0, nullptr};
    event_slots[slot_cia].handler = cia_timer_event;
    machine_time = clock_start;
    next_due_time = machine_time - 1;
    builtin_rom_active = 1;
    cia_a.alarm = 0;
    cia_b.alarm = 0;
    keybuf_reset();
    reset_cias();
    reset_headless_input();
    joy1_fire = 0;
    INTENA = 0;
    write_intreq(0x7FFF);
  }
};

}  // namespace cia_test
