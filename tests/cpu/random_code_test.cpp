// Random code on the real memory map: millions of random opcode and extension words run
// from chip RAM with random registers, stacks, status words and vectors. Whatever the
// emulated program does (odd PCs, odd stacks, wild jumps, writes to the chips, exceptions
// through vectors pointing anywhere), the host must never read or write outside its own
// buffers; the sanitizer build of this test is what watches for that.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/machine.h"
#include "core/memory.h"
#include "cpu/core.h"
#include "support/machine_harness.h"

namespace {

// A ROM that only loops: BRA.S to itself.
std::vector<u8> idle_rom() {
  std::vector<u8> rom = {0x00, 0x08, 0x00, 0x00, 0x00, 0xF8, 0x00, 0x08, 0x60, 0xFE};
  return rom;
}

void scramble_chip_ram(std::mt19937 &rng, u32 first, u32 bytes) {
  auto *words = reinterpret_cast<u16 *>(chip_ram);
  for (u32 i = first / 2; i < (first + bytes) / 2 && i < chip_ram_allocated / 2; i++) words[i] = static_cast<u16>(rng());
}

TEST(RandomCode, NeverTakesTheHostOutsideItsBuffers) {
  ASSERT_TRUE(harness::load_machine_image(idle_rom()));
  harness::run_frames(1);  // the run loop's machine reset puts every chip in its reset state
  ASSERT_NE(chip_ram, nullptr);

  std::mt19937 rng(20261221);
  scramble_chip_ram(rng, 0, chip_ram_allocated);

  u64 instructions = 0;
  u64 halts = 0, stops = 0;
  const u64 wanted = 3000000;
  cpu_context &c = live_context;
  for (u32 round = 0; instructions < wanted; round++) {
    // A new start every few hundred instructions: registers, stacks, status and PC at random.
    for (u32 &r : c.regs) r = rng();
    if (rng() & 1) c.regs[reg_a7] &= 0x1FFFFF;  // often a stack in chip RAM
    c.sr = static_cast<u16>(rng() & 0xA71F);
    const u32 where = rng();
    c.pc = (where & 3) == 0 ? where : (where & 0x1FFFFF);  // mostly chip RAM, sometimes anywhere
    c.pending_levels = (rng() & 7) == 0 ? static_cast<u8>(rng() & 0xFE) : 0;
    c.exec_state = 0;
    if (round % 64 == 0) scramble_chip_ram(rng, (rng() & 0xFFFFF) & ~1u, 0x4000);

    for (int step = 0; step < 200; step++) {
      if (c.exec_state & es_halted) {
        halts++;
        break;
      }
      if (c.exec_state & es_stopped) {
        stops++;
        break;
      }
      const u32 before = c.total_cycles;
      core_execute(0);  // exactly one instruction (or one exception entry and one instruction)
      instructions++;
      // Let the chips run as the run loop would between slices.
      advance_machine_time((c.total_cycles - before) * 256);
      if (cpu_service_flags) service_cpu_requests(0);
      run_request = 0;  // resets and quits asked for by the random program are not taken
    }
  }
  EXPECT_GE(instructions, wanted);
  // The run must have met the paths it is meant to stress.
  EXPECT_GT(halts + stops, 0u);
}

}  // namespace
