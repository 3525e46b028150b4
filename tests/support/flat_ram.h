// Processor tests on the flat 16 MB RAM of the processor rig (cpu_rig.h).
//
// Every test of a fixture derived from FlatRamProcessor starts on zeroed RAM mapped over the
// whole address space (the core tables and every page of bank_page_table), with the
// processor between slices at PC 0x1000, SR 0x2700, A7 (the supervisor stack) 0x8000, the
// user stack 0x4000, every other register 0, no pending level, the autovector numbers of a
// processor reset, and no headered ROM seen. Memory is read and written through the rig's
// peek and poke helpers. A test that needs a page served by routines of its own maps it
// over the RAM in its own SetUp, after this one.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/types.h"
#include "cpu_rig.h"

class FlatRamProcessor : public ::testing::Test {
 public:
  static constexpr u32 start_pc = 0x1000;
  static constexpr u32 start_ssp = 0x8000;
  static constexpr u32 start_usp = 0x4000;
  static constexpr u16 start_sr = 0x2700;

 protected:
  void SetUp() override;

  // Stores the words at the address and upwards.
  static void put_words(u32 at, const std::vector<u16> &words);
  // Runs one slice with the budget; answers the cycles it counted (total_cycles' growth).
  static u32 cycles_of(s32 budget);
};
