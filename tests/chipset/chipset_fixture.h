// A machine set up as start-up does, reset as the run loop resets it, but with the processor
// left out: tests drive the chips through the register bank, the clock and the event slots.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "chipset/chipset.h"
#include "chipset/seams.h"
#include "core/machine.h"
#include "core/memory.h"
#include "cpu/core.h"
#include "support/machine_harness.h"

class ChipsetTest : public ::testing::Test {
 protected:
  static constexpr u32 line_units = 227 * 512;

  void SetUp() override {
    // Reset stack pointer, reset PC 0xF80008, then a branch to itself.
    const std::vector<u8> program = {0x00, 0x08, 0x00, 0x00, 0x00, 0xF8, 0x00, 0x08, 0x60, 0xFE};
    ASSERT_TRUE(harness::load_machine_image(program));
    reset_events_and_memory();
    chipset_reset();
    INTREQ = 0;
    live_context.pending_levels = 0;
    live_context.sr = 0x2700;
    live_context.exec_state = 0;
    cpu_service_flags = 0;
    deferred_irq_levels = 0;
    run_request = 0;
  }

  void TearDown() override {
    frame_end_hook = nullptr;
    joystick_port_sampler = nullptr;
    run_request = 0;
  }

  // The chips advance as the run loop advances them between slices, requests served.
  static void advance(u32 units) {
    advance_machine_time(units);
    if (cpu_service_flags) service_cpu_requests(static_cast<s32>(units));
  }
  static void advance_clocks(u32 clocks) { advance(clocks * 512); }
  // Up to colour clock c of the current line (c below the line length).
  static void advance_to_hpos(u32 c) { advance((c - hpos()) * 512); }
  // To the start of the next line.
  static void next_line() { advance(event_slots[slot_line_end].due_time - machine_time); }
  // To the start of line n of the current or next frame.
  static void to_line(s32 n) {
    do next_line();
    while (line_number != n);
  }

  static void put_words(u32 address, std::initializer_list<u16> words) {
    for (u16 w : words) {
      host_word(chip_ram, address) = w;
      address += 2;
    }
  }

  static void reg_write(u32 offset, u32 value) { custom_io_write_word(0xDFF000 + offset, value); }
  static u32 reg_read(u32 offset) { return custom_io_read_word(0xDFF000 + offset); }

  // Points COP1LC at a list and switches copper DMA on, which starts it there.
  static void start_copper(u32 list) {
    reg_write(0x080, list >> 16);
    reg_write(0x082, list & 0xFFFF);
    reg_write(0x096, 0x0080);
    reg_write(0x096, 0x8280);
  }
};
