// Bitplane fetch, colour changes and line records.
//
// The fetch runs lazily: register writes, the copper and the line end call in with the
// colour clock reached, and the fetch engine catches up to it cycle by cycle in the order of
// the hardware's fetch units, or whole units at a time where nothing can happen inside them.
// Fetched words go through one shift register per plane with the playfield's scroll delay;
// the output bits are stored per line and compared with what the same line held in the
// previous frame as they are written.
#include <algorithm>
#include <bit>
#include <cstring>

#include "chipset/chipset.h"
#include "chipset/display.h"
#include "core/memory.h"

// The plane words of a run are shifted four pairs at a time with SSE2 where the compiler
// targets it; a build with VORNALI_NO_SIMD uses the plain loop every host has.
#if defined(__SSE2__) && !defined(VORNALI_NO_SIMD)
#define VORNALI_SSE2_FETCH 1
#include <emmintrin.h>
#else
#define VORNALI_SSE2_FETCH 0
#endif

line_decision current_decision;
line_decision line_decisions[display_line_records];
s32 current_line_index;
u32 line_changed;
u32 plane_line_data[display_lines][data_planes][plane_line_words];
u8 line_states[line_state_count];

s32 change_set;
line_draw_info line_draw_infos[2][display_line_records];
colour_change *colour_changes[2];
colour_snapshot colour_snapshots[2][colour_snapshot_capacity];
sprite_entry *sprite_entries[2];
u16 sprite_pixels[2 * sprite_pixels_per_set];
u8 sprite_attach_bits[2 * sprite_pixels_per_set];
s32 sprite_pixels_reached[2] = {0, sprite_pixels_per_set};

s32 next_sprite_entry;
s32 next_colour_change;
s32 next_colour_snapshot;
s32 remembered_snapshot = -1;
s32 snapshot_match_src = -1;
s32 snapshot_match_dest = -1;
s32 snapshot_match_result;
s32 new_sprite_entry_forced = 1;
s32 prev_sprite_entry_end;

s32 fetch_state;
s32 stop_state;
s32 fetch_cycle;
s32 last_fetch_hpos = -1;
s32 last_decide_hpos = -1;
u16 fetched[data_planes];
u32 shifter[data_planes];
u32 out_word[data_planes];
s32 out_bits;
s32 out_index;
s32 shift_bits;
s32 shift_res;
s32 pixels_per_clock = 2;
s32 delay_mask = 15;
s32 plane_delay[2];
s32 shown_planes;
s32 delay_offset;
s32 fetch_end_estimate;
s32 fetch_phase;
s32 fetch_begin_hpos;
s32 window_v_state;
s32 window_h_state;
s32 last_window_x = -1;

namespace {

constexpr s32 fetch_stop_limit = 212;   // no fetch unit starts after this colour clock
constexpr s32 sprite_dma_end = 52;      // sprite DMA slots end before this colour clock
constexpr s32 first_colour_hpos = 24;   // colour writes before this are not recorded

// Whether the previous change set has been filled since the last drawing reset.
bool previous_set_filled;

inline s32 line_slot() { return std::clamp(current_line_index, 0, display_lines - 1); }

inline s32 plane_limit(s32 res) { return res ? 4 : 6; }
inline s32 planes_to_show() { return bitplane_count > plane_limit(hires) ? 0 : bitplane_count; }

// The scroll delay of playfield 1 (planes 0, 2, 4) or 2 (planes 1, 3, 5), bits 10-11 or
// 14-15 of BPLCON1 standing above the low four.
inline s32 playfield_delay(int pf) {
  const u32 v = BPLCON1;
  return pf == 0 ? static_cast<s32>((v & 0xF) | ((v >> 6) & 0x30)) : static_cast<s32>(((v >> 4) & 0xF) | ((v >> 10) & 0x30));
}

inline void compute_plane_delays() {
  for (int pf = 0; pf < 2; pf++) plane_delay[pf] = ((playfield_delay(pf) + delay_offset) & delay_mask) << shift_res;
}

}  // namespace

// The output's first parallel load (or a BPL1DAT write) at pos: the delay offset follows
// the place in the fetch unit.
void open_bitplane_output(s32 pos) {
  current_decision.output_start = pos;
  const s32 d = ((pos - static_cast<s32>(fetch_align) - 24) & static_cast<s32>(fetch_unit_mask)) << 1;
  delay_offset = (d & 8) ? 8 : (d & 16) ? 16 : (d & 32) ? 32 : 0;
  compute_plane_delays();
}

namespace {

// Planes counted anew in the middle of a line: their words before the output position hold
// an earlier frame's data and are cleared.
void grow_plane_count() {
  if (current_decision.plane_count >= shown_planes) return;
  const s32 words = std::min(out_index, plane_line_words);
  u32(*planes)[plane_line_words] = plane_line_data[line_slot()];
  for (s32 p = current_decision.plane_count; p < shown_planes; p++) {
    for (s32 w = 0; w < words; w++) {
      if (planes[p][w]) {
        planes[p][w] = 0;
        line_changed = 1;
      }
    }
  }
  current_decision.plane_count = static_cast<u8>(shown_planes);
}

// n pixels from the shifters into the output words, split at the 32-bit boundary. Every
// plane sees the same steps, so each is run through them on its own, in registers.
void transfer_pixels(s32 n) {
  if (n <= 0) return;
  // Everything the loops need is read once: the stores into the line data could otherwise
  // alias it.
  const s32 count = std::min<s32>(current_decision.plane_count, data_planes);
  u32(*planes)[plane_line_words] = plane_line_data[line_slot()];
  const s32 start_bits = out_bits;
  const s32 start_index = out_index;
  const s32 delays[2] = {plane_delay[0], plane_delay[1]};
  const bool whole_steps = ((start_bits | n) & 15) == 0;
  u32 diff = 0;
  for (s32 p = 0; p < count; p++) {
    const s32 d = delays[p & 1];
    u32 s = shifter[p];
    u32 o = out_word[p];
    u32 *const words = planes[p];
    s32 bits = start_bits;
    s32 idx = start_index;
    if (whole_steps) {
      // Whole 16-pixel steps (the drain at the line end).
      for (s32 left = n; left > 0; left -= 16) {
        o = (o << 16) | ((s >> d) & 0xFFFFu);
        s <<= 16;
        bits ^= 16;
        if (bits == 0 && idx < plane_line_words) {
          diff |= words[idx] ^ o;
          words[idx++] = o;
        }
      }
    } else {
      for (s32 left = n; left > 0;) {
        const s32 k = std::min({left, 16, 32 - bits});
        o = (o << k) | ((s >> (d + 16 - k)) & (0xFFFFu >> (16 - k)));
        s <<= k;
        bits += k;
        left -= k;
        if (bits >= 32) {
          // A completed word is compared with the stored one; past the widest fetch it is
          // dropped.
          bits = 0;
          if (idx < plane_line_words) {
            diff |= words[idx] ^ o;
            words[idx++] = o;
          }
        }
      }
    }
    shifter[p] = s;
    out_word[p] = o;
  }
  if (diff) line_changed = 1;
  // The output position moves as the steps above moved it.
  s32 bits = start_bits;
  s32 idx = start_index;
  for (s32 left = n; left > 0;) {
    const s32 k = std::min({left, 16, 32 - bits});
    bits += k;
    left -= k;
    if (bits >= 32) {
      bits = 0;
      if (idx < plane_line_words) idx++;
    }
  }
  out_bits = bits;
  out_index = idx;
}

// The line end's drain: the shifters put out their last pixels and zeros after them until
// two more words are complete (16 pixels when at most 16 wait in the output word, up to the
// word boundary, and 32 beyond, as three transfers would put them). The shifter holds 32
// bits, so the two words are the bits waiting in the output word followed by the 32 bits
// from the top of the delayed shifter window, and zeros; the shifters are empty after.
// Answers the pixels put out.
s32 drain_shifters() {
  const s32 bits = out_bits;
  const s32 first = bits <= 16 ? 16 : 0;
  const s32 after_first = (bits + first) & 31;
  const s32 pushed = first + (after_first ? 32 - after_first : 0) + 32;
  const s32 count = std::min<s32>(current_decision.plane_count, data_planes);
  u32(*const planes)[plane_line_words] = plane_line_data[line_slot()];
  const s32 delays[2] = {plane_delay[0], plane_delay[1]};
  s32 idx = out_index;
  const bool first_kept = idx < plane_line_words;
  const bool second_kept = idx + (first_kept ? 1 : 0) < plane_line_words;
  u32 diff = 0;
  for (s32 p = 0; p < count; p++) {
    const u32 window = static_cast<u32>((static_cast<u64>(shifter[p]) << 16) >> delays[p & 1]);
    const u64 both = (bits ? static_cast<u64>(out_word[p]) << (64 - bits) : 0) | (static_cast<u64>(window) << (32 - bits));
    const u32 high = static_cast<u32>(both >> 32);
    const u32 low = static_cast<u32>(both);
    u32 *const words = planes[p];
    if (first_kept) {
      diff |= words[idx] ^ high;
      words[idx] = high;
    }
    if (second_kept) {
      const s32 at = idx + (first_kept ? 1 : 0);
      diff |= words[at] ^ low;
      words[at] = low;
    }
    shifter[p] = 0;
    out_word[p] = low;
  }
  if (first_kept) idx++;
  if (second_kept) idx++;
  out_bits = 0;
  out_index = idx;
  if (diff) line_changed = 1;
  return pushed;
}

inline s32 effective_stop() {
  return std::min(fetch_stop_hpos, fetch_stop_limit);
}

}  // namespace

void compute_fetch_end_estimate() {
  s32 stop = effective_stop();
  if (fetch_stop_hpos < fetch_start_hpos) stop = fetch_stop_limit;
  if (stop_state == 0)
    fetch_end_estimate = ((stop - fetch_start_hpos + 7) & ~7) + fetch_start_hpos + 8;
  else if (stop_state == 2)
    fetch_end_estimate = fetch_start_hpos;
  else
    fetch_end_estimate = fetch_start_hpos + 8;
}

namespace {

// The stop logic of the units from pos: how many can be done whole (at most max_units), and
// the stop state after them.
s32 whole_units_ahead(s32 pos, s32 until, s32 stop, s32 max_units, s32 *state_after) {
  const s32 unit = static_cast<s32>(fetch_unit);
  const int unit_shift = std::countr_zero(fetch_unit);  // units of 4 or 8 clocks: no division
  s32 units = 0;
  s32 state = stop_state;
  s32 q = pos;
  s32 c = fetch_cycle;
  if (state == 0) {
    // While no unit holds the stop position nothing changes: those units are skipped at once.
    s32 n = std::min(max_units, std::max(0, until - pos) >> unit_shift);
    if (stop >= pos) n = std::min(n, (stop - pos) >> unit_shift);
    units = n;
    q += n * unit;
    c += n * unit;
  }
  for (; q + unit <= until && units < max_units; q += unit, c += unit) {
    s32 st = state;
    if (st == 0 && q == stop) st = 1;
    if ((c & 7) == 0) {
      if (st == 2) break;  // this unit start ends the fetch: left to the cycle steps
      if (st != 0) st++;
    }
    if (st == 0 && stop > q && stop < q + unit) st = 1;
    state = st;
    units++;
  }
  *state_after = state;
  return units;
}

// The first unit of the line: its words are only fetched; nothing is loaded or shown.
s32 fetch_first_unit(s32 pos, s32 until, s32 stop) {
  s32 state;
  if (whole_units_ahead(pos, until, stop, 1, &state) != 1) return pos;
  for (s32 p = 0; p < shown_planes; p++) {
    fetched[p] = chip_ram_word(BPLxPT[p]);
    BPLxPT[p] += 2;
  }
  stop_state = state;
  fetch_state = shown_planes > 0 ? 2 : 1;
  fetch_cycle += static_cast<s32>(fetch_unit);
  return pos + static_cast<s32>(fetch_unit);
}

// One plane's run through whole units: its shifter, output word, fetched word and pointer,
// where its output stands in the line's words, and the units done so far. Each unit is the
// parallel load, 16 pixels out and the next word in.
struct plane_run {
  u32 s;    // shifter
  u32 o;    // output word being filled
  u16 f;    // the word fetched last
  u32 ptr;  // the plane's pointer
  s32 bits;  // bits in o
  s32 idx;   // the line word o goes to
  s32 d;     // the playfield's delay
  u32 *words;
  s32 i;     // units done
  bool load_first;  // the first unit starts with a parallel load
  u32 diff;  // bits that differ from the line's stored words

  // One unit's 16 pixels.
  u32 unit() {
    if (i > 0 || load_first) s |= f;
    const u32 v = (s >> d) & 0xFFFFu;
    s <<= 16;
    f = chip_ram_word(ptr);
    ptr += 2;
    i++;
    return v;
  }
  void store_word() {
    diff |= words[idx] ^ o;
    words[idx++] = o;
  }
};

// The output stands on a 16-pixel boundary and the line's words take all the units: whole
// output words, two units each.
void run_plane_aligned(plane_run &r, s32 units) {
  if (r.bits == 16) {
    r.o = (r.o << 16) | r.unit();
    r.store_word();
    r.bits = 0;
  }
  // A first unit without a parallel load leaves the fetched word unused: with it taken as
  // zero, every unit below starts with the load.
  if (r.i == 0 && !r.load_first) r.f = 0;
  // Each unit ORs the fetched word into the shifter's low half, puts out the window's top
  // 16 bits and shifts by 16, so two units are one 48-bit window (the shifter with the
  // fetched word, and the next word) shifted by the delay.
  const s32 pairs = (units - r.i) / 2;
  const u32 at = r.ptr & chip_ram_mask;
  if (pairs > 0 && !(r.ptr & 1) && at + 4u * static_cast<u32>(pairs) - 1u <= chip_ram_mask) {
    // The words of all the pairs lie in one stretch of chip RAM that does not wrap.
    const u16 *src = &chip_ram_word(at);
    u32 *dst = r.words + r.idx;
    u32 cur = r.s | r.f;
    u32 diff = 0;
    s32 j = 0;
#if VORNALI_SSE2_FETCH
    // Four pairs at a time. Each pair's window is the 64 bits of the word pair before it
    // (cur for the first) over its own two words, shifted right by 16 plus the delay. The
    // words are in host order, so swapping the halves of each 32-bit lane gives the pairs
    // as numbers; the same moved up one lane, with cur below, gives the windows' high halves.
    const __m128i count = _mm_cvtsi32_si128(16 + r.d);
    __m128i changed = _mm_setzero_si128();
    for (; j + 4 <= pairs; j += 4) {
      const __m128i both = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 2 * j));
      const __m128i next = _mm_shufflehi_epi16(_mm_shufflelo_epi16(both, 0xB1), 0xB1);
      const __m128i before = _mm_or_si128(_mm_slli_si128(next, 4), _mm_cvtsi32_si128(static_cast<int>(cur)));
      const __m128i first = _mm_srl_epi64(_mm_unpacklo_epi32(next, before), count);
      const __m128i second = _mm_srl_epi64(_mm_unpackhi_epi32(next, before), count);
      const __m128i out = _mm_castps_si128(
          _mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second), _MM_SHUFFLE(2, 0, 2, 0)));
      __m128i *const to = reinterpret_cast<__m128i *>(dst + j);
      changed = _mm_or_si128(changed, _mm_xor_si128(_mm_loadu_si128(to), out));
      _mm_storeu_si128(to, out);
      cur = static_cast<u32>(_mm_cvtsi128_si32(_mm_srli_si128(next, 12)));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(changed, _mm_setzero_si128())) != 0xFFFF) diff = 1;
#endif
    for (; j < pairs; j++) {
      const u32 w0 = src[2 * j];
      const u32 w1 = src[2 * j + 1];
      const u32 out = static_cast<u32>(((static_cast<u64>(cur) << 16) | w0) >> r.d);
      cur = (w0 << 16) | w1;
      diff |= dst[j] ^ out;
      dst[j] = out;
    }
    r.o = dst[pairs - 1];  // the output word is the last one stored
    r.diff |= diff;
    r.s = cur & 0xFFFF0000u;
    r.f = static_cast<u16>(cur);
    r.ptr += 4u * static_cast<u32>(pairs);
    r.i += 2 * pairs;
    r.idx += pairs;
  }
  // Pairs whose words wrap at the end of chip RAM.
  while (r.i + 2 <= units) {
    const u32 w0 = chip_ram_word(r.ptr);
    const u64 window = (static_cast<u64>(r.s | r.f) << 16) | w0;
    r.o = static_cast<u32>(window >> r.d);
    r.s = w0 << 16;
    r.f = chip_ram_word(r.ptr + 2);
    r.ptr += 4;
    r.i += 2;
    r.store_word();
  }
  if (r.i < units) {
    r.o = (r.o << 16) | r.unit();
    r.bits = 16;
  }
}

// The output anywhere in its word: each unit's 16 pixels split at the 32-bit boundary;
// words past the line's end are dropped.
void run_plane_unaligned(plane_run &r, s32 units) {
  while (r.i < units) {
    if (r.i > 0 || r.load_first) r.s |= r.f;
    if (r.bits + 16 < 32) {
      r.o = (r.o << 16) | ((r.s >> r.d) & 0xFFFFu);
      r.s <<= 16;
      r.bits += 16;
    } else {
      const s32 k = 32 - r.bits;  // 1 to 16
      r.o = (r.o << k) | ((r.s >> (r.d + 16 - k)) & (0xFFFFu >> (16 - k)));
      r.s <<= k;
      if (r.idx < plane_line_words) r.store_word();
      const s32 rest = 16 - k;
      r.bits = rest;
      if (rest) {
        r.o = (r.o << rest) | ((r.s >> (r.d + 16 - rest)) & (0xFFFFu >> (16 - rest)));
        r.s <<= rest;
      }
    }
    r.f = chip_ram_word(r.ptr);
    r.ptr += 2;
    r.i++;
  }
}

// Whole fetch units from pos while nothing inside them needs a cycle of its own. Answers the
// position reached (pos itself when not one unit could be done).
s32 fetch_whole_units(s32 pos, s32 until, s32 stop) {
  const s32 unit = static_cast<s32>(fetch_unit);
  if (stop_state == 3 || shift_bits != 0 || (fetch_cycle & static_cast<s32>(fetch_unit_mask)) != 0 ||
      shown_planes != current_decision.plane_count)
    return pos;
  // A unit that starts the last stage of the stop ends the fetch: left to the cycle steps.
  if (stop_state == 2 && (fetch_cycle & 7) == 0) return pos;
  // The line's first unit only fetches its words. With planes shown, the units after it run
  // here too: the output opens at the second unit, which starts with the parallel load.
  const bool fetch_only_first = current_decision.output_start == -1 && fetch_state != 2;
  if (fetch_only_first && shown_planes == 0) return fetch_first_unit(pos, until, stop);

  // How many units, with the stop logic of each unit's cycles worked out ahead.
  s32 state;
  const s32 all_units = whole_units_ahead(pos, until, stop, plane_line_words * 2 + (fetch_only_first ? 1 : 0), &state);
  if (all_units == 0) return pos;
  const s32 skipped = fetch_only_first ? 1 : 0;
  const s32 units = all_units - skipped;
  if (units == 0) return fetch_first_unit(pos, until, stop);
  pos += skipped * unit;

  const bool load_first = fetch_only_first || fetch_state == 2;
  if (current_decision.output_start == -1) open_bitplane_output(pos);

  const s32 planes = shown_planes;
  u32(*store)[plane_line_words] = plane_line_data[line_slot()];
  u32 diff = 0;
  s32 end_bits = out_bits;
  s32 end_index = out_index;
  const bool aligned = (out_bits & 15) == 0 && out_index + (out_bits + 16 * units) / 32 <= plane_line_words;
  for (s32 p = 0; p < planes; p++) {
    plane_run r{shifter[p], out_word[p], fetched[p], BPLxPT[p], out_bits, out_index, plane_delay[p & 1],
                store[p], 0, load_first, 0};
    if (fetch_only_first) {
      r.f = chip_ram_word(r.ptr);
      r.ptr += 2;
    }
    if (aligned)
      run_plane_aligned(r, units);
    else
      run_plane_unaligned(r, units);
    shifter[p] = r.s;
    out_word[p] = r.o;
    fetched[p] = r.f;
    BPLxPT[p] = r.ptr;
    diff |= r.diff;
    end_bits = r.bits;
    end_index = r.idx;
  }
  if (planes == 0) {
    // No plane holds data: only the output position moves.
    for (s32 i = 0; i < units; i++) {
      end_bits += 16;
      if (end_bits >= 32) {
        end_bits -= 32;
        if (end_index < plane_line_words) end_index++;
      }
    }
  }
  // Planes beyond the shown ones keep being loaded with their last word.
  if (units > 1 || load_first)
    for (s32 p = planes; p < data_planes; p++) shifter[p] |= fetched[p];
  if (diff) line_changed = 1;
  out_bits = end_bits;
  out_index = end_index;
  stop_state = state;
  fetch_state = planes > 0 ? 2 : 1;
  fetch_cycle += all_units * unit;
  return pos + units * unit;
}

// Taking the line's colour snapshot, shared with the lines before it while no colour
// changed, and comparing it with the previous frame's.
void take_snapshot() {
  colour_snapshot *set = colour_snapshots[change_set];
  if (remembered_snapshot == -1) {
    s32 slot = next_colour_snapshot;
    if (slot >= colour_snapshot_capacity) {
      // One snapshot per line cannot fill the set; should it ever, the last slot is reused.
      slot = colour_snapshot_capacity - 1;
      request_full_redraw();
    } else {
      next_colour_snapshot++;
    }
    std::memcpy(set[slot].colour_regs, colour_regs, sizeof colour_regs);
    std::memcpy(set[slot].host_colours, colour_host, sizeof colour_host);
    remembered_snapshot = slot;
  }
  current_decision.colour_snapshot = remembered_snapshot;

  const s32 old = line_decisions[line_slot()].colour_snapshot;
  if (snapshot_match_src == -1 || remembered_snapshot != snapshot_match_dest || snapshot_match_src != old) {
    if (old < 0 || old >= colour_snapshot_capacity) {
      line_changed = 1;
      snapshot_match_dest = -1;
    } else {
      const colour_snapshot &prev = colour_snapshots[change_set ^ 1][old];
      snapshot_match_result =
          std::memcmp(prev.colour_regs, set[remembered_snapshot].colour_regs, sizeof prev.colour_regs) != 0;
      if (snapshot_match_result) line_changed = 1;
      snapshot_match_dest = remembered_snapshot;
    }
    snapshot_match_src = old;
  } else if (snapshot_match_result) {
    line_changed = 1;
  }
}

// The line's colour changes and sprites against the same line of the previous frame.
bool same_changes_and_sprites(const line_draw_info &cur, const line_draw_info &prev, bool bitplane_line) {
  if (cur.colour_change_count != prev.colour_change_count) return false;
  if (cur.colour_change_count) {
    const s32 n = cur.colour_change_count;
    if (prev.first_colour_change < 0 || prev.first_colour_change + n > colour_change_capacity) return false;
    const colour_change *a = colour_changes[change_set] + cur.first_colour_change;
    const colour_change *b = colour_changes[change_set ^ 1] + prev.first_colour_change;
    for (s32 i = 0; i < n; i++)
      if (a[i].hpos != b[i].hpos || a[i].register_number != b[i].register_number || a[i].value != b[i].value)
        return false;
  }
  if (!bitplane_line) return true;
  if (cur.sprite_entry_count != prev.sprite_entry_count) return false;
  const s32 n = cur.sprite_entry_count;
  if (n == 0) return true;
  if (prev.first_sprite_entry < 0 || prev.first_sprite_entry + n >= sprite_entry_capacity) return false;
  const sprite_entry *a = sprite_entries[change_set] + cur.first_sprite_entry;
  const sprite_entry *b = sprite_entries[change_set ^ 1] + prev.first_sprite_entry;
  for (s32 i = 0; i < n; i++)
    if (a[i].pos != b[i].pos || a[i].max != b[i].max || a[i].has_attached != b[i].has_attached) return false;
  const s32 a_first = a[0].first_pixel;
  const s32 b_first = b[0].first_pixel;
  const s32 count = a[n].first_pixel - a_first;
  if (count != b[n].first_pixel - b_first || count < 0) return false;
  const s32 limit = 2 * sprite_pixels_per_set;
  if (a_first < 0 || b_first < 0 || a_first + count > limit || b_first + count > limit) return false;
  return std::memcmp(sprite_pixels + a_first, sprite_pixels + b_first, static_cast<std::size_t>(count) * 2) == 0 &&
         std::memcmp(sprite_attach_bits + a_first, sprite_attach_bits + b_first, static_cast<std::size_t>(count)) == 0;
}

bool same_record(const line_decision &a, const line_decision &b) {
  return a.output_start == b.output_start && a.output_end == b.output_end && a.output_longs == b.output_longs &&
         a.window_first == b.window_first && a.window_last == b.window_last && a.bplcon0 == b.bplcon0 &&
         a.bplcon2 == b.bplcon2 && a.plane_count == b.plane_count && a.plane_res == b.plane_res;
}

}  // namespace

void update_window_h(s32 x) {
  if (window_h_state == 0) {
    if (current_decision.window_first == -1 && last_window_x < window_h_start && window_h_start <= x) {
      current_decision.window_first = window_h_start;
      current_decision.window_last = -1;
      window_h_state = 1;
    }
  }
  if (window_h_state == 1 && current_decision.window_last == -1) {
    if (last_window_x < window_h_stop && window_h_stop <= x) {
      current_decision.window_last = window_h_stop;
      window_h_state = 0;
    }
  }
  last_window_x = x;
}

void decide_line_fetch_now(u32 hpos_now) {
  const s32 h = static_cast<s32>(hpos_now);
  if (frame_skip_count || h <= last_decide_hpos || fetch_state != 0) return;

  if (last_decide_hpos < fetch_start_hpos && fetch_start_hpos <= h) {
    if (window_v_state == 0 && line_number == window_first_line) window_v_state = 1;
    if (window_v_state == 1 && line_number == window_last_line) window_v_state = 0;

    if ((DMACON & (dma_master | dma_bitplane)) == (dma_master | dma_bitplane) && window_v_state == 1) {
      pixels_per_clock = 2 << hires;
      delay_mask = 15 >> hires;
      fetch_cycle = 0;
      last_fetch_hpos = fetch_start_hpos;
      fetch_begin_hpos = fetch_start_hpos;
      fetch_state = 1;
      shift_bits = 0;
      out_bits = 0;
      out_index = 0;
      shift_res = hires;
      shown_planes = planes_to_show();
      compute_plane_delays();
      // BPL1DAT was written before the DMA began: the output position already moved.
      if (current_decision.output_start != -1) {
        const s32 n = std::max(0, fetch_start_hpos - current_decision.output_start) << (shift_res + 1);
        out_bits = n & 31;
        out_index = std::min(n >> 5, plane_line_words);
      }
      grow_plane_count();
      compute_fetch_end_estimate();
      fetch_phase = (last_fetch_hpos - fetch_cycle) & static_cast<s32>(fetch_unit_mask);
      // Bitplane DMA takes the bus from here: sprite DMA runs only up to the fetch start.
      last_decide_hpos = h;
      do_sprite_dma(fetch_start_hpos);
      return;
    }
  }
  // No fetch on this line (yet): the sprite slots run up to the position, as they would
  // one clock at a time.
  if (last_decide_hpos < sprite_dma_end && h >= sprite_dma_first_slot) do_sprite_dma(h);
  last_decide_hpos = h;
}

void update_fetch(s32 until) {
  if (frame_skip_count || stop_state == 3 || fetch_state == 0) return;
  s32 stop = effective_stop();
  if (fetch_stop_hpos < last_fetch_hpos) stop = fetch_stop_limit;

  shift_res = hires;
  shown_planes = planes_to_show();
  pixels_per_clock = 2 << hires;
  delay_mask = 15 >> hires;
  compute_plane_delays();
  grow_plane_count();
  fetch_phase = (last_fetch_hpos - fetch_cycle) & static_cast<s32>(fetch_unit_mask);

  s32 pos = last_fetch_hpos;
  while (pos < until && stop_state != 3) {
    const s32 reached = fetch_whole_units(pos, until, stop);
    if (reached != pos) {
      pos = reached;
      continue;
    }
    // One colour clock.
    if (fetch_state == 2) {
      if (current_decision.output_start != -1 && shift_bits) transfer_pixels(shift_bits);
      for (s32 p = 0; p < data_planes; p++) shifter[p] |= fetched[p];
      if (current_decision.output_start == -1) open_bitplane_output(pos);
      shift_bits = 0;
    }
    if (stop_state == 0 && pos == stop) stop_state = 1;
    if ((fetch_cycle & 7) == 0) {
      if (stop_state == 2) {
        fetch_state = 1;
        finish_line_fetch(pos);
        break;
      }
      if (stop_state != 0) stop_state++;
    }
    const s32 p = fetch_order[fetch_cycle & static_cast<s32>(fetch_unit_mask)];
    if (p < shown_planes) {
      fetched[p] = chip_ram_word(BPLxPT[p]);
      BPLxPT[p] += 2;
      fetch_state = p == 0 ? 2 : 1;
    } else {
      fetch_state = 1;
    }
    shift_bits += pixels_per_clock;
    if (shift_bits >= 16) {
      if (current_decision.output_start != -1) transfer_pixels(16);
      shift_bits -= 16;
    }
    fetch_cycle++;
    pos++;
  }

  if (stop_state != 3) {
    if (until >= line_length && stop_state == 2) {
      finish_line_fetch(pos);
    } else {
      if (current_decision.output_start != -1 && shift_bits) transfer_pixels(shift_bits);
      shift_bits = 0;
    }
  }
  last_fetch_hpos = std::max(last_fetch_hpos, until);
}

void finish_line_fetch(s32 hpos_now) {
  stop_state = 3;
  if (current_decision.output_start == -1) return;

  // The pixels the shifters put out before this position go first, so that the drain (and
  // the output end it gives) does not depend on where the last catch-up stopped.
  if (shift_bits) transfer_pixels(shift_bits);
  shift_bits = 0;

  const s32 pushed = drain_shifters();

  current_decision.output_end = hpos_now + (pushed >> (shift_res + 1));
  current_decision.output_longs = out_index;
  current_decision.plane_res = static_cast<u8>(shift_res);

  // Modulos: BPL1MOD to planes 1, 3, 5, 7 and BPL2MOD to planes 2, 4, 6 (counted from 1).
  // Read once: the pointer stores could otherwise alias them.
  const s32 modulo_planes = std::min<s32>(bitplane_count, 8);
  const u32 modulos[2] = {static_cast<u32>(static_cast<s32>(BPL1MOD)), static_cast<u32>(static_cast<s32>(BPL2MOD))};
  for (s32 p = 0; p < modulo_planes; p++) BPLxPT[p] += modulos[p & 1];

  current_decision.bplcon0 = BPLCON0;
  current_decision.bplcon2 = BPLCON2;
  const line_decision &stored = line_decisions[line_slot()];
  if (current_decision.output_start != stored.output_start || current_decision.output_longs != stored.output_longs ||
      current_decision.bplcon0 != stored.bplcon0 || current_decision.bplcon2 != stored.bplcon2)
    line_changed = 1;
}

void display_catch_up(u32 hpos_now) {
  const s32 h = static_cast<s32>(hpos_now);
  decide_line_fetch(hpos_now);
  if (fetch_state != 0 && last_fetch_hpos < h) update_fetch(h);
  last_fetch_hpos = std::max(last_fetch_hpos, h);
}

void record_colour_change(s32 hpos_now, s32 register_number, u32 value) {
  if (frame_skip_count || line_number < first_display_line || hpos_now < first_colour_hpos) return;
  update_window_h(2 * hpos_now - 56);
  decide_line_fetch(static_cast<u32>(hpos_now));
  if (current_decision.colour_snapshot == -1) take_snapshot();
  if (next_colour_change >= colour_change_capacity) {
    request_full_redraw();  // the set is full: this change is dropped
    return;
  }
  colour_change &c = colour_changes[change_set][next_colour_change++];
  c.hpos = static_cast<u32>(hpos_now);
  c.register_number = static_cast<u32>(register_number);
  c.value = value;
}

void set_line_state(s32 line, u32 changed) {
  if (frame_skip_count) return;
  if (line < 0 || line >= line_state_count) return;
  line_states[line] = (changed || full_redraw_count) ? line_state_changed : line_state_unchanged;
}

void finish_line_display() {
  if (frame_skip_count) return;
  const s32 h = static_cast<s32>(hpos());
  const s32 line = line_slot();

  update_window_h(2 * h - 56);
  if (last_decide_hpos < h) {
    if (fetch_state == 0)
      decide_line_fetch(static_cast<u32>(h));
    else
      last_decide_hpos = h;
  }
  if (fetch_state != 0 && last_fetch_hpos < h) update_fetch(h);
  last_fetch_hpos = std::max(last_fetch_hpos, h);

  line_decision &cur = current_decision;
  if (cur.output_start != -1 && cur.output_longs == -1) {
    if (fetch_state != 0 && stop_state != 3) {
      // A fetch still running at the line end is finished here, so the line is drawn from
      // this frame's data and not from an earlier frame's record.
      finish_line_fetch(h);
    } else {
      // Output opened by a BPL1DAT write without DMA.
      cur.output_longs = 0;
      cur.output_end = cur.output_start;
      cur.plane_res = 0;
      cur.bplcon0 = BPLCON0;
      cur.bplcon2 = BPLCON2;
    }
  }
  const s32 last_x = 2 * line_length - 62;
  if (window_h_state == 1 || cur.window_last > last_x) cur.window_last = last_x;

  line_decision &stored = line_decisions[line];
  if (cur.window_first != stored.window_first || cur.window_last != stored.window_last) line_changed = 1;
  const u32 changed_before = line_changed;

  if (cur.output_start != -1) decide_sprites(h);

  line_draw_info &info = line_draw_infos[change_set][line];
  info.last_colour_change = next_colour_change;
  info.last_sprite_entry = next_sprite_entry;
  if (cur.colour_snapshot == -1) take_snapshot();
  info.colour_change_count = info.last_colour_change - info.first_colour_change;
  info.sprite_entry_count = info.last_sprite_entry - info.first_sprite_entry;

  const line_draw_info &prev = line_draw_infos[change_set ^ 1][line];
  const bool same = !changed_before && same_record(cur, stored) &&
                    same_changes_and_sprites(info, prev, cur.output_start != -1);
  if (!same) line_changed = 1;
  // The whole record goes in: where it matched, only the snapshot index differs.
  stored = cur;

  set_line_state(line, line_changed);
}

void start_line_display() {
  if (frame_skip_count) return;
  current_line_index = std::clamp(line_number, 0, display_lines - 1);
  line_decision &cur = current_decision;
  cur.output_start = -1;
  cur.output_end = 0;
  cur.output_longs = -1;
  cur.window_first = window_h_state == 1 ? 0 : -1;
  cur.window_last = -2;
  cur.colour_snapshot = -1;
  cur.bplcon0 = 0;
  cur.bplcon2 = 0;
  cur.plane_count = 0;
  cur.plane_res = 0;
  line_changed = 0;

  line_draw_info &info = line_draw_infos[change_set][current_line_index];
  info.first_sprite_entry = next_sprite_entry;
  info.first_colour_change = next_colour_change;
  new_sprite_entry_forced = 1;
  last_sprite_x = 0;
  fetch_state = 0;
  stop_state = 0;
  last_decide_hpos = -1;
  last_window_x = -1;
  last_sprite_hpos = -1;
  last_fetch_hpos = -1;
  out_bits = 0;
  out_index = 0;
  shift_bits = 0;
  for (s32 p = 0; p < data_planes; p++) {
    fetched[p] = 0;
    shifter[p] = 0;
    out_word[p] = 0;
  }
}

void start_frame_change_set() {
  // The set filled by the frame before last is about to be refilled: its sprite pixels go.
  const s32 other = change_set ^ 1;
  if (previous_set_filled && sprite_entries[other]) {
    const s32 end_entry = std::clamp(prev_sprite_entry_end, 0, sprite_entry_capacity - 1);
    const s32 first = sprite_entries[other][0].first_pixel;
    const s32 count = sprite_entries[other][end_entry].first_pixel - first;
    const s32 base = other * sprite_pixels_per_set;
    if (first >= base && count > 0 && first + count <= base + sprite_pixels_per_set) {
      std::memset(sprite_pixels + first, 0, static_cast<std::size_t>(count) * sizeof sprite_pixels[0]);
      std::memset(sprite_attach_bits + first, 0, static_cast<std::size_t>(count));
    }
  }
  previous_set_filled = true;

  prev_sprite_entry_end = next_sprite_entry;
  next_colour_change = 0;
  next_sprite_entry = 0;
  next_colour_snapshot = 0;
  remembered_snapshot = -1;
  snapshot_match_src = -1;
  snapshot_match_dest = -1;

  change_set ^= 1;
  if (sprite_entries[change_set]) sprite_entries[change_set][0].first_pixel = change_set * sprite_pixels_per_set;
  new_sprite_entry_forced = 1;
}

void forget_previous_change_set() {
  previous_set_filled = false;
  prev_sprite_entry_end = 0;
  next_sprite_entry = 0;
}
