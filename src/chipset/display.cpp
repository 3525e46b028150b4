// The display registers and their derived values, the change arrays set up once at program
// start, and the display's part of the machine reset and of the frame end.
#include <algorithm>
#include <cstring>

#include "chipset/chipset.h"
#include "chipset/display.h"
#include "core/memory.h"

namespace {

// Plane fetched in each colour clock of a fetch unit, repeated along the line (0 = BPL1).
constexpr u8 fetch_order_lores[8] = {7, 3, 5, 1, 6, 2, 4, 0};
constexpr u8 fetch_order_hires[8] = {3, 1, 2, 0, 3, 1, 2, 0};

}  // namespace

u16 BPLCON0;
u16 BPLCON1;
u16 BPLCON2;
s32 bitplane_count;
s32 hires;
u32 fetch_unit = 8;
u32 fetch_unit_mask = 7;
u32 fetch_align = 8;
const u8 *fetch_order = fetch_order_lores;
const s32 *dma_cycle_row = dma_cycle_table[0][0];

u32 BPLxPT[8];
s16 BPL1MOD;
s16 BPL2MOD;
u16 DIWSTRT;
u16 DIWSTOP;
u16 DDFSTRT;
u16 DDFSTOP;

s32 fetch_start_hpos = 24;
s32 fetch_stop_hpos;
s32 window_first_line;
s32 window_last_line = 0x100;
s32 window_h_start;
s32 window_h_stop = 200;

s32 first_display_line = 42;
s32 display_nudge;

namespace {

void derive_fetch_parameters() {
  bitplane_count = (BPLCON0 >> 12) & 7;
  hires = (BPLCON0 >> 15) & 1;
  fetch_unit = hires ? 4 : 8;
  fetch_unit_mask = fetch_unit - 1;
  fetch_align = fetch_unit;
  fetch_order = hires ? fetch_order_hires : fetch_order_lores;
  dma_cycle_row = dma_cycle_table[hires][bitplane_count];
  // The copper's slot test follows the new unit at once, not from the next catch-up on.
  fetch_phase = fetch_begin_hpos & static_cast<s32>(fetch_unit_mask);
}

void derive_window_values() {
  fetch_start_hpos = std::max(DDFSTRT & 0xFC, 24);
  fetch_stop_hpos = DDFSTOP & 0xFE;
  window_first_line = DIWSTRT >> 8;
  window_last_line = (DIWSTOP >> 8) + ((DIWSTOP & 0x8000) ? 0 : 0x100);
  const s32 h_start = (DIWSTRT & 0xFF) - 56;
  window_h_start = h_start < 0 ? 0 : h_start;
  window_h_stop = (DIWSTOP & 0xFF) + 200;
}

// A register write that may change what the fetch does: the fetch is run up to the write.
void catch_up(u32 hpos_now) { display_catch_up(hpos_now); }

// The fetch-start decision alone.
void decide(u32 hpos_now) { decide_line_fetch(hpos_now); }

// A window register write: the horizontal window is brought up to the write first, as a
// colour write brings it, so a start or stop the beam has passed stays as it happened.
void window_catch_up(u32 hpos_now) {
  if (!frame_skip_count) update_window_h(2 * static_cast<s32>(hpos_now) - 56);
  decide(hpos_now);
}

}  // namespace

void display_register_write(u32 hpos_now, u32 reg, u32 value) {
  value &= 0xFFFF;
  if (reg >= 0x0E0 && reg <= 0x0FE) {
    catch_up(hpos_now);
    const u32 x = (reg - 0x0E0) >> 2;
    if (reg & 2)
      BPLxPT[x] = (BPLxPT[x] & 0xFFFF0000u) | value;
    else
      BPLxPT[x] = (BPLxPT[x] & 0xFFFFu) | (value << 16);
    return;
  }
  if (reg >= 0x110 && reg <= 0x11E) {
    if (reg != 0x110) return;  // BPL2DAT-BPL8DAT: nothing the display uses
    // The fetch first: a parallel load it made before this position already opened the
    // output there.
    catch_up(hpos_now);
    // BPL1DAT opens the output, with or without DMA.
    if (!frame_skip_count && current_decision.output_start == -1) {
      if (fetch_state == 0) {
        shift_res = hires;
        delay_mask = 15 >> hires;
        pixels_per_clock = 2 << hires;
      }
      open_bitplane_output(static_cast<s32>(hpos_now));
    }
    return;
  }
  switch (reg) {
    case 0x100: {
      const u16 v = static_cast<u16>(value & 0xFF0E);
      if (v == BPLCON0) return;
      catch_up(hpos_now);
      if ((v ^ BPLCON0) & bplcon0_ham) record_colour_change(static_cast<s32>(hpos_now), -1, (v >> 11) & 1);
      BPLCON0 = v;
      derive_fetch_parameters();
      return;
    }
    case 0x102:
      if (value == BPLCON1) return;
      catch_up(hpos_now);
      BPLCON1 = static_cast<u16>(value);
      return;
    case 0x104:
      if (value == BPLCON2) return;
      // The line's record takes BPLCON2 at the end of its fetch: the fetch first.
      catch_up(hpos_now);
      BPLCON2 = static_cast<u16>(value);
      return;
    case 0x108:
    case 0x10A: {
      const s16 mod = static_cast<s16>(value);
      s16 &target = reg == 0x108 ? BPL1MOD : BPL2MOD;
      if (mod == target) return;
      catch_up(hpos_now);
      target = mod;
      return;
    }
    case 0x08E:
    case 0x090: {
      u16 &target = reg == 0x08E ? DIWSTRT : DIWSTOP;
      if (value == target) return;
      window_catch_up(hpos_now);
      target = static_cast<u16>(value);
      derive_window_values();
      return;
    }
    case 0x092:
      if ((value & 0xFC) == (DDFSTRT & 0xFCu)) {
        DDFSTRT = static_cast<u16>(value);
        return;
      }
      decide(hpos_now);
      DDFSTRT = static_cast<u16>(value);
      derive_window_values();
      return;
    case 0x094:
      if ((value & 0xFE) == (DDFSTOP & 0xFEu)) {
        DDFSTOP = static_cast<u16>(value);
        return;
      }
      catch_up(hpos_now);
      DDFSTOP = static_cast<u16>(value);
      derive_window_values();
      if (fetch_state != 0 && stop_state != 3) {
        // The estimate follows the new stop position as the fetch start would have set it.
        compute_fetch_end_estimate();
      }
      return;
    case 0x1FC:
      // FMODE: the fetch stays at 16 bits; the parameters follow the resolution again.
      derive_fetch_parameters();
      return;
    default: return;
  }
}

void allocate_display_buffers() {
  // Allocated once for the whole run; a later set-up keeps them.
  for (int s = 0; s < 2; s++) {
    if (!sprite_entries[s]) {
      const std::size_t size = sizeof(sprite_entry) * sprite_entry_capacity;
      sprite_entries[s] = static_cast<sprite_entry *>(host_alloc(size));
      if (!sprite_entries[s]) emulated_memory_failed(size, "the sprite entries");
      std::memset(static_cast<void *>(sprite_entries[s]), 0, size);
    }
    if (!colour_changes[s]) {
      const std::size_t size = sizeof(colour_change) * colour_change_capacity;
      colour_changes[s] = static_cast<colour_change *>(host_alloc(size));
      if (!colour_changes[s]) emulated_memory_failed(size, "the colour changes");
      std::memset(static_cast<void *>(colour_changes[s]), 0, size);
    }
  }
}

void reset_display_registers() {
  reset_colour_registers();
  reset_sprites();
  BPLCON0 = 0;
  derive_fetch_parameters();
}

void reset_display_frame() {
  for (int s = 0; s < 2; s++) {
    if (!sprite_entries[s]) continue;
    sprite_entries[s][0].first_pixel = s * sprite_pixels_per_set;
    sprite_entries[s][1].first_pixel = s * sprite_pixels_per_set;
  }
  first_display_line = 42;  // PAL
  window_v_state = 0;
  window_h_state = 0;
  current_line_index = 0;
  reset_drawing();
}

void restart_display_frame() {
  window_h_state = 0;
  window_v_state = 0;
  current_line_index = 0;
}
