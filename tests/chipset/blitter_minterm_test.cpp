// The logic function of the blitter against its per-bit definition, and the routine tables.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "chipset/blitter.h"
#include "chipset/blitter_fast.h"

namespace {

// Result bit i is bit (4 a_i + 2 b_i + c_i) of the minterm.
u32 per_bit_minterm(u32 a, u32 b, u32 c, u32 minterm) {
  u32 r = 0;
  for (u32 i = 0; i < 16; i++) {
    const u32 index = (((a >> i) & 1) << 2) | (((b >> i) & 1) << 1) | ((c >> i) & 1);
    r |= ((minterm >> index) & 1) << i;
  }
  return r;
}

TEST(BlitMinterm, EveryMintermMatchesItsPerBitDefinition) {
  // Every combination of the three inputs in one word: bit i of a, b, c is bit 2, 1, 0 of
  // i mod 8. Then random words.
  const u32 a = 0xF0F0, b = 0xCCCC, c = 0xAAAA;
  std::mt19937 rng(1234);
  for (u32 minterm = 0; minterm < 256; minterm++) {
    ASSERT_EQ(blit_minterm(a, b, c, minterm) & 0xFFFF, per_bit_minterm(a, b, c, minterm)) << "minterm " << minterm;
    // With the inputs in that pattern the result spells the minterm twice over.
    ASSERT_EQ(blit_minterm(a, b, c, minterm) & 0xFF, minterm);
    for (int n = 0; n < 16; n++) {
      const u32 x = rng() & 0xFFFF, y = rng() & 0xFFFF, z = rng() & 0xFFFF;
      ASSERT_EQ(blit_minterm(x, y, z, minterm) & 0xFFFF, per_bit_minterm(x, y, z, minterm))
          << "minterm " << minterm << " a " << x << " b " << y << " c " << z;
    }
  }
}

TEST(BlitMinterm, UpperInputBitsDoNotReachTheLowSixteen) {
  for (u32 minterm : {0x00u, 0x0Fu, 0x3Cu, 0x96u, 0xCAu, 0xFFu})
    EXPECT_EQ(blit_minterm(0xFFFF1234u, 0xABCD5678u, 0x00009ABCu, minterm) & 0xFFFF,
              blit_minterm(0x1234u, 0x5678u, 0x9ABCu, minterm) & 0xFFFF);
}

TEST(BlitFastTables, TwentyTwoMintermsHaveARoutineInEachDirection) {
  const std::set<u32> expected = {0x00, 0x0A, 0x2A, 0x30, 0x3A, 0x3C, 0x4A, 0x6A, 0x8A, 0x8C, 0x9A,
                                  0xA8, 0xAA, 0xB1, 0xCA, 0xCC, 0xD8, 0xE2, 0xEA, 0xF0, 0xFA, 0xFC};
  std::set<u32> ascending, descending, listed(blit_fast_minterms.begin(), blit_fast_minterms.end());
  for (u32 m = 0; m < 256; m++) {
    if (blit_fast_ascending[m]) ascending.insert(m);
    if (blit_fast_descending[m]) descending.insert(m);
    if (blit_fast_ascending[m]) {
      EXPECT_NE(blit_fast_ascending[m], blit_fast_descending[m]) << m;
    }
  }
  EXPECT_EQ(ascending, expected);
  EXPECT_EQ(descending, expected);
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(blit_fast_ascending[0xCA], &blit_fast_ca_asc);
  EXPECT_EQ(blit_fast_descending[0xCA], &blit_fast_ca_desc);
  EXPECT_EQ(blit_fast_ascending[0x0A], &blit_fast_0a_asc);
  EXPECT_EQ(blit_fast_descending[0xFC], &blit_fast_fc_desc);
}

TEST(BlitFillTable, EveryEntryFollowsTheBitWalk) {
  build_blit_tables();
  for (u32 value = 0; value < 256; value++) {
    for (u32 inclusive = 0; inclusive < 2; inclusive++) {
      for (u32 carry_in = 0; carry_in < 2; carry_in++) {
        // From bit 0 up: inside an area (carry 1) a bit is set (inclusive) or flipped
        // (exclusive); every set bit of the input is an edge that toggles the area.
        u32 inside = carry_in, out = 0;
        for (u32 bit = 0; bit < 8; bit++) {
          const u32 edge = (value >> bit) & 1;
          const u32 result = inside ? (inclusive ? 1 : !edge) : edge;
          out |= result << bit;
          inside ^= edge;
        }
        const blit_fill_entry &e = blit_fill_table[value * 4 + inclusive * 2 + carry_in];
        ASSERT_EQ(e.filled, out) << value << " " << inclusive << " " << carry_in;
        ASSERT_EQ(e.carry_out, inside) << value << " " << inclusive << " " << carry_in;
      }
    }
  }
  for (u32 m : blit_mask_table) ASSERT_EQ(m, 0xFFFFu);
}

}  // namespace
