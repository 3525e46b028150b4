// The minterm routines against the generic loop: the same chip RAM, zero flag, channel data
// and pointer registers on random blits in both directions, and the documented departures
// (D written at once, inputs the function ignores left unread, D data left alone).
#include <cstring>
#include <random>
#include <vector>

#include "blitter_fixture.h"
#include "chipset/blitter_fast.h"
#include "chipset/seams.h"

using namespace blitter_test;

namespace {

struct member {
  u32 minterm;
  bool uses_a, uses_b, uses_c;
};

const member members[] = {
#define MEMBER_ROW(name, ua, ub, uc, expr) {0x##name, ua, ub, uc},
    BLIT_FAST_MEMBERS(MEMBER_ROW)
#undef MEMBER_ROW
};

struct outcome {
  std::vector<u8> ram;
  blit_record info;
  u32 a, b, c, d;
};

outcome snapshot() {
  return {std::vector<u8>(chip_ram, chip_ram + chip_ram_allocated), blit_info, BLTAPT, BLTBPT, BLTCPT, BLTDPT};
}

}  // namespace

class BlitterFastTest : public BlitterTest {
 protected:
  // Runs the same blit from the same state with and without the minterm routines.
  void run_both(const area &s, outcome *fast, outcome *generic) {
    const std::vector<u8> ram(chip_ram, chip_ram + chip_ram_allocated);
    const blit_record before = blit_info;
    blit_fast_paths_on = 1;
    run_area(s);
    *fast = snapshot();
    std::memcpy(chip_ram, ram.data(), ram.size());
    blit_info = before;
    blit_fast_paths_on = 0;
    run_area(s);
    *generic = snapshot();
    blit_fast_paths_on = 1;
  }
};

// A table of random blits: for every member, both directions, several shapes each: widths
// 1 to 9, heights 1 to 7, any shifts and masks, modulos from -8 to 20 bytes, channels
// enabled exactly as the member's inputs, with or without D, and sometimes the destination
// on top of C (an in-place blit with equal modulos).
TEST_F(BlitterFastTest, EveryRoutineMatchesTheGenericLoopOnRandomBlits) {
  blitter_dma_on();
  std::mt19937 rng(20261221);
  auto pick = [&rng](u32 lo, u32 hi) { return lo + rng() % (hi - lo + 1); };
  int cases = 0;
  for (const member &m : members) {
    for (int descending = 0; descending < 2; descending++) {
      for (int shape = 0; shape < 8; shape++) {
        area s;
        const bool use_d = shape != 7;
        const bool in_place = m.uses_c && use_d && (shape % 3 == 1);
        s.bltcon0 = static_cast<u16>((pick(0, 15) << 12) | (m.uses_a ? 0x800 : 0) | (m.uses_b ? 0x400 : 0) |
                                     (m.uses_c ? 0x200 : 0) | (use_d ? 0x100 : 0) | m.minterm);
        s.bltcon1 = static_cast<u16>((pick(0, 15) << 12) | (descending ? bltcon1_desc : 0));
        s.afwm = static_cast<u16>(rng());
        s.alwm = static_cast<u16>(rng());
        s.width = pick(1, 9);
        s.height = pick(1, 7);
        auto modulo = [&] { return static_cast<s32>(pick(0, 14)) * 2 - 8; };
        s.amod = modulo();
        s.bmod = modulo();
        s.cmod = in_place ? static_cast<s32>(pick(0, 10)) * 2 : modulo();
        s.dmod = in_place ? s.cmod : modulo();
        // Ascending blits start low in their regions, descending ones high.
        const u32 start = descending ? 0x8000 : 0x1000;
        // Random words around each start, well beyond what the blit can reach.
        for (u32 region = 0x10000; region <= 0x40000; region += 0x10000)
          for (u32 a = region + start - 0x400; a < region + start + 0x400; a += 2) put_word(a, static_cast<u16>(rng()));
        s.a = 0x10000 + start;
        s.b = 0x20000 + start;
        s.c = 0x30000 + start;
        s.d = in_place ? s.c : 0x40000 + start;
        s.adat = static_cast<u16>(rng());
        s.bdat = static_cast<u16>(rng());
        s.cdat = static_cast<u16>(rng());
        blit_info.d_data = 0x5A5A;

        outcome fast, generic;
        run_both(s, &fast, &generic);
        SCOPED_TRACE(testing::Message() << "minterm 0x" << std::hex << m.minterm << (descending ? " desc" : " asc")
                                        << " shape " << shape << " width " << std::dec << s.width << " height "
                                        << s.height);
        ASSERT_TRUE(fast.ram == generic.ram);
        EXPECT_EQ(fast.info.zero_flag, generic.info.zero_flag);
        EXPECT_EQ(fast.info.b_hold, generic.info.b_hold);
        EXPECT_EQ(fast.info.c_data, generic.info.c_data);
        EXPECT_EQ(fast.a, generic.a);
        EXPECT_EQ(fast.b, generic.b);
        EXPECT_EQ(fast.c, generic.c);
        EXPECT_EQ(fast.d, generic.d);
        EXPECT_EQ(fast.info.d_data, 0x5A5A) << "the routines leave D data alone";
        cases++;
      }
    }
  }
  EXPECT_EQ(cases, 22 * 2 * 8);
}

// The departures from the generic loop that later blits or memory can see.
TEST_F(BlitterFastTest, CopyOneWordAheadSmearsWhereTheGenericLoopShifts) {
  blitter_dma_on();
  for (int fast = 1; fast >= 0; fast--) {
    put_words(0x1000, {0x1111, 0x2222, 0x3333, 0x4444, 0x5555});
    blit_fast_paths_on = static_cast<u32>(fast);
    area s;
    s.bltcon0 = 0x09F0;  // A to D
    s.a = 0x1000;
    s.d = 0x1002;
    s.width = 4;
    run_area(s);
    const u16 expected_fast[] = {0x1111, 0x1111, 0x1111, 0x1111, 0x1111};
    const u16 expected_generic[] = {0x1111, 0x1111, 0x2222, 0x3333, 0x4444};
    for (u32 i = 0; i < 5; i++)
      EXPECT_EQ(word_at(0x1000 + 2 * i), fast ? expected_fast[i] : expected_generic[i]) << "fast " << fast << " " << i;
  }
  // Descending, D one word below A: the generic loop shifts the row down by one word.
  for (int fast = 1; fast >= 0; fast--) {
    put_words(0x1000, {0x1111, 0x2222, 0x3333, 0x4444, 0x5555});
    blit_fast_paths_on = static_cast<u32>(fast);
    area s;
    s.bltcon0 = 0x09F0;
    s.bltcon1 = bltcon1_desc;
    s.a = 0x1008;
    s.d = 0x1006;
    s.width = 4;
    run_area(s);
    const u16 expected_fast[] = {0x5555, 0x5555, 0x5555, 0x5555, 0x5555};
    const u16 expected_generic[] = {0x2222, 0x3333, 0x4444, 0x5555, 0x5555};
    for (u32 i = 0; i < 5; i++)
      EXPECT_EQ(word_at(0x1000 + 2 * i), fast ? expected_fast[i] : expected_generic[i]) << "fast " << fast << " " << i;
  }
}

TEST_F(BlitterFastTest, EnabledChannelsOutsideTheFunctionAreNotRead) {
  blitter_dma_on();
  put_words(0x2000, {0xB0B0, 0xB1B1});
  put_words(0x3000, {0xC0C0, 0xC1C1});
  put_words(0x1000, {0xA0A0, 0xA1A1});
  area s;
  s.bltcon0 = 0x0FF0;  // all four channels on, the function is A alone
  s.a = 0x1000;
  s.b = 0x2000;
  s.c = 0x3000;
  s.d = 0x4000;
  s.width = 2;
  s.bdat = 0x0B0B;
  s.cdat = 0x0C0C;
  outcome fast, generic;
  run_both(s, &fast, &generic);
  EXPECT_TRUE(fast.ram == generic.ram);
  EXPECT_EQ(word_at(0x4000), 0xA0A0);
  EXPECT_EQ(word_at(0x4002), 0xA1A1);
  EXPECT_EQ(fast.info.b_hold, 0x0B0B);
  EXPECT_EQ(fast.info.c_data, 0x0C0C);
  EXPECT_EQ(generic.info.b_hold, 0xB1B1);
  EXPECT_EQ(generic.info.c_data, 0xC1C1);
  EXPECT_EQ(generic.info.d_data, 0xA1A1);
  // The registers move past the blit either way.
  EXPECT_EQ(fast.b, 0x2004u);
  EXPECT_EQ(fast.c, 0x3004u);
}

TEST_F(BlitterFastTest, CopyOfBWithoutItsChannelRepeatsBHold) {
  blitter_dma_on();
  area s;
  s.bltcon0 = 0x01CC;  // B to D, USEB clear
  s.bltcon1 = 0x4000;  // B shift 4
  s.bdat = 0x1230;     // B hold 0x0123
  s.d = 0x4000;
  s.width = 3;
  s.height = 2;
  s.dmod = 2;
  run_area(s);
  for (u32 address : {0x4000u, 0x4002u, 0x4004u, 0x4008u, 0x400Au, 0x400Cu}) EXPECT_EQ(word_at(address), 0x0123);
  EXPECT_EQ(word_at(0x4006), 0x0000);
  EXPECT_FALSE(blitter_zero_flag());
}

TEST_F(BlitterFastTest, ClearWithoutDestinationWritesNothingAndLeavesZeroSet) {
  blitter_dma_on();
  put_words(0x4000, {0xFFFF, 0xFFFF});
  area s;
  s.bltcon0 = 0x0000;
  s.d = 0x4000;
  s.width = 2;
  run_area(s);
  EXPECT_EQ(word_at(0x4000), 0xFFFF);
  EXPECT_EQ(word_at(0x4002), 0xFFFF);
  EXPECT_TRUE(blitter_zero_flag());
  EXPECT_EQ(reg_read(r_dmaconr) & 0x6000, 0x2000u);
}

TEST_F(BlitterFastTest, DescendingOrClearsTheZeroFlag) {
  blitter_dma_on();
  put_words(0x3000, {0x0000, 0x0000, 0x0010});
  area s;
  s.bltcon0 = 0x03FA;  // A OR C, A from its data register (0)
  s.bltcon1 = bltcon1_desc;
  s.c = 0x3004;
  s.d = 0x4004;
  s.width = 3;
  run_area(s);
  EXPECT_FALSE(blitter_zero_flag());
  EXPECT_EQ(word_at(0x4004), 0x0010);
  EXPECT_EQ(word_at(0x4000), 0x0000);
}

TEST_F(BlitterFastTest, FillTakesTheGenericLoopEvenForAMintermWithARoutine) {
  blitter_dma_on();
  put_words(0x1000, {0x0000, 0x0810});
  area s;
  s.bltcon0 = 0x0DCA;  // A ? B : C with B from its data register 0xFFFF and C from 0
  s.bltcon1 = bltcon1_desc | bltcon1_efe;
  s.a = 0x1002;
  s.d = 0x2002;
  s.bdat = 0xFFFF;
  s.cdat = 0x0000;
  s.width = 2;
  blit_info.d_data = 0x5A5A;
  run_area(s);
  // Exclusive fill from the right: the edges at bits 4 and 11 give bits 4 to 10.
  EXPECT_EQ(word_at(0x2002), 0x07F0);
  EXPECT_EQ(word_at(0x2000), 0x0000);
  EXPECT_EQ(blit_info.d_data, 0x0000) << "the generic loop leaves the last D word in D data";
}
