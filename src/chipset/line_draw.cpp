// Line drawing: one produced line (its record, plane bits, colour changes and sprite entries)
// into 16-bit host pixels in one row of the host screen. The planes are decoded into one
// colour index per pixel, the sprites merged over them by the BPLCON2 priorities, and the
// visible line painted span by span between its colour changes.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "chipset/chipset.h"
#include "chipset/display.h"

u8 line_pixels[line_pixels_size];
drawing_colour_set drawing_colours;
s32 loaded_snapshot = -1;
u16 *row_pointers[row_pointer_count];
u16 *output_row_ptr;
u8 *row_pointer_base;
s32 row_surface_width;
s32 row_surface_height;

s32 playfield_start;
s32 playfield_end;
s32 pixels_offset;
s32 src_pixel;
s32 dual_playfield;
s32 pf2_priority;
u32 sprite_priority_mask;

u8 single_pf_shift[256];
u8 dual_pf1_shift[256];
u8 dual_pf2_shift[256];
u8 dual_pf1_index[256];
u8 dual_pf2_index[256];

namespace {

// Per plane and plane byte, the 8 pixels it holds as bytes of 0 or 1 << plane in memory
// order (the leftmost pixel first), so a plane is added to 8 pixels with one OR.
u64 pixel_spread[data_planes][256];

// The line being drawn.
const line_draw_info *draw_info;
// Native x after the last pixel the row can take (the surface may be narrower than 320).
s32 draw_limit_x = visible_end_x;

// Decoder for n planes: each 32-bit word of the planes gives 32 pixel bytes, pixel k the
// sum over the planes p of bit 31 - k of plane p's word, shifted to bit p. Planes beyond
// the ones that hold data contribute nothing. The four 8-pixel groups are built in
// registers and stored one by one: gathered in a small array and copied out, they would be
// written as 8-byte stores and read back at once as 16-byte loads, which stall.
template <int N>
void decode_planes(u8 *destination, s32 words, s32 line) {
  constexpr int planes = N < data_planes ? N : data_planes;
  words = std::clamp(words, 0, plane_line_words);
  const u32(*data)[plane_line_words] = plane_line_data[std::clamp(line, 0, display_lines - 1)];
  for (s32 w = 0; w < words; w++) {
    u64 a = 0, b = 0, c = 0, d = 0;
#pragma GCC unroll 8
    for (int p = 0; p < planes; p++) {
      const u32 word = data[p][w];
      const u64 *spread = pixel_spread[p];
      a |= spread[word >> 24];
      b |= spread[(word >> 16) & 0xFF];
      c |= spread[(word >> 8) & 0xFF];
      d |= spread[word & 0xFF];
    }
    u8 *out = destination + 32 * w;
    std::memcpy(out, &a, sizeof a);
    std::memcpy(out + 8, &b, sizeof b);
    std::memcpy(out + 16, &c, sizeof c);
    std::memcpy(out + 24, &d, sizeof d);
  }
}

void decode_no_planes(u8 *destination, s32 words, s32) {
  words = std::clamp(words, 0, plane_line_words);
  std::memset(destination, 0, static_cast<std::size_t>(32 * words));
}

void decode_nothing(u8 *, s32, s32) {}

// Sprite mergers by resolution, playfield mode and whether attached pairs count.
template <int Res, bool Dual, bool Attached>
void merge_sprites(const sprite_entry &e) {
  const s32 limit = 2 * sprite_pixels_per_set;
  // The entry's pixels end where the sprite pixel store does.
  const s32 first = e.first_pixel;
  if (first < 0) return;
  const s32 end = std::min<s32>(e.max, e.pos + (limit - first));
  for (s32 x = e.pos, pix = first; x < end; x++, pix++) {
    u32 s = sprite_pixels[pix];
    if (!s) continue;
    const s32 idx = pixels_offset + (x - 55) * (1 << Res);
    if (idx < 0 || idx + (1 << Res) > line_pixels_size) continue;
    const u8 under = line_pixels[idx];
    const u32 sh = Dual ? (pf2_priority ? dual_pf2_shift[under] : dual_pf1_shift[under]) : single_pf_shift[under];
    s &= ~((sprite_priority_mask >> sh) >> sh);
    if (!s) continue;
    // Twice the number of the lowest pair of sprites with a pixel here.
    const u32 o = (static_cast<u32>(std::countr_zero(s)) >> 2) << 1;
    const u32 v = s >> (2 * o);
    const u32 lo = v & 3;
    const u32 hi = ((v & (lo - 1)) >> 2) & 3;
    u32 colour = 16 + 2 * o + (lo | hi);
    if (Attached && ((sprite_attach_bits[pix] >> o) & 1)) colour = 16 + (v & 15);
    if (Dual) colour += 128;
    line_pixels[idx] = static_cast<u8>(colour);
    if (Res) line_pixels[idx + 1] = static_cast<u8>(colour);
  }
}

// [res][dual][attached]
const sprite_merger sprite_mergers[2][2][2] = {
    {{merge_sprites<0, false, false>, merge_sprites<0, false, true>},
     {merge_sprites<0, true, false>, merge_sprites<0, true, true>}},
    {{merge_sprites<1, false, false>, merge_sprites<1, false, true>},
     {merge_sprites<1, true, false>, merge_sprites<1, true, true>}},
};

pixel_worker line_writer = write_pixels_lores;

void load_snapshot(s32 index) {
  if (index == loaded_snapshot || index < 0 || index >= colour_snapshot_capacity) return;
  const colour_snapshot &snap = colour_snapshots[change_set][index];
  std::memcpy(drawing_colours.regs, snap.colour_regs, sizeof drawing_colours.regs);
  // Only the first 32 host colours are ever filled, in a snapshot and in the drawing colours
  // alike; the rest stay 0 for good.
  std::memcpy(drawing_colours.host_colours, snap.host_colours, 32 * sizeof drawing_colours.host_colours[0]);
  loaded_snapshot = index;
}

// The playfield worker for [first, end) at step pixels of line_pixels per host pixel.
template <int Step>
void write_pixels(s32 first, s32 end) {
  const s32 count = end - first;
  if (count <= 0) return;
  const s32 shown = std::min(end, draw_limit_x) - first;
  if (src_pixel < 0 || src_pixel + count * Step > line_pixels_size) {
    // Cannot happen for a record the fetch made; kept inside the buffer all the same.
    src_pixel += count * Step;
    return;
  }
  u16 *out = output_row_ptr + (first - visible_first_x);
  const u8 *src = line_pixels + src_pixel;
  const u32 *colours = drawing_colours.host_colours;
  if (dual_playfield) {
    const u8 *index = pf2_priority ? dual_pf2_index : dual_pf1_index;
    for (s32 i = 0; i < shown; i++) out[i] = static_cast<u16>(colours[index[src[i * Step]]]);
  } else {
    // Four host pixels per 64-bit store, then two per 32-bit store (the row may be only
    // 2-byte aligned: memcpy).
    s32 i = 0;
    for (; i + 4 <= shown; i += 4) {
      const u64 a = colours[src[i * Step]] & 0xFFFFu;
      const u64 b = colours[src[(i + 1) * Step]] & 0xFFFFu;
      const u64 c = colours[src[(i + 2) * Step]] & 0xFFFFu;
      const u64 e = colours[src[(i + 3) * Step]] & 0xFFFFu;
      const u64 quad = std::endian::native == std::endian::little ? a | (b << 16) | (c << 32) | (e << 48)
                                                                   : (a << 48) | (b << 32) | (c << 16) | e;
      std::memcpy(out + i, &quad, sizeof quad);
    }
    for (; i + 2 <= shown; i += 2) {
      const u32 first = colours[src[i * Step]] & 0xFFFFu;
      const u32 second = colours[src[(i + 1) * Step]] & 0xFFFFu;
      const u32 pair = std::endian::native == std::endian::little ? first | (second << 16) : (first << 16) | second;
      std::memcpy(out + i, &pair, sizeof pair);
    }
    for (; i < shown; i++) out[i] = static_cast<u16>(colours[src[i * Step]]);
  }
  src_pixel += count * Step;
}

}  // namespace

const plane_decoder plane_decoders[16] = {
    decode_no_planes, decode_planes<1>, decode_planes<2>, decode_planes<3>, decode_planes<4>, decode_planes<5>,
    decode_planes<6>, decode_planes<7>, decode_planes<8>, decode_nothing,   decode_nothing,   decode_nothing,
    decode_nothing,   decode_nothing,   decode_nothing,   decode_nothing,
};

void write_pixels_lores(s32 first, s32 end) { write_pixels<1>(first, end); }
void write_pixels_hires(s32 first, s32 end) { write_pixels<2>(first, end); }

void fill_border(s32 first, s32 end) {
  end = std::min(end, draw_limit_x);
  if (end <= first) return;
  const u16 pixel = static_cast<u16>(drawing_colours.host_colours[0]);
  u16 *out = output_row_ptr + (first - visible_first_x);
  for (s32 i = 0; i < end - first; i++) out[i] = pixel;
}

void apply_colour_changes(pixel_worker border, pixel_worker playfield) {
  s32 lastpos = visible_first_x;
  const s32 line_end_x = 2 * line_length - 62;
  const s32 first = std::clamp(draw_info->first_colour_change, 0, colour_change_capacity);
  const s32 last = std::clamp(draw_info->last_colour_change, first, colour_change_capacity);
  const colour_change *changes = colour_changes[change_set];
  for (s32 i = first; i <= last; i++) {
    const bool at_end = i == last;
    s32 nextpos = at_end ? line_end_x : 2 * static_cast<s32>(changes[i].hpos) - 64;
    nextpos = std::min(nextpos, visible_end_x);
    if (lastpos < nextpos) {
      s32 a = lastpos;
      if (a < playfield_start) {
        const s32 b = std::min(nextpos, playfield_start);
        border(a, b);
        a = b;
      }
      if (a < nextpos && a < playfield_end) {
        const s32 b = std::min(nextpos, playfield_end);
        playfield(a, b);
        a = b;
      }
      if (a < nextpos) border(a, nextpos);
      lastpos = nextpos;
    }
    if (!at_end && changes[i].register_number != 0xFFFFFFFFu) {
      const u32 reg = changes[i].register_number & 31;
      const u32 value = changes[i].value & 0xFFF;
      drawing_colours.regs[reg] = static_cast<u16>(value);
      drawing_colours.host_colours[reg] = colour_table[value];
    }
    if (lastpos >= visible_end_x) break;
  }
}

void draw_line(s32 line, s32 row) {
  if (line < 0 || line >= display_lines || row < 0 || row >= row_pointer_count || !row_pointers[row]) return;
  output_row_ptr = row_pointers[row];
  draw_limit_x = visible_first_x + std::min<s32>(visible_end_x - visible_first_x, row_surface_width);
  line_states[line] = line_state_unchanged;
  const line_decision &d = line_decisions[line];
  const line_draw_info &info = line_draw_infos[change_set][line];
  draw_info = &info;

  if (d.output_start == -1) {
    load_snapshot(d.colour_snapshot);
    if (info.last_colour_change == info.first_colour_change) {
      // The whole row, never past the surface's width.
      const s32 n = std::min(border_fill_pixels, row_surface_width);
      const u16 pixel = static_cast<u16>(drawing_colours.host_colours[0]);
      for (s32 i = 0; i < n; i++) output_row_ptr[i] = pixel;
    } else {
      playfield_start = playfield_end = visible_end_x;
      apply_colour_changes(fill_border, fill_border);
    }
    return;
  }

  const s32 res = d.plane_res ? 1 : 0;
  const s32 planes = d.plane_count;
  const u32 pf1p = d.bplcon2 & 7;
  const u32 pf2p = (d.bplcon2 >> 3) & 7;
  sprite_priority_mask = ((0xFFFFu << 16) << (4 * pf2p)) | ((0xFFFFu << (4 * pf1p)) & 0xFFFFu);
  pf2_priority = (d.bplcon2 & bplcon2_pf2_priority) ? 1 : 0;
  dual_playfield = (d.bplcon0 & bplcon0_dual_playfield) ? 1 : 0;

  const s32 ddf_left = 2 * d.output_start - 55;
  const s32 ddf_right = 2 * d.output_end - 55;
  const bool sprites = info.sprite_entry_count > 0;
  s32 first = d.window_first;
  s32 last = d.window_last;
  if (!sprites) {
    first = std::max(first, ddf_left);
    last = std::min(last, ddf_right);
  }
  last = std::max(first, last);
  playfield_start = std::clamp(first, visible_first_x, visible_end_x);
  playfield_end = std::clamp(last, visible_first_x, visible_end_x);
  line_writer = res ? write_pixels_hires : write_pixels_lores;
  const s32 scale = 1 << res;
  pixels_offset = line_pixels_origin - ddf_left * scale;
  src_pixel = line_pixels_origin + (playfield_start - ddf_left) * scale;

  if (sprites) {
    // The window beyond the bitplane output shows colour 0 under the sprites.
    if (d.window_first < ddf_left) {
      const s32 n = std::min((ddf_left - d.window_first) * scale, line_pixels_origin);
      std::memset(line_pixels + line_pixels_origin - n, 0, static_cast<std::size_t>(n));
    }
    if (ddf_right < last) {
      const s32 from = std::clamp(line_pixels_origin + (ddf_right - ddf_left) * scale, 0, line_pixels_size);
      const s32 n = std::min((last - ddf_right) * scale, line_pixels_size - from);
      if (n > 0) std::memset(line_pixels + from, 0, static_cast<std::size_t>(n));
    }
  }

  plane_decoders[planes & 15](line_pixels + line_pixels_origin, d.output_longs, line);
  load_snapshot(d.colour_snapshot);

  if (sprites) {
    const sprite_entry *entries = sprite_entries[change_set];
    const s32 from = std::clamp(info.first_sprite_entry, 0, sprite_entry_capacity);
    const s32 to = std::clamp(from + info.sprite_entry_count, from, sprite_entry_capacity);
    for (s32 i = from; i < to; i++) sprite_mergers[res][dual_playfield][entries[i].has_attached ? 1 : 0](entries[i]);
  }

  apply_colour_changes(fill_border, line_writer);
}

void init_drawing_tables() {
  for (u32 i = 0; i < 256; i++) {
    const u32 a = (i & 1) | ((i >> 1) & 2) | ((i >> 2) & 4) | ((i >> 3) & 8);          // bits 0, 2, 4, 6
    const u32 c = ((i >> 1) & 1) | ((i >> 2) & 2) | ((i >> 3) & 4) | ((i >> 4) & 8);   // bits 1, 3, 5, 7
    single_pf_shift[i] = i != 0 ? 8 : 16;
    dual_pf1_shift[i] = a != 0 ? 0 : c != 0 ? 8 : 16;
    dual_pf2_shift[i] = c != 0 ? 8 : a != 0 ? 0 : 16;
    if (i < 128) {
      dual_pf1_index[i] = static_cast<u8>(a != 0 ? a : c != 0 ? c + 8 : 0);
      dual_pf2_index[i] = static_cast<u8>(c != 0 ? c + 8 : a);
    } else {
      dual_pf1_index[i] = static_cast<u8>(i & 0x7F);
      dual_pf2_index[i] = static_cast<u8>(i & 0x7F);
    }

    for (int p = 0; p < data_planes; p++) {
      u8 bytes[8];
      for (int j = 0; j < 8; j++) bytes[j] = static_cast<u8>(((i >> (7 - j)) & 1) << p);
      std::memcpy(&pixel_spread[p][i], bytes, sizeof bytes);
    }
  }
  // The row maps are built anew by the next drawing reset.
  std::free(line_to_row);
  line_to_row = nullptr;
  row_pointer_base = nullptr;
}

void request_full_redraw() { full_redraw_count = 2; }

void nudge_display_start(int direction) {
  display_nudge += direction > 0 ? 1 : -1;
  display_nudge = std::clamp(display_nudge, -first_display_line, display_lines - first_display_line - host_row_count);
}
