// A machine set up as start-up does and reset as the run loop resets it, with the processor
// left out: blitter tests drive it through the custom register bank and the clock. Also the
// geometric reference for lines, shared by the line and picture tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "chipset/blitter.h"
#include "chipset/chipset.h"
#include "chipset/seams.h"
#include "core/machine.h"
#include "core/memory.h"
#include "cpu/core.h"
#include "support/machine_harness.h"

namespace blitter_test {

// Register offsets.
enum : u32 {
  r_dmaconr = 0x002,
  r_bltcon0 = 0x040,
  r_bltcon1 = 0x042,
  r_bltafwm = 0x044,
  r_bltalwm = 0x046,
  r_bltcpth = 0x048,
  r_bltbpth = 0x04C,
  r_bltapth = 0x050,
  r_bltdpth = 0x054,
  r_bltsize = 0x058,
  r_bltcmod = 0x060,
  r_bltbmod = 0x062,
  r_bltamod = 0x064,
  r_bltdmod = 0x066,
  r_bltcdat = 0x070,
  r_bltbdat = 0x072,
  r_bltadat = 0x074,
  r_dmacon = 0x096,
  r_intreq = 0x09C,
};

inline void reg_write(u32 offset, u32 value) { custom_io_write_word(0xDFF000 + offset, value); }
inline u32 reg_read(u32 offset) { return custom_io_read_word(0xDFF000 + offset); }
// A pointer register pair.
inline void pointer_write(u32 high_offset, u32 address) {
  reg_write(high_offset, address >> 16);
  reg_write(high_offset + 2, address & 0xFFFF);
}

inline u16 word_at(u32 address) { return host_word(chip_ram, address & chip_ram_mask); }
inline void put_word(u32 address, u16 value) { host_word(chip_ram, address & chip_ram_mask) = value; }
inline void put_words(u32 address, std::initializer_list<u16> words) {
  for (u16 w : words) {
    put_word(address, w);
    address += 2;
  }
}

// Pixel x of row y of a plane of `row_bytes` bytes per row at `plane` (bit 15 of a word is
// its leftmost pixel).
inline bool pixel_at(u32 plane, u32 row_bytes, int x, int y) {
  const u16 w = word_at(plane + static_cast<u32>(y) * row_bytes + static_cast<u32>(x / 16) * 2);
  return (w >> (15 - (x % 16))) & 1;
}

// The line from (x0, y0) to (x1, y1) as the textbook integer line algorithm puts it: one
// pixel per step along the major axis, a minor step whenever the error term is not
// negative. With one_dot, only the first pixel of each row.
inline std::vector<std::pair<int, int>> reference_line(int x0, int y0, int x1, int y1, bool one_dot) {
  const int dx = std::abs(x1 - x0);
  const int dy = std::abs(y1 - y0);
  const int sx = x1 < x0 ? -1 : 1;
  const int sy = y1 < y0 ? -1 : 1;
  const bool x_major = dx >= dy;
  const int dmax = x_major ? dx : dy;
  const int dmin = x_major ? dy : dx;
  int error = 2 * dmin - dmax;
  int x = x0;
  int y = y0;
  std::vector<std::pair<int, int>> pixels;
  int last_row = -1;
  for (int i = 0; i <= dmax; i++) {
    if (!one_dot || y != last_row) pixels.emplace_back(x, y);
    last_row = y;
    if (error >= 0) {
      if (x_major)
        y += sy;
      else
        x += sx;
      error += 2 * (dmin - dmax);
    } else {
      error += 2 * dmin;
    }
    if (x_major)
      x += sx;
    else
      y += sy;
  }
  return pixels;
}

// A row filled word by word from its right end, each word from bit 0 up: every set bit of
// the source is an edge that toggles "inside"; inside, a bit is set (inclusive) or flipped
// (exclusive).
inline std::vector<u16> reference_fill_row(const std::vector<u16> &row, bool inclusive, bool carry_in) {
  std::vector<u16> out(row.size());
  bool inside = carry_in;
  for (std::size_t i = row.size(); i-- > 0;) {
    u16 w = 0;
    for (u32 bit = 0; bit < 16; bit++) {
      const bool edge = (row[i] >> bit) & 1;
      const bool result = inside ? (inclusive ? true : !edge) : edge;
      if (result) w = static_cast<u16>(w | (1u << bit));
      if (edge) inside = !inside;
    }
    out[i] = w;
  }
  return out;
}

// The register values a program gives the blitter for that line on a plane of row_bytes
// bytes per row, with the minterm (0xCA sets, 0x4A flips) and texture.
struct line_setup {
  u16 bltcon0, bltcon1, bltamod, bltbmod, bltapt_low, bltsize;
  u32 start_word;
};

inline line_setup line_registers(u32 plane, u32 row_bytes, int x0, int y0, int x1, int y1, bool one_dot,
                                 u32 minterm) {
  const int dx = std::abs(x1 - x0);
  const int dy = std::abs(y1 - y0);
  const bool x_major = dx >= dy;
  const int dmax = x_major ? dx : dy;
  const int dmin = x_major ? dy : dx;
  const bool left = x1 < x0;
  const bool up = y1 < y0;
  // SUD: the sometimes-step is vertical (x major). SUL: the sometimes-step goes up or
  // left; AUL: the always-step goes up or left.
  u16 con1 = 0x0001;
  if (x_major) {
    con1 |= 0x0010;
    if (up) con1 |= 0x0008;
    if (left) con1 |= 0x0004;
  } else {
    if (left) con1 |= 0x0008;
    if (up) con1 |= 0x0004;
  }
  const int error = 4 * dmin - 2 * dmax;
  if (error < 0) con1 |= 0x0040;
  if (one_dot) con1 |= 0x0002;
  line_setup s{};
  s.bltcon0 = static_cast<u16>(((x0 & 15) << 12) | 0x0B00 | (minterm & 0xFF));
  s.bltcon1 = con1;
  s.bltamod = static_cast<u16>(4 * (dmin - dmax));
  s.bltbmod = static_cast<u16>(4 * dmin);
  s.bltapt_low = static_cast<u16>(error);
  s.bltsize = static_cast<u16>(((dmax + 1) << 6) | 2);
  s.start_word = plane + static_cast<u32>(y0) * row_bytes + static_cast<u32>(x0 / 16) * 2;
  return s;
}

}  // namespace blitter_test

class BlitterTest : public ::testing::Test {
 protected:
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
    blit_fast_paths_on = 1;
    // The blitter's registers and record survive machine resets; each test starts from
    // zero ones.
    blit_info = {};
    BLTCON0 = BLTCON1 = 0;
    BLTAPT = BLTBPT = BLTCPT = BLTDPT = 0;
    line_bit_position = 0;
  }

  void TearDown() override {
    blit_fast_paths_on = 1;
    run_request = 0;
  }

  // The chips advance as the run loop advances them between slices, requests served.
  static void advance(u32 units) {
    advance_machine_time(units);
    if (cpu_service_flags) service_cpu_requests(static_cast<s32>(units));
  }
  static void advance_clocks(u32 clocks) { advance(clocks * colour_clock_units); }

  // Master and blitter DMA on (BLTPRI off).
  static void blitter_dma_on() { blitter_test::reg_write(blitter_test::r_dmacon, 0x8240); }

  // Area blit set-up through the registers; BLTSIZE last. Pointers of channels not used
  // are written too (they must not matter).
  struct area {
    u16 bltcon0 = 0, bltcon1 = 0;
    u16 afwm = 0xFFFF, alwm = 0xFFFF;
    u32 a = 0, b = 0, c = 0, d = 0;
    s32 amod = 0, bmod = 0, cmod = 0, dmod = 0;
    u16 adat = 0, bdat = 0, cdat = 0;
    u32 width = 1, height = 1;
  };

  static void start_area(const area &s) {
    using namespace blitter_test;
    reg_write(r_bltcon0, s.bltcon0);
    reg_write(r_bltcon1, s.bltcon1);
    reg_write(r_bltafwm, s.afwm);
    reg_write(r_bltalwm, s.alwm);
    pointer_write(r_bltapth, s.a);
    pointer_write(r_bltbpth, s.b);
    pointer_write(r_bltcpth, s.c);
    pointer_write(r_bltdpth, s.d);
    reg_write(r_bltamod, static_cast<u32>(s.amod) & 0xFFFF);
    reg_write(r_bltbmod, static_cast<u32>(s.bmod) & 0xFFFF);
    reg_write(r_bltcmod, static_cast<u32>(s.cmod) & 0xFFFF);
    reg_write(r_bltdmod, static_cast<u32>(s.dmod) & 0xFFFF);
    reg_write(r_bltadat, s.adat);
    reg_write(r_bltbdat, s.bdat);
    reg_write(r_bltcdat, s.cdat);
    reg_write(r_bltsize, ((s.height & 1023) << 6) | (s.width & 63));
  }

  // Starts the blit and lets the clock run until it is done.
  static void run_area(const area &s) {
    start_area(s);
    advance_clocks(1);
    ASSERT_EQ(blit_state, 0u);
  }

  static void run_line(u32 plane, u32 row_bytes, int x0, int y0, int x1, int y1, bool one_dot, u32 minterm,
                       u16 texture = 0xFFFF) {
    using namespace blitter_test;
    const line_setup s = line_registers(plane, row_bytes, x0, y0, x1, y1, one_dot, minterm);
    reg_write(r_bltcon0, s.bltcon0);
    reg_write(r_bltcon1, s.bltcon1);
    reg_write(r_bltafwm, 0xFFFF);
    reg_write(r_bltalwm, 0xFFFF);
    reg_write(r_bltadat, 0x8000);
    reg_write(r_bltbdat, texture);
    reg_write(r_bltamod, s.bltamod);
    reg_write(r_bltbmod, s.bltbmod);
    reg_write(r_bltcmod, row_bytes);
    reg_write(r_bltdmod, row_bytes);
    pointer_write(r_bltapth, s.bltapt_low);
    pointer_write(r_bltcpth, s.start_word);
    pointer_write(r_bltdpth, s.start_word);
    reg_write(r_bltsize, s.bltsize);
    advance_clocks(1);
    ASSERT_EQ(blit_state, 0u);
  }
};
