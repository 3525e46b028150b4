// The colour table: every 12-bit Amiga colour as a host pixel, built once for the host
// screen's channel layout, and the 32 colour registers with their host pixels beside them,
// so the drawing never converts a colour per pixel.
#include "chipset/display.h"

u32 colour_table[4096];
u16 colour_regs[32];
u32 colour_host[32];

namespace {

// One 4-bit channel value repeated across 32 bits, cut to the channel's top width bits and
// moved to its place: 0 stays 0, 15 gives the channel's maximum, values between are spread
// by bit repetition. A channel of width 0 (an empty mask) contributes nothing.
u32 channel_bits(u32 value, unsigned width, unsigned shift) {
  if (width == 0 || width > 32 || shift >= 32) return 0;
  const u32 repeated = value * 0x11111111u;
  return (repeated >> (32 - width)) << shift;
}

}  // namespace

void build_colour_table(unsigned red_width, unsigned green_width, unsigned blue_width, unsigned red_shift,
                        unsigned green_shift, unsigned blue_shift) {
  for (u32 i = 0; i < 4096; i++) {
    colour_table[i] = channel_bits(i >> 8, red_width, red_shift) | channel_bits((i >> 4) & 15, green_width, green_shift) |
                      channel_bits(i & 15, blue_width, blue_shift);
  }
}

void colour_register_write(u32 hpos, u32 reg, u32 value) {
  const u32 n = ((reg - 0x180) >> 1) & 31;
  const u16 v = static_cast<u16>(value & 0xFFF);
  if (v == colour_regs[n]) return;
  record_colour_change(static_cast<s32>(hpos), static_cast<s32>(n), v);
  colour_host[n] = colour_table[v];
  remembered_snapshot = -1;  // the next line that needs a snapshot takes a fresh one
  colour_regs[n] = v;
}

void reset_colour_registers() {
  for (u32 n = 0; n < 32; n++) {
    colour_regs[n] = 0;
    colour_host[n] = colour_table[0];
  }
}
