// The two 8520 interface chips, CIA-A and CIA-B, as the processor sees them from 0xA00000:
// timers, time-of-day counters, interrupt control, the serial port and the ports.
#pragma once
#include "core/types.h"

struct memory_bank;

struct cia_state {
  u32 pra, prb;        // port data as last written (CIA-A pra keeps only bits 0 and 1)
  u32 ddra, ddrb;      // data direction, stored and read back only
  u32 ta, tb;          // timer counters; a counter at N underflows on the (N + 1)-th tick
  u32 ta_latch, tb_latch;
  u32 ta_passed, tb_passed;  // ticks since the last catch-up, worked out for a register read
  u32 cra, crb;        // control registers; LOAD (bit 4) is never stored
  u32 icr;             // interrupt data: TA, TB, ALRM, SP, FLG in bits 0-4, IR in bit 7
  u32 icr_mask;        // bits 0-6
  u32 tod;             // time of day, 24 bits
  u32 tod_latch;       // copy of tod taken by a read of TOD high
  u32 tod_latched;     // 1 while TOD low and mid read from tod_latch
  u32 tod_running;     // 1 while tod counts
  u32 alarm;           // time-of-day alarm, 24 bits
  u32 sdr;             // serial data register; reads give its low byte
};

extern cia_state cia_a;
extern cia_state cia_b;

// machine_time units (0 to 2559) left over at the last catch-up of the timers.
extern u32 eclock_remainder;

constexpr u32 eclock_units = 2560;  // one E-clock tick: five colour clocks

// ICR bits.
constexpr u32 cia_icr_ta = 0x01;
constexpr u32 cia_icr_tb = 0x02;
constexpr u32 cia_icr_alrm = 0x04;
constexpr u32 cia_icr_sp = 0x08;
constexpr u32 cia_icr_flg = 0x10;
constexpr u32 cia_icr_ir = 0x80;

// Control register bits.
constexpr u32 cia_cr_start = 0x01;
constexpr u32 cia_cr_runmode = 0x08;  // one-shot
constexpr u32 cia_cr_load = 0x10;
constexpr u32 cia_cra_spmode = 0x40;
constexpr u32 cia_crb_alarm = 0x80;

// INTREQ requests of the two chips: PORTS (level 2) and EXTER (level 6).
constexpr u32 cia_a_intreq = 0x8008;
constexpr u32 cia_b_intreq = 0xA000;

// Register numbers (address bits 8-11).
enum cia_register : u32 {
  cia_pra = 0, cia_prb = 1, cia_ddra = 2, cia_ddrb = 3,
  cia_talo = 4, cia_tahi = 5, cia_tblo = 6, cia_tbhi = 7,
  cia_tod_low = 8, cia_tod_mid = 9, cia_tod_high = 10, cia_unused = 11,
  cia_sdr = 12, cia_icr = 13, cia_cra = 14, cia_crb = 15,
};

extern memory_bank cia_io_bank;

u32 cia_io_read_long(u32 address);
u32 cia_io_read_word(u32 address);
u32 cia_io_read_byte(u32 address);
void cia_io_write_long(u32 address, u32 value);
void cia_io_write_word(u32 address, u32 value);
void cia_io_write_byte(u32 address, u32 value);

// One register of one chip, without the bus decoding and without the E-clock wait.
u32 cia_read_register(cia_state &cia, u32 reg);
void cia_write_register(cia_state &cia, u32 reg, u32 value);

// Sets ICR bits and, when any set bit is enabled in the mask, IR and the chip's INTREQ
// request; otherwise clears IR.
void cia_raise_icr(cia_state &cia, u32 bits);

void cia_timer_event();        // event slot 3
void cia_line_tick();          // every line end: CIA-B time of day, then the keyboard
void cia_a_tod_frame_tick();   // every frame end
void cia_recheck_interrupts(); // after INTREQ/INTENA changes and VERTB
void cia_b_flag_pulse();       // the disk index pulse
void reset_cias();
