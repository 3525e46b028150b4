#include "cia/cia.h"

#include "chipset/chipset.h"
#include "core/assert.h"
#include "core/machine.h"
#include "core/memory.h"
#include "core/rom.h"
#include "host/host_input.h"
#include "io/floppy.h"
#include "keybuf/keybuf.h"

cia_state cia_a;
cia_state cia_b;
u32 eclock_remainder;

memory_bank cia_io_bank = {
    cia_io_read_long,  cia_io_read_word,  cia_io_read_byte,      cia_io_write_long, cia_io_write_word,
    cia_io_write_byte, fallback_host_address, no_range_check, nullptr,
};

namespace {

// Accesses of the 8520 are keyed to the slow E clock: while the last catch-up left the
// timers off an E-clock edge, an access is held for the rest of that tick and one colour
// clock more.
constexpr u32 eclock_wait_units = eclock_units + 512;

constexpr u32 kickstart_real_size = 0x80000;
constexpr u32 overlay_min_pages = 32;

// A timer that has been passed by more than one underflow since the last catch-up cannot
// happen while slot 3 is kept at the nearest underflow; it ends the program.
#define CIA_CHECK(expr, text) ((expr) ? (void)0 : vornali_assert_failed(text, "src/cia", __LINE__))

inline bool ta_counts_eclock(const cia_state &cia) { return (cia.cra & 0x21) == 0x01; }
inline bool tb_counts_eclock(const cia_state &cia) { return (cia.crb & 0x61) == 0x01; }
inline bool tb_counts_ta(const cia_state &cia) { return (cia.crb & 0x61) == 0x41; }

inline bool is_cia_a(const cia_state &cia) { return &cia == &cia_a; }

// Underflow of one timer: interrupt data, reload, and the stop of a one-shot timer.
void timer_underflow(cia_state &cia, bool timer_b) {
  if (timer_b) {
    cia_raise_icr(cia, cia_icr_tb);
    cia.tb = cia.tb_latch;
    if (cia.crb & cia_cr_runmode) cia.crb &= ~cia_cr_start;
  } else {
    cia_raise_icr(cia, cia_icr_ta);
    cia.ta = cia.ta_latch;
    if (cia.cra & cia_cr_runmode) cia.cra &= ~cia_cr_start;
  }
}

// Counts the elapsed ticks into one chip's timers; reports which of them underflowed.
void count_ticks(cia_state &cia, u32 clocks, bool a_side, bool &ta_under, bool &tb_under) {
  ta_under = false;
  tb_under = false;
  if (ta_counts_eclock(cia)) {
    if (a_side)
      CIA_CHECK(cia.ta + 1 >= clocks, "(ciaata+1) >= ciaclocks");
    else
      CIA_CHECK(cia.ta + 1 >= clocks, "(ciabta+1) >= ciaclocks");
    if (cia.ta + 1 == clocks) {
      ta_under = true;
      if (tb_counts_ta(cia)) {
        cia.tb -= 1;
        if (cia.tb == 0xFFFFFFFFu) tb_under = true;
      }
    }
    cia.ta -= clocks;
  }
  if (tb_counts_eclock(cia)) {
    if (a_side)
      CIA_CHECK(cia.tb + 1 >= clocks, "(ciaatb+1) >= ciaclocks");
    else
      CIA_CHECK(cia.tb + 1 >= clocks, "(ciabtb+1) >= ciaclocks");
    if (cia.tb + 1 == clocks) tb_under = true;
    cia.tb -= clocks;
  }
}

// Brings all four timers up to machine_time.
void catch_up_timers() {
  event_slot &slot = event_slots[slot_cia];
  eclock_remainder += machine_time - slot.base_time;
  slot.base_time = machine_time;
  const u32 ciaclocks = eclock_remainder / eclock_units;
  eclock_remainder %= eclock_units;

  bool a_ta, a_tb, b_ta, b_tb;
  count_ticks(cia_a, ciaclocks, true, a_ta, a_tb);
  count_ticks(cia_b, ciaclocks, false, b_ta, b_tb);
  if (a_ta) timer_underflow(cia_a, false);
  if (a_tb) timer_underflow(cia_a, true);
  if (b_ta) timer_underflow(cia_b, false);
  if (b_tb) timer_underflow(cia_b, true);
}

// Slot 3 at the nearest underflow of a timer that counts E-clock ticks, or disarmed.
void rearm_timer_slot() {
  event_slot &slot = event_slots[slot_cia];
  slot.base_time = machine_time;
  bool any = false;
  u32 nearest = 0;
  const auto consider = [&](u32 counter) {
    const u32 distance = (counter + 1) * eclock_units - eclock_remainder;
    if (!any || distance < nearest) nearest = distance;
    any = true;
  };
  if (ta_counts_eclock(cia_a)) consider(cia_a.ta);
  if (tb_counts_eclock(cia_a)) consider(cia_a.tb);
  if (ta_counts_eclock(cia_b)) consider(cia_b.ta);
  if (tb_counts_eclock(cia_b)) consider(cia_b.tb);
  if (any) {
    slot.armed = 1;
    slot.due_time = machine_time + nearest;
  } else {
    slot.armed = 0;
  }
  update_next_due_time();
}

// The E-clock wait at the start of every chip access: the machine runs on through the wait
// (every event slot due inside it fires at its time, also in the middle of an instruction),
// then the timers are brought up to that moment.
void eclock_sync() {
  if (eclock_remainder != 0) advance_machine_time(eclock_wait_units - eclock_remainder);
  catch_up_timers();
  rearm_timer_slot();
}

// Address 0: the Kickstart (overlay on) or chip RAM.
void map_overlay(bool rom) {
  u32 pages = chip_ram_allocated / 0x10000;
  if (pages < overlay_min_pages) pages = overlay_min_pages;
  if (rom)
    map_bank_pages(&kickstart_bank, 0, pages, kickstart_real_size);
  else
    map_bank_pages(&chip_ram_bank, 0, pages, chip_ram_allocated);
}

// Ticks elapsed since the last catch-up, for the timers that count E-clock ticks.
void work_out_passed(cia_state &cia) {
  const u32 elapsed = (machine_time - event_slots[slot_cia].base_time + eclock_remainder) / eclock_units;
  const bool a_side = is_cia_a(cia);
  cia.ta_passed = 0;
  cia.tb_passed = 0;
  if (ta_counts_eclock(cia)) {
    if (a_side)
      CIA_CHECK(cia.ta + 1 >= elapsed, "(ciaata+1) >= ciaclocks");
    else
      CIA_CHECK(cia.ta + 1 >= elapsed, "(ciabta+1) >= ciaclocks");
    cia.ta_passed = elapsed;
  }
  if (tb_counts_eclock(cia)) {
    if (a_side)
      CIA_CHECK(cia.tb + 1 >= elapsed, "(ciaatb+1) >= ciaclocks");
    else
      CIA_CHECK(cia.tb + 1 >= elapsed, "(ciabtb+1) >= ciaclocks");
    cia.tb_passed = elapsed;
  }
}

// CIA-A port A as the machine reads it: the disk status lines, the left mouse button and
// the fire button of joystick port 1 (both low-active). Bits 0 and 1 (overlay, LED) read 0.
u32 cia_a_port_a() {
  u32 value = drive_status_bits() & 0x3Cu;
  if (!mouse_button[0]) value |= 0x40;
  if (!(joy1_fire & 1)) value |= 0x80;
  return value;
}

void write_tod(cia_state &cia, unsigned shift, u32 value, int running_after) {
  const u32 field = 0xFFu << shift;
  if (cia.crb & cia_crb_alarm) {
    cia.alarm = (cia.alarm & ~field) | (value << shift);
  } else {
    cia.tod = (cia.tod & ~field) | (value << shift);
    cia.tod_running = static_cast<u32>(running_after);
  }
}

void tod_tick(cia_state &cia) {
  if (cia.tod_running) {
    cia.tod = (cia.tod + 1) & 0xFFFFFF;
    // The alarm fires on the tick that brings the counter to it. A stopped counter that
    // sits on its alarm (both 0 after a reset) raises nothing.
    if (cia.tod == cia.alarm) cia_raise_icr(cia, cia_icr_alrm);
  } else {
    cia.tod &= 0xFFFFFF;
  }
}

void recheck(cia_state &cia) {
  if (cia.icr & cia.icr_mask) {
    cia.icr |= cia_icr_ir;
    write_intreq(is_cia_a(cia) ? cia_a_intreq : cia_b_intreq);
  } else {
    cia.icr &= ~cia_icr_ir;
  }
}

void reset_chip(cia_state &cia) {
  cia.cra = 4;
  cia.crb = 4;
  cia.ta = cia.tb = 0xFFFF;
  cia.ta_latch = cia.tb_latch = 0xFFFF;
  cia.ta_passed = cia.tb_passed = 0;
  cia.icr = 0;
  cia.icr_mask = 0;
  cia.tod = 0;
  cia.tod_latch = 0;
  cia.tod_latched = 0;
  cia.tod_running = 0;
  cia.sdr = 0;
  cia.ddra = cia.ddrb = 0;
  cia.prb = 0;
  // The alarm keeps its value over a reset.
}

}  // namespace

void cia_raise_icr(cia_state &cia, u32 bits) {
  cia.icr |= bits;
  recheck(cia);
}

u32 cia_read_register(cia_state &cia, u32 reg) {
  const bool a_side = is_cia_a(cia);
  work_out_passed(cia);
  switch (reg & 0xF) {
    case cia_pra:
      return a_side ? cia_a_port_a() : ((cia.pra | 0x03) & 0xFF);
    case cia_prb:
      return a_side ? 0xFF : (cia.prb & 0xFF);
    case cia_ddra:
      return cia.ddra & 0xFF;
    case cia_ddrb:
      return cia.ddrb & 0xFF;
    case cia_talo:
      return (cia.ta - cia.ta_passed) & 0xFF;
    case cia_tahi:
      return ((cia.ta - cia.ta_passed) >> 8) & 0xFF;
    case cia_tblo:
      return (cia.tb - cia.tb_passed) & 0xFF;
    case cia_tbhi:
      return ((cia.tb - cia.tb_passed) >> 8) & 0xFF;
    case cia_tod_low:
      if (cia.tod_latched) {
        cia.tod_latched = 0;
        return cia.tod_latch & 0xFF;
      }
      return cia.tod & 0xFF;
    case cia_tod_mid:
      return ((cia.tod_latched ? cia.tod_latch : cia.tod) >> 8) & 0xFF;
    case cia_tod_high:
      cia.tod_latch = cia.tod;
      cia.tod_latched = 1;
      return (cia.tod >> 16) & 0xFF;
    case cia_unused:
      return 0;
    case cia_sdr:
      if (a_side) keyboard_sdr_read(cia.sdr);
      return cia.sdr & 0xFF;
    case cia_icr: {
      const u32 value = cia.icr & 0xFF;
      cia.icr = 0;
      return value;
    }
    case cia_cra:
      return cia.cra & 0xFF;
    default:
      return cia.crb & 0xFF;
  }
}

void cia_write_register(cia_state &cia, u32 reg, u32 value) {
  const bool a_side = is_cia_a(cia);
  const u32 v = value & 0xFF;
  switch (reg & 0xF) {
    case cia_pra:
      if (a_side) {
        const u32 old = cia.pra;
        cia.pra = v & 0x03;
        if ((old ^ cia.pra) & 1) map_overlay((cia.pra & 1) && !builtin_rom_active);
      } else {
        cia.pra = v;
      }
      break;
    case cia_prb:
      cia.prb = v;
      if (a_side)
        cia.icr |= cia_icr_flg;  // the parallel port's handshake, without a request
      else
        drive_control_write(v);
      break;
    case cia_ddra:
      cia.ddra = v;
      break;
    case cia_ddrb:
      cia.ddrb = v;
      break;
    case cia_talo:
      catch_up_timers();
      cia.ta_latch = (cia.ta_latch & 0xFF00) | v;
      rearm_timer_slot();
      break;
    case cia_tahi:
      catch_up_timers();
      cia.ta_latch = (cia.ta_latch & 0x00FF) | (v << 8);
      if (!(cia.cra & cia_cr_start)) cia.ta = cia.ta_latch;
      if (cia.cra & cia_cr_runmode) {
        cia.cra |= cia_cr_start;
        cia.ta = cia.ta_latch;
      }
      rearm_timer_slot();
      break;
    case cia_tblo:
      catch_up_timers();
      cia.tb_latch = (cia.tb_latch & 0xFF00) | v;
      rearm_timer_slot();
      break;
    case cia_tbhi:
      catch_up_timers();
      cia.tb_latch = (cia.tb_latch & 0x00FF) | (v << 8);
      if (!(cia.crb & cia_cr_start)) cia.tb = cia.tb_latch;
      if (cia.crb & cia_cr_runmode) {
        cia.crb |= cia_cr_start;
        cia.tb = cia.tb_latch;
      }
      rearm_timer_slot();
      break;
    case cia_tod_low:
      write_tod(cia, 0, v, 1);  // writing the low byte starts the counter
      break;
    case cia_tod_mid:
      write_tod(cia, 8, v, 0);
      break;
    case cia_tod_high:
      write_tod(cia, 16, v, 0);  // the counter stays stopped until the low byte is written
      break;
    case cia_unused:
      break;
    case cia_sdr:
      cia.sdr = v;
      break;
    case cia_icr:
      if (v & 0x80)
        cia.icr_mask |= v & 0x7F;
      else
        cia.icr_mask &= ~v & 0x7F;
      break;
    case cia_cra:
      catch_up_timers();
      cia.cra = v & ~cia_cr_load;
      if (v & cia_cr_load) cia.ta = cia.ta_latch;
      if (a_side && (v & cia_cra_spmode)) keyboard_enabled = 1;
      rearm_timer_slot();
      break;
    default:
      catch_up_timers();
      cia.crb = v & ~cia_cr_load;
      if (v & cia_cr_load) cia.tb = cia.tb_latch;
      rearm_timer_slot();
      break;
  }
}

// Bus decoding: the register number is address bits 8-11; bit 12 clear selects CIA-A (the
// low byte of a word), bit 13 clear selects CIA-B (the high byte).

u32 cia_io_read_word(u32 address) {
  bank_access_flags |= 1;
  eclock_sync();
  const u32 reg = (address >> 8) & 0xF;
  switch ((address >> 12) & 3) {
    case 0: {
      const u32 high = cia_read_register(cia_b, reg);
      return (high << 8) | cia_read_register(cia_a, reg);
    }
    case 1:
      return (cia_read_register(cia_b, reg) << 8) | 0xFF;
    case 2:
      return 0xFF00 | cia_read_register(cia_a, reg);
    default:
      return 0xFFFF;
  }
}

u32 cia_io_read_byte(u32 address) {
  bank_access_flags |= 1;
  eclock_sync();
  const u32 reg = (address >> 8) & 0xF;
  if (address & 1) {
    if (!(address & 0x1000)) return cia_read_register(cia_a, reg);
  } else if (!(address & 0x2000)) {
    return cia_read_register(cia_b, reg);
  }
  return 0xFF;
}

u32 cia_io_read_long(u32 address) {
  bank_access_flags |= 1;
  const u32 high = cia_io_read_word(address);
  return (high << 16) | cia_io_read_word(address + 2);
}

void cia_io_write_word(u32 address, u32 value) {
  bank_access_flags |= 2;
  eclock_sync();
  const u32 reg = (address >> 8) & 0xF;
  if (!(address & 0x2000)) cia_write_register(cia_b, reg, (value >> 8) & 0xFF);
  if (!(address & 0x1000)) cia_write_register(cia_a, reg, value & 0xFF);
}

void cia_io_write_byte(u32 address, u32 value) {
  bank_access_flags |= 2;
  eclock_sync();
  const u32 reg = (address >> 8) & 0xF;
  // A byte goes to every selected chip, whichever byte lane the address names.
  if (!(address & 0x2000)) cia_write_register(cia_b, reg, value & 0xFF);
  if (!(address & 0x1000)) cia_write_register(cia_a, reg, value & 0xFF);
}

void cia_io_write_long(u32 address, u32 value) {
  bank_access_flags |= 2;
  cia_io_write_word(address, (value >> 16) & 0xFFFF);
  cia_io_write_word(address + 2, value & 0xFFFF);
}

void cia_timer_event() {
  catch_up_timers();
  rearm_timer_slot();
}

void cia_line_tick() {
  tod_tick(cia_b);
  keyboard_transfer_step();
}

void cia_a_tod_frame_tick() { tod_tick(cia_a); }

void cia_recheck_interrupts() {
  recheck(cia_a);
  recheck(cia_b);
}

void cia_b_flag_pulse() { cia_raise_icr(cia_b, cia_icr_flg); }

void reset_cias() {
  reset_chip(cia_a);
  reset_chip(cia_b);
  cia_a.pra = 3;
  cia_b.pra = 0x8C;
  eclock_remainder = 0;
  keyboard_transfer_restart();
  event_slot &slot = event_slots[slot_cia];
  slot.base_time = machine_time;
  slot.armed = 0;
  update_next_due_time();
  if (!builtin_rom_active) map_overlay(true);
}
