/*
 * Puts the rig's shared RAM and processor into one known state before each test, and runs slices
 * on them.
 */
#include "support/flat_ram.h"

#include "core/rom.h"
#include "cpu/core.h"

void FlatRamProcessor::SetUp() {
  // A failed assertion returns at once, so clear_ram never meets a null ram.
  ASSERT_TRUE(rig::setup()) << "cannot allocate the 16 MB RAM";
  rig::clear_ram();
  rig::reset_processor(start_ssp, start_usp, start_pc, start_sr);
  rom_header_seen = 0;
}

void FlatRamProcessor::put_words(u32 at, const std::vector<u16> &words) {
  for (u16 w : words) {
    rig::poke_w(at, w);
    at += 2;
  }
}

u32 FlatRamProcessor::cycles_of(s32 budget) {
  const u32 before = live_context.total_cycles;
  core_execute(budget);
  return live_context.total_cycles - before;
}
