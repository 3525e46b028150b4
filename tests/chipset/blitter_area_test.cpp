// Area blits: shifts, masks, modulos, both directions, the largest size, the zero flag, the
// pointer registers afterwards, the masking of every address to chip RAM, and area fill
// against a bit-by-bit reference.
#include <random>
#include <vector>

#include "blitter_fixture.h"
#include "chipset/seams.h"

using namespace blitter_test;

namespace {

// One blit and the memory it must leave. ResultInMemory loads the words, fills the registers from
// the other fields and compares the D region. C is not in the table: its channel is off in these
// cases, and its data register gets the same fixed value each time.
struct area_case {
  const char *name;
  // In bltcon0 the top digit is A's shift, the next digit enables the channels (8 A, 4 B, 2 C, 1
  // D) and the low byte is the minterm: 0x49F0 copies A to D shifted by 4. The shift for B is the
  // top digit of bltcon1. In a one-word row both masks apply, so 0x0FF0 and 0x00FF let 0x00F0
  // through.
  u16 bltcon0, bltcon1, afwm, alwm;
  // Used when the channel is off: the mask cases leave A disabled and feed 0xFFFF from here, so
  // the result shows the masks themselves.
  u16 adat, bdat;
  u32 width, height;
  // Signed byte counts added at the end of a row. With a width of 2 words, -4 takes the pointer
  // back to the start of the row just read.
  s32 amod, bmod, dmod;
  std::vector<u16> a_words;  // at 0x1000 (the A pointer starts at the first or, descending, last)
  std::vector<u16> b_words;  // at 0x2000, likewise
  std::vector<u16> expected;  // the D region at 0x4000 afterwards (D starts first or last)
};

// Each case runs through the minterm routines and through the generic loop.
const area_case area_cases[] = {
    {"copy A shifted by 4", 0x49F0, 0, 0xFFFF, 0xFFFF, 0, 0, 3, 1, 0, 0, 0,
     {0x1234, 0x5678, 0x9ABC}, {}, {0x0123, 0x4567, 0x89AB}},
    {"copy A shifted by 4, descending: the bits move left", 0x49F0, bltcon1_desc, 0xFFFF, 0xFFFF, 0, 0, 3, 1, 0, 0, 0,
     {0x1234, 0x5678, 0x9ABC}, {}, {0x2345, 0x6789, 0xABC0}},
    {"copy B shifted by 8", 0x05CC, 0x8000, 0xFFFF, 0xFFFF, 0, 0, 2, 1, 0, 0, 0,
     {}, {0xABCD, 0x1234}, {0x00AB, 0xCD12}},
    {"copy B shifted by 8, descending", 0x05CC, 0x8000 | bltcon1_desc, 0xFFFF, 0xFFFF, 0, 0, 2, 1, 0, 0, 0,
     {}, {0xABCD, 0x1234}, {0xCD12, 0x3400}},
    {"first and last word masks on A data", 0x01F0, 0, 0x00FF, 0xFF00, 0xFFFF, 0, 3, 1, 0, 0, 0,
     {}, {}, {0x00FF, 0xFFFF, 0xFF00}},
    {"a one-word row takes both masks", 0x01F0, 0, 0x0FF0, 0x00FF, 0xFFFF, 0, 1, 2, 0, 0, 0,
     {}, {}, {0x00F0, 0x00F0}},
    {"descending: the first-word mask is on the rightmost word", 0x01F0, bltcon1_desc, 0x00FF, 0xFF00, 0xFFFF, 0, 3,
     1, 0, 0, 0, {}, {}, {0xFF00, 0xFFFF, 0x00FF}},
    {"masks come before the shift, and A's last bits enter the next row", 0x49F0, 0, 0xFFFF, 0xFF0A, 0, 0, 2, 2, -4,
     0, 0, {0xFFFF, 0xFFFF}, {}, {0x0FFF, 0xFFF0, 0xAFFF, 0xFFF0}},
    {"negative A modulo reads the same row twice; D modulo skips a word", 0x09F0, 0, 0xFFFF, 0xFFFF, 0, 0, 2, 2, -4,
     0, 2, {0x1111, 0x2222}, {}, {0x1111, 0x2222, 0x0000, 0x1111, 0x2222}},
    {"cookie cut: A selects B over C (both from their data registers)", 0x09CA, 0, 0xFFFF, 0xFFFF, 0, 0x0F0F, 1, 1,
     0, 0, 0, {0xFF00}, {}, {0x0FF0}},
};

}  // namespace

class BlitterAreaTest : public BlitterTest, public ::testing::WithParamInterface<area_case> {};

// Runs one table row twice, through the generic loop first and then with the minterm routines
// allowed, and expects the same memory from both.
TEST_P(BlitterAreaTest, ResultInMemory) {
  const area_case &c = GetParam();
  blitter_dma_on();
  for (u32 fast = 0; fast < 2; fast++) {
    // Clears the D region before each pass, so that words skipped by a modulo read back as 0 and
    // the second pass can't succeed on what the first one left.
    for (u32 a = 0; a < 0x20; a += 2) put_word(0x4000 + a, 0);
    for (std::size_t i = 0; i < c.a_words.size(); i++) put_word(0x1000 + 2 * static_cast<u32>(i), c.a_words[i]);
    for (std::size_t i = 0; i < c.b_words.size(); i++) put_word(0x2000 + 2 * static_cast<u32>(i), c.b_words[i]);
    blit_fast_paths_on = fast;
    const bool desc = c.bltcon1 & bltcon1_desc;
    area s;
    s.bltcon0 = c.bltcon0;
    s.bltcon1 = c.bltcon1;
    s.afwm = c.afwm;
    s.alwm = c.alwm;
    s.adat = c.adat;
    s.bdat = c.bdat;
    s.width = c.width;
    s.height = c.height;
    s.amod = c.amod;
    s.bmod = c.bmod;
    s.dmod = c.dmod;
    // Only the cookie cut shows this value: A 0xFF00 takes the high byte from B (0x0F0F) and the
    // low byte from C (0xF0F0), giving 0x0FF0.
    s.cdat = 0xF0F0;
    // Byte offset of the last expected word, counting words skipped by the modulo. Three words
    // give 4, so a descending blit starts D at 0x4004 and works down to 0x4000.
    const u32 last = 2 * static_cast<u32>(c.expected.size()) - 2;
    s.a = desc ? 0x1000 + 2 * static_cast<u32>(c.a_words.size()) - 2 : 0x1000;
    s.b = desc ? 0x2000 + 2 * static_cast<u32>(c.b_words.size()) - 2 : 0x2000;
    s.d = desc ? 0x4000 + last : 0x4000;
    run_area(s);
    for (std::size_t i = 0; i < c.expected.size(); i++)
      EXPECT_EQ(word_at(0x4000 + 2 * static_cast<u32>(i)), c.expected[i])
          << c.name << (fast ? " (routine)" : " (generic)") << " word " << i;
    // The word just above the D region was cleared too and must still be 0, which catches a blit
    // that writes one word too many at that end.
    EXPECT_EQ(word_at(0x4000 + last + 2), 0) << c.name;
  }
}

// Instances are numbered by their position in the table, so a row inserted in the middle changes
// the test names of those after it.
INSTANTIATE_TEST_SUITE_P(Cases, BlitterAreaTest, ::testing::ValuesIn(area_cases));

TEST_F(BlitterTest, PointerRegistersEndPastTheBlit) {
  blitter_dma_on();
  area s;
  s.bltcon0 = 0x0F0F;  // NOT A, all channels, generic loop
  s.a = 0x1000;
  s.b = 0x2000;
  s.c = 0x3000;
  s.d = 0x4000;
  s.width = 5;
  s.height = 3;
  s.amod = 6;
  s.bmod = -2;
  s.cmod = 0;
  s.dmod = 30;
  run_area(s);
  // The modulo is added after the last row as well: three rows of 10 bytes plus 6 move A by 48, to
  // 0x1030.
  EXPECT_EQ(BLTAPT, 0x1000u + 3 * (10 + 6));
  EXPECT_EQ(BLTBPT, 0x2000u + 3 * (10 - 2));
  EXPECT_EQ(BLTCPT, 0x3000u + 3 * 10);
  EXPECT_EQ(BLTDPT, 0x4000u + 3 * (10 + 30));
  // Descending moves them down by the same amounts.
  s.bltcon1 = bltcon1_desc;
  // run_area writes the pointers again, so this blit starts from 0x1000 and 0x4000, not from where
  // the ascending one ended.
  run_area(s);
  EXPECT_EQ(BLTAPT, 0x1000u - 3 * (10 + 6));
  EXPECT_EQ(BLTDPT, 0x4000u - 3 * (10 + 30));
  // Channels not enabled keep their registers.
  s.bltcon0 = 0x01FF;
  s.bltcon1 = 0;
  run_area(s);
  EXPECT_EQ(BLTAPT, 0x1000u);
  EXPECT_EQ(BLTBPT, 0x2000u);
  EXPECT_EQ(BLTDPT, 0x4000u + 3 * (10 + 30));
}

// Bit 0 is dropped and bit 15 is the sign: 0xFFFF becomes 0xFFFE, which is -2, and 0x7FFF becomes
// 32766. A pointer also loses bit 0 but keeps its bits above chip RAM when it reads back.
TEST_F(BlitterTest, ModuloRegistersAreEvenAndSigned) {
  reg_write(r_bltamod, 0xFFFF);
  reg_write(r_bltbmod, 0x8001);
  reg_write(r_bltcmod, 0x7FFF);
  reg_write(r_bltdmod, 0x0028);
  EXPECT_EQ(blit_info.a_modulo, -2);
  EXPECT_EQ(blit_info.b_modulo, -32768);
  EXPECT_EQ(blit_info.c_modulo, 32766);
  EXPECT_EQ(blit_info.d_modulo, 40);
  pointer_write(r_bltapth, 0x00ABCDEF);
  EXPECT_EQ(BLTAPT, 0x00ABCDEEu);
}

// The shift is applied as BLTBDAT is written, so BLTCON1 has to be set first, the order start_area
// follows. The vacated bits are 0 in both directions, even though the second write follows another
// 0x1234, and b_data keeps the word unshifted.
TEST_F(BlitterTest, BDataWriteHoldsTheShiftedWord) {
  reg_write(r_bltcon1, 0x4000);
  reg_write(r_bltbdat, 0x1234);
  EXPECT_EQ(blit_info.b_hold, 0x0123);
  reg_write(r_bltcon1, 0x4000 | bltcon1_desc);
  reg_write(r_bltbdat, 0x1234);
  EXPECT_EQ(blit_info.b_hold, 0x2340);
  EXPECT_EQ(blit_info.b_data, 0x1234);
}

// A zero in either size field stands for its full range: 64 words by 1024 rows is 65536 words, or
// 0x20000 bytes, which fills 0x40000 up to 0x5FFFF. The words on either side are cleared first and
// must stay 0.
TEST_F(BlitterTest, SizeZeroIsTheLargestBlit) {
  blitter_dma_on();
  put_word(0x3FFFE, 0x0000);
  put_word(0x60000, 0x0000);
  area s;
  s.bltcon0 = 0x01FF;  // all ones, generic loop
  s.d = 0x40000;
  s.width = 0;
  s.height = 0;
  run_area(s);
  EXPECT_EQ(blit_info.width, 64u);
  EXPECT_EQ(blit_info.height, 1024u);
  u32 ones = 0;
  for (u32 a = 0x40000; a < 0x60000; a += 2) ones += word_at(a) == 0xFFFF;
  EXPECT_EQ(ones, 65536u);
  EXPECT_EQ(word_at(0x3FFFE), 0x0000);
  EXPECT_EQ(word_at(0x60000), 0x0000);
  EXPECT_EQ(BLTDPT, 0x60000u);
}

TEST_F(BlitterTest, ZeroFlagReadsBackThroughDmaconr) {
  blitter_dma_on();
  put_words(0x1000, {0x0000, 0x0000, 0x0100});
  for (u32 fast = 0; fast < 2; fast++) {
    blit_fast_paths_on = fast;
    area s;
    s.bltcon0 = 0x09F0;
    s.a = 0x1000;
    s.d = 0x4000;
    s.width = 2;
    run_area(s);
    // 0x2000 is the zero flag and 0x0240 the two DMA enables set by blitter_dma_on; the busy bit
    // 0x4000 is clear. A width of 3 brings in the word 0x0100, and the zero flag goes.
    EXPECT_EQ(reg_read(r_dmaconr), 0x2240u) << "all D words 0: BZERO, not busy";
    s.width = 3;
    run_area(s);
    EXPECT_EQ(reg_read(r_dmaconr), 0x0240u);
    // Without a D channel the words still count.
    s.bltcon0 = 0x08F0;
    run_area(s);
    EXPECT_FALSE(blitter_zero_flag());
  }
}

TEST_F(BlitterTest, EveryAddressStaysInsideChipRam) {
  blitter_dma_on();
  // The addresses below are chosen for this 1 MB mask; with another chip RAM size they would not
  // wrap where the checks look.
  ASSERT_EQ(chip_ram_mask, 0xFFFFFu);
  // The guard words after chip RAM belong to the host buffer; nothing may reach them.
  const u8 *after = chip_ram + chip_ram_allocated;
  for (int i = 0; i < 16; i++) ASSERT_EQ(after[i], 0);
  put_words(0xF0000, {0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD});
  for (u32 fast = 0; fast < 2; fast++) {
    blit_fast_paths_on = fast;
    // Both sides of the wrap are cleared for each pass, so the routine can't pass on words the
    // generic loop copied.
    put_words(0xFFFFC, {0, 0});
    put_words(0x00000, {0, 0});
    // A from far above chip RAM (0x3F0000 is 0xF0000), D across its top: it wraps to 0.
    area s;
    s.bltcon0 = 0x09F0;
    s.a = 0x3F0000;
    s.d = 0x1FFFFC;
    s.width = 4;
    run_area(s);
    EXPECT_EQ(word_at(0xFFFFC), 0xAAAA);
    EXPECT_EQ(word_at(0xFFFFE), 0xBBBB);
    EXPECT_EQ(word_at(0x00000), 0xCCCC);
    EXPECT_EQ(word_at(0x00002), 0xDDDD);
    for (int i = 0; i < 16; i++) EXPECT_EQ(after[i], 0) << "host byte after chip RAM " << i;
  }
  // A line on a plane that starts beyond chip RAM and runs over its top.
  const u32 plane = 0x1FFFC0;
  // The plane wraps to 0xFFFC0. At 40 bytes a row, row 1 starts at 0xFFFE8 and row 2 at 0x10, so
  // the line crosses the top on its way down. Row 4 starts at 0x60, and x 60 is bit 3 of its
  // fourth word, at 0x66.
  run_line(plane, 40, 3, 0, 60, 4, false, 0xCA);
  for (const auto &[x, y] : reference_line(3, 0, 60, 4, false)) EXPECT_TRUE(pixel_at(plane, 40, x, y)) << x << "," << y;
  EXPECT_TRUE(word_at(0x66) & 0x0008) << "row 4 lies at the bottom of chip RAM, its last pixel at x 60";
  for (int i = 0; i < 16; i++) EXPECT_EQ(after[i], 0);
}

// --- Area fill ---

struct fill_case {
  const char *name;
  bool inclusive, carry_in;
  // Words run from left to right as in memory, but the fill works from the right, so the carry
  // enters at bit 0 of the last word. In 0x2004 bit 2 opens the area and bit 13 closes it:
  // exclusive gives bits 2 to 12 (0x1FFC), inclusive bits 2 to 13 (0x3FFC).
  std::vector<u16> row;
  std::vector<u16> expected;
};

class BlitterFillTest : public BlitterTest, public ::testing::WithParamInterface<fill_case> {};

const fill_case fill_cases[] = {
    {"carry in on zeros fills the row (exclusive)", false, true, {0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}},
    {"carry in on zeros fills the row (inclusive)", true, true, {0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF}},
    {"exclusive clears the closing edge", false, false, {0x0000, 0x2004}, {0x0000, 0x1FFC}},
    {"inclusive keeps both edges", true, false, {0x0000, 0x2004}, {0x0000, 0x3FFC}},
    {"the area runs on across words", false, false, {0x0100, 0x0000, 0x0001}, {0x00FF, 0xFFFF, 0xFFFF}},
    {"two areas in a word", true, false, {0x8421}, {0xFC3F}},
};

TEST_P(BlitterFillTest, RowFilled) {
  const fill_case &c = GetParam();
  blitter_dma_on();
  // Checks the reference against the hand-written row before the blitter is tried, since the
  // random test below has nothing else to compare with.
  ASSERT_EQ(reference_fill_row(c.row, c.inclusive, c.carry_in), c.expected) << "reference: " << c.name;
  const u32 width = static_cast<u32>(c.row.size());
  for (u32 i = 0; i < width; i++) put_word(0x1000 + 2 * i, c.row[i]);
  area s;
  s.bltcon0 = 0x09F0;
  s.bltcon1 = static_cast<u16>(bltcon1_desc | (c.inclusive ? bltcon1_ife : bltcon1_efe) |
                               (c.carry_in ? bltcon1_fci : 0));
  // The fill runs in descending mode, so both pointers start at the last word of the row.
  s.a = 0x1000 + 2 * width - 2;
  s.d = 0x4000 + 2 * width - 2;
  s.width = width;
  run_area(s);
  for (u32 i = 0; i < width; i++) EXPECT_EQ(word_at(0x4000 + 2 * i), c.expected[i]) << c.name << " word " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, BlitterFillTest, ::testing::ValuesIn(fill_cases));

TEST_F(BlitterTest, FillOfRandomRowsMatchesTheReferenceAndRestartsEachRow) {
  blitter_dma_on();
  // The fixed seed gives the same rows on every run, so a failing round can be repeated.
  std::mt19937 rng(77);
  for (int round = 0; round < 40; round++) {
    const u32 width = 1 + rng() % 8;
    const u32 height = 1 + rng() % 5;
    const bool inclusive = rng() & 1;
    const bool carry_in = rng() & 1;
    // Sparse edges, as outlines drawn by the line mode give them.
    std::vector<std::vector<u16>> rows(height, std::vector<u16>(width));
    for (u32 y = 0; y < height; y++)
      for (u32 x = 0; x < width; x++) {
        // The two bits may coincide, leaving a single edge. A row with an odd number of edges ends
        // with the area still open, which is what tests the restart at the next row.
        const u16 w = static_cast<u16>((1u << (rng() % 16)) | (1u << (rng() % 16)));
        rows[y][x] = (rng() % 3) ? w : 0;
        put_word(0x1000 + y * 2 * width + 2 * x, rows[y][x]);
      }
    area s;
    s.bltcon0 = 0x09F0;
    s.bltcon1 = static_cast<u16>(bltcon1_desc | (inclusive ? bltcon1_ife : bltcon1_efe) | (carry_in ? bltcon1_fci : 0));
    // Rows are packed with no modulo, and the blit begins at the last word of the bottom row: 3
    // words by 2 rows start A at 0x100A.
    s.a = 0x1000 + height * 2 * width - 2;
    s.d = 0x8000 + height * 2 * width - 2;
    s.width = width;
    s.height = height;
    run_area(s);
    bool any = false;
    for (u32 y = 0; y < height; y++) {
      // Each row is computed alone from carry_in, so an area left open in the row below, which the
      // blitter handles first, must not run on into this one.
      const std::vector<u16> expected = reference_fill_row(rows[y], inclusive, carry_in);
      for (u32 x = 0; x < width; x++) {
        ASSERT_EQ(word_at(0x8000 + y * 2 * width + 2 * x), expected[x])
            << "round " << round << " row " << y << " word " << x;
        any |= expected[x] != 0;
      }
    }
    // With the carry in set, a source of zeros still fills with ones, so a flag taken from the
    // words before the fill would be wrong here.
    EXPECT_EQ(blitter_zero_flag(), !any) << "the zero flag sees the filled words";
  }
}
