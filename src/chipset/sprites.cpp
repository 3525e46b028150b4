// Sprite DMA and sprite entries: the eight sprite channels fetched in their slots at the
// start of each line, and the sprites that the beam reaches collected into per-line entries
// with their 2-bit pixels, for the line comparison and the drawing.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "chipset/chipset.h"
#include "chipset/display.h"
#include "core/memory.h"

sprite_channel sprite_channels[8];
u16 sprite_pos[8];
u16 sprite_ctl[8];
u16 sprite_data[8];
u16 sprite_datb[8];
s32 armed_sprite_count;
s32 last_sprite_hpos = -1;
s32 last_sprite_x;

namespace {

constexpr s32 sprite_first_line = 25;  // no sprite DMA above; control words reload here
constexpr s32 sprite_first_slot = sprite_dma_first_slot;
constexpr s32 sprite_slot_end = 53;

// The 2-bit values of four pixels (pixel j in bits 2j and 2j + 1) as four sprite_pixels
// entries in host order, each value in the entry's low two bits.
constexpr std::array<u64, 256> build_pixel_quads() {
  std::array<u64, 256> t{};
  for (u32 i = 0; i < 256; i++)
    for (u32 j = 0; j < 4; j++) {
      const u32 lane = std::endian::native == std::endian::little ? j : 3 - j;
      t[i] |= static_cast<u64>((i >> (2 * j)) & 3) << (16 * lane);
    }
  return t;
}
constexpr std::array<u64, 256> pixel_quads = build_pixel_quads();

inline void set_armed(sprite_channel &c, s32 armed) {
  if (c.armed != armed) armed_sprite_count += armed ? 1 : -1;
  c.armed = armed;
}

void derive_position(int n) {
  sprite_channel &c = sprite_channels[n];
  const u32 pos = sprite_pos[n];
  const u32 ctl = sprite_ctl[n];
  c.x = static_cast<s32>(((pos & 0xFF) << 1) | (ctl & 1));
  c.vstart = static_cast<s32>((pos >> 8) | ((ctl & 4) << 6));
  c.vstop = static_cast<s32>((ctl >> 8) | ((ctl & 2) << 7));
}

inline u16 sprite_dma_word(sprite_channel &c) {
  const u16 w = chip_ram_word(c.pointer);
  c.pointer += 2;
  return w;
}

// One collected sprite into the line's entries and the frame's sprite pixels.
void place_sprite(int n) {
  sprite_entry *entries = sprite_entries[change_set];
  const sprite_channel &c = sprite_channels[n];
  const s32 x = c.x;
  const s32 set_end = (change_set + 1) * sprite_pixels_per_set;

  sprite_entry *e;
  if (new_sprite_entry_forced || entries[next_sprite_entry - 1].max + 16 < x) {
    // A new entry needs room for itself and for the first pixel of the one after it.
    if (next_sprite_entry + 1 >= sprite_entry_capacity ||
        entries[next_sprite_entry].first_pixel + 16 > set_end) {
      request_full_redraw();  // the set is full: this sprite is dropped
      return;
    }
    e = &entries[next_sprite_entry];
    e->pos = static_cast<u16>(x);
    e->has_attached = 0;
    next_sprite_entry++;
  } else {
    e = &entries[next_sprite_entry - 1];
    if (e->first_pixel + ((x + 16 - e->pos + 3) & ~3) > set_end) {
      request_full_redraw();
      return;
    }
  }
  e->max = static_cast<u16>(x + 16);
  const s32 following = e->first_pixel + ((x + 16 - e->pos + 3) & ~3);
  entries[next_sprite_entry].first_pixel = following;
  sprite_pixels_reached[change_set] = std::max(sprite_pixels_reached[change_set], following);

  const s32 base = e->first_pixel + x - e->pos;
  const u32 data = sprite_data[n];
  const u32 datb = sprite_datb[n];
  // Pixel k (k = 0 the leftmost) in bits 2k and 2k + 1: DATA the low bit, DATB the high.
  const u32 high = plane_spread_even[data >> 8] | plane_spread_odd[datb >> 8];
  const u32 low = plane_spread_even[data & 0xFF] | plane_spread_odd[datb & 0xFF];
  const u32 shift = 2u * static_cast<u32>(n);
  // A clear pixel adds nothing: every pixel is ORed in without a test, four at a time.
  u16 *const pixels = sprite_pixels + base;
  for (s32 q = 0; q < 4; q++) {
    const u32 four = ((q < 2 ? high : low) >> (8 * (q & 1))) & 0xFF;
    u64 v;
    std::memcpy(&v, pixels + 4 * q, sizeof v);
    v |= pixel_quads[four] << shift;
    std::memcpy(pixels + 4 * q, &v, sizeof v);
  }
  if ((n & 1) && (sprite_ctl[n] & 0x80)) {
    const u8 bit = static_cast<u8>(1u << (n - 1));
    for (s32 k = 0; k < 16; k++) sprite_attach_bits[base + k] |= bit;
    e->has_attached = 1;
  }
  new_sprite_entry_forced = 0;
}

}  // namespace

namespace {

// The first slot of channel n: POS, or DATA while the sprite is shown.
inline void sprite_first_slot_dma(int n, s32 line, bool dma_on, bool reload) {
  sprite_channel &c = sprite_channels[n];
  s32 state = c.dma_state;
  if (line == c.vstart) state = 2;
  if (line == c.vstop) state = 0;
  c.dma_state = state;
  if (!dma_on) return;
  if (state == 0 || reload) {
    sprite_pos[n] = sprite_dma_word(c);
    derive_position(n);
  } else if (state == 2) {
    sprite_data[n] = sprite_dma_word(c);
    set_armed(c, 1);
  }
}

// The second slot: CTL, or DATB while the sprite is shown.
inline void sprite_second_slot_dma(int n, s32 line, bool dma_on, bool reload) {
  if (!dma_on) return;
  sprite_channel &c = sprite_channels[n];
  if (c.dma_state == 0 || reload) {
    sprite_ctl[n] = sprite_dma_word(c);
    derive_position(n);
    c.dma_state = c.vstart == line ? 2 : 1;
    set_armed(c, 0);
  } else if (c.dma_state == 2) {
    sprite_datb[n] = sprite_dma_word(c);
  }
}

}  // namespace

void do_sprite_dma(s32 hpos_now) {
  if (frame_skip_count || line_number < sprite_first_line || last_sprite_hpos >= sprite_slot_end ||
      hpos_now < sprite_first_slot)
    return;
  s32 slot = std::max(last_sprite_hpos, sprite_first_slot);
  if (!(slot & 1)) slot++;
  const s32 end = std::min(hpos_now, sprite_slot_end);
  // Held in locals: the channel stores would otherwise make the compiler read the line
  // number and DMACON again at every slot.
  const s32 line = line_number;
  const bool dma_on = (DMACON & (dma_master | dma_sprite)) == (dma_master | dma_sprite);
  const bool reload = line == sprite_first_line;
  if (slot == sprite_first_slot && end == sprite_slot_end) {
    // The whole run of slots, as at the fetch start of a line.
    for (int n = 0; n < 8; n++) {
      sprite_first_slot_dma(n, line, dma_on, reload);
      sprite_second_slot_dma(n, line, dma_on, reload);
    }
    last_sprite_hpos = hpos_now;
    return;
  }
  // Each channel has two slots, four colour clocks apart: where both lie in the range the
  // channel is done at once.
  while (slot < end) {
    const s32 k = slot - sprite_first_slot;
    const int n = k >> 2;
    if (k & 2) {
      sprite_second_slot_dma(n, line, dma_on, reload);
      slot += 2;
    } else {
      sprite_first_slot_dma(n, line, dma_on, reload);
      if (slot + 2 >= end) break;
      sprite_second_slot_dma(n, line, dma_on, reload);
      slot += 4;
    }
  }
  last_sprite_hpos = hpos_now;
}

void decide_sprites(s32 hpos_now) {
  if (frame_skip_count || hpos_now <= 19 || armed_sprite_count == 0 || 2 * hpos_now == last_sprite_x) return;
  update_window_h(2 * hpos_now - 56);
  decide_line_fetch(static_cast<u32>(hpos_now));

  const s32 reach = 2 * hpos_now;
  const s32 wf = current_decision.window_first;
  const s32 wl = current_decision.window_last;
  int order[8];
  int count = 0;
  for (int n = 0; n < 8; n++) {
    const sprite_channel &c = sprite_channels[n];
    if (!c.armed || c.x < 0 || c.x <= last_sprite_x || c.x > reach) continue;
    if (wf >= 0 && c.x - 55 + 16 < wf) continue;
    if (wl >= 0 && c.x - 55 > wl) continue;
    // Ascending x; a sprite goes before the ones already collected at its x, so on equal
    // positions the higher-numbered sprite comes first.
    int at = count;
    while (at > 0 && sprite_channels[order[at - 1]].x >= c.x) at--;
    for (int i = count; i > at; i--) order[i] = order[i - 1];
    order[at] = n;
    count++;
  }
  for (int i = 0; i < count; i++) place_sprite(order[i]);
  last_sprite_x = reach;
}

void rearm_sprites_for_frame() {
  for (sprite_channel &c : sprite_channels) c.dma_state = 1;
}

void sprite_register_write(u32 hpos_now, u32 reg, u32 value) {
  // The sprite DMA slots the beam has passed run with what stood before the write, armed
  // sprites or not; then the sprites it reached are collected.
  decide_line_fetch(hpos_now);
  decide_sprites(static_cast<s32>(hpos_now));
  value &= 0xFFFF;
  if (reg < 0x140) {
    sprite_channel &c = sprite_channels[((reg - 0x120) >> 2) & 7];
    if (reg & 2)
      c.pointer = (c.pointer & 0xFFFF0000u) | value;
    else
      c.pointer = (c.pointer & 0xFFFFu) | (value << 16);
    return;
  }
  const int n = static_cast<int>(((reg - 0x140) >> 3) & 7);
  sprite_channel &c = sprite_channels[n];
  switch (reg & 6) {
    case 0:
      sprite_pos[n] = static_cast<u16>(value);
      derive_position(n);
      break;
    case 2:
      sprite_ctl[n] = static_cast<u16>(value);
      derive_position(n);
      set_armed(c, 0);
      if (c.vstart == line_number) c.dma_state = 2;
      break;
    case 4:
      sprite_data[n] = static_cast<u16>(value);
      set_armed(c, 1);
      break;
    default: sprite_datb[n] = static_cast<u16>(value); break;
  }
}

void reset_sprites() {
  std::memset(sprite_channels, 0, sizeof sprite_channels);
  std::memset(sprite_pos, 0, sizeof sprite_pos);
  std::memset(sprite_ctl, 0, sizeof sprite_ctl);
  std::memset(sprite_data, 0, sizeof sprite_data);
  std::memset(sprite_datb, 0, sizeof sprite_datb);
  armed_sprite_count = 0;
  last_sprite_hpos = -1;
  last_sprite_x = 0;
}
