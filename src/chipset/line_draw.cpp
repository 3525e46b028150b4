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

// On an x86-64 host the playfield is painted 32 or 16 pixels at a time with the byte shuffle
// of AVX2 or SSSE3 where the processor has it (seen when the program starts); elsewhere one
// pixel at a time, as in a build with VORNALI_NO_SIMD.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(VORNALI_NO_SIMD)
#define VORNALI_SHUFFLE_PIXELS 1
#include <immintrin.h>
#else
#define VORNALI_SHUFFLE_PIXELS 0
#endif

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

// n pixels of a host colour (the low half of its doubled entry): four pixels per 64-bit
// store (the row may be only 2-byte aligned: memcpy).
void fill_pixels(u16 *out, s32 n, u32 colour) {
  const u16 pixel = static_cast<u16>(colour);
  const u64 quad = static_cast<u64>(pixel) * 0x0001000100010001ull;
  s32 i = 0;
  for (; i + 4 <= n; i += 4) std::memcpy(out + i, &quad, sizeof quad);
  for (; i < n; i++) out[i] = pixel;
}

#if VORNALI_SHUFFLE_PIXELS
// Whether the host processor has the byte shuffle, on 16 bytes (SSSE3) and on 32 (AVX2);
// checked once by init_drawing_tables.
bool host_has_byte_shuffle;
bool host_has_wide_byte_shuffle;

// The plane decoder with the byte shuffle on 32 bytes: each plane's word is copied into
// every byte of the pixels that take their bit from its byte (pixels 0-7 from the top
// byte), each byte tested for its pixel's bit and the plane's value added where it is set.
template <int Planes>
__attribute__((target("avx2"))) void decode_planes_wide(u8 *destination, s32 words,
                                                        const u32 (*data)[plane_line_words]) {
  const __m256i spread = _mm256_setr_epi8(3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2,  //
                                          1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x0102040810204080ull));
  for (s32 w = 0; w < words; w++) {
    __m256i pixels = _mm256_setzero_si256();
    // Unrolled, so that each plane's value is a constant and not a shift and broadcast.
#pragma GCC unroll 8
    for (int p = 0; p < Planes; p++) {
      const __m256i bytes = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(data[p][w])), spread);
      const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(bytes, bit), bit);
      pixels = _mm256_or_si256(pixels, _mm256_and_si256(set, _mm256_set1_epi8(static_cast<char>(1 << p))));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(destination + 32 * w), pixels);
  }
}
#endif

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
#if VORNALI_SHUFFLE_PIXELS
  if (host_has_wide_byte_shuffle) return decode_planes_wide<planes>(destination, words, data);
#endif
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

#if VORNALI_SHUFFLE_PIXELS
// The low-resolution single-playfield merge without attached pairs, eight pixels at a time
// with the byte shuffle, from x and the sprite pixel pix on while whole groups lie before
// end and inside the line's pixels. Each lane works as merge_sprites does below: the
// sprites behind the playfield go where the pixel under them is not 0, then the lowest
// pair with a pixel gives 16 + 4 * pair + its value (the even sprite's where it has one).
// Answers the pixels merged.
__attribute__((target("ssse3"))) s32 merge_single_lores_by_shuffle(s32 x, s32 pix, s32 end) {
  const __m128i behind = _mm_set1_epi16(static_cast<short>((sprite_priority_mask >> 8) >> 8));
  // A pair's four bits to its value: the even sprite's two bits, else the odd one's.
  const __m128i pair_value = _mm_setr_epi8(0, 1, 2, 3, 1, 1, 2, 3, 2, 1, 2, 3, 3, 1, 2, 3);
  const __m128i nibble = _mm_set1_epi16(0x000F);
  const __m128i zero = _mm_setzero_si128();
  s32 done = 0;
  for (; x + done + 8 <= end; done += 8) {
    const s32 idx = pixels_offset + (x + done - 55);
    if (idx < 0 || idx + 8 > line_pixels_size) break;
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sprite_pixels + pix + done));
    const __m128i under = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(line_pixels + idx)), zero);
    const __m128i shown = _mm_andnot_si128(_mm_andnot_si128(_mm_cmpeq_epi16(under, zero), behind), s);
    __m128i out = under;
    for (int pair = 3; pair >= 0; pair--) {
      const __m128i bits = _mm_and_si128(_mm_srli_epi16(shown, 4 * pair), nibble);
      const __m128i colour = _mm_add_epi16(_mm_shuffle_epi8(pair_value, bits), _mm_set1_epi16(static_cast<short>(16 + 4 * pair)));
      const __m128i empty = _mm_cmpeq_epi16(bits, zero);
      out = _mm_or_si128(_mm_and_si128(empty, out), _mm_andnot_si128(empty, colour));
    }
    _mm_storel_epi64(reinterpret_cast<__m128i *>(line_pixels + idx), _mm_packus_epi16(out, zero));
  }
  return done;
}
#endif

// Sprite mergers by resolution, playfield mode and whether attached pairs count.
template <int Res, bool Dual, bool Attached>
void merge_sprites(const sprite_entry &e) {
  const s32 limit = 2 * sprite_pixels_per_set;
  // The entry's pixels end where the sprite pixel store does.
  const s32 first = e.first_pixel;
  if (first < 0) return;
  const s32 end = std::min<s32>(e.max, e.pos + (limit - first));
  s32 x = e.pos;
  s32 pix = first;
#if VORNALI_SHUFFLE_PIXELS
  if constexpr (Res == 0 && !Dual && !Attached) {
    if (host_has_byte_shuffle) {
      const s32 done = merge_single_lores_by_shuffle(x, pix, end);
      x += done;
      pix += done;
    }
  }
#endif
  for (; x < end; x++, pix++) {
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

#if VORNALI_SHUFFLE_PIXELS
// The shuffles that gather one byte of every host colour of a group of four: for byte b
// (0 the low, 1 the high byte of the host pixel) and group q, byte 4k + b of the group goes
// to place 4q + k; every other place has the top bit set and comes out 0.
struct colour_byte_picks {
  alignas(16) u8 pick[2][4][16];
};
constexpr colour_byte_picks make_colour_byte_picks() {
  colour_byte_picks t{};
  for (int b = 0; b < 2; b++)
    for (int q = 0; q < 4; q++)
      for (int k = 0; k < 16; k++) t.pick[b][q][k] = (k >> 2) == q ? static_cast<u8>(4 * (k & 3) + b) : 0x80;
  return t;
}
constexpr colour_byte_picks colour_byte_pick = make_colour_byte_picks();

// Byte b of 16 host colours, in colour order.
__attribute__((target("ssse3"))) inline __m128i colour_bytes(const u32 *colours, int b) {
  __m128i bytes = _mm_setzero_si128();
#pragma GCC unroll 4
  for (int q = 0; q < 4; q++) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(colours + 4 * q));
    const __m128i pick = _mm_load_si128(reinterpret_cast<const __m128i *>(colour_byte_pick.pick[b][q]));
    bytes = _mm_or_si128(bytes, _mm_shuffle_epi8(four, pick));
  }
  return bytes;
}

// The playfield pixels of a single-playfield span sixteen at a time with the byte shuffle:
// the low and the high bytes of the 32 host colours stand in four 16-byte tables, looked up
// by the low four bits of each colour index, each of a byte's two tables giving 0 for the
// indices of the other. A round of sixteen with an index of 32 or more (a sixth plane) is
// painted one pixel at a time. Answers the pixels painted: the rounds of sixteen.
// One round of sixteen of write_pixels_by_shuffle, with the four tables.
template <int Step>
__attribute__((target("ssse3"))) inline void shuffle_sixteen(u16 *to, const u8 *at, const u32 *colours, __m128i low0,
                                                             __m128i high0, __m128i low1, __m128i high1) {
  __m128i index;
  if constexpr (Step == 1) {
    index = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
  } else {
    // Every second byte: the high-resolution pixels shown.
    const __m128i even_bytes = _mm_set1_epi16(0x00FF);
    const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at)), even_bytes);
    const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 16)), even_bytes);
    index = _mm_packus_epi16(a, b);
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(index, _mm_set1_epi8(static_cast<char>(0xE0))),
                                       _mm_setzero_si128())) != 0xFFFF) {
    for (s32 i = 0; i < 16; i++) to[i] = static_cast<u16>(colours[at[i * Step]]);
    return;
  }
  // A shuffle index with its top bit set gives 0: index + 0x70 keeps the top bit clear
  // (and the low four bits) for colours 0-15 only, index - 16 for colours 16-31 only.
  const __m128i k0 = _mm_add_epi8(index, _mm_set1_epi8(0x70));
  const __m128i k1 = _mm_sub_epi8(index, _mm_set1_epi8(0x10));
  const __m128i low = _mm_or_si128(_mm_shuffle_epi8(low0, k0), _mm_shuffle_epi8(low1, k1));
  const __m128i high = _mm_or_si128(_mm_shuffle_epi8(high0, k0), _mm_shuffle_epi8(high1, k1));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm_unpacklo_epi8(low, high));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 8), _mm_unpackhi_epi8(low, high));
}

template <int Step>
__attribute__((target("ssse3"))) s32 write_pixels_by_shuffle(u16 *out, const u8 *src, s32 shown, const u32 *colours) {
  const s32 rounds = shown / 16;
  if (rounds <= 0) return 0;
  const __m128i low0 = colour_bytes(colours, 0);
  const __m128i high0 = colour_bytes(colours, 1);
  const __m128i low1 = colour_bytes(colours + 16, 0);
  const __m128i high1 = colour_bytes(colours + 16, 1);
  for (s32 r = 0; r < rounds; r++)
    shuffle_sixteen<Step>(out + 16 * r, src + 16 * Step * r, colours, low0, high0, low1, high1);
  return 16 * rounds;
}

// As write_pixels_by_shuffle, 32 pixels a round: the tables stand in both 16-byte halves,
// which the shuffle looks up each on its own. Where the span is not a whole number of
// rounds, a last round ends at its end and paints some pixels of the one before again,
// with the same colours. Answers the pixels painted: all of them from 32 on.
template <int Step>
__attribute__((target("avx2"))) s32 write_pixels_by_wide_shuffle(u16 *out, const u8 *src, s32 shown,
                                                                const u32 *colours) {
  if (shown < 32) return 0;
  const __m256i low0 = _mm256_broadcastsi128_si256(colour_bytes(colours, 0));
  const __m256i high0 = _mm256_broadcastsi128_si256(colour_bytes(colours, 1));
  const __m256i low1 = _mm256_broadcastsi128_si256(colour_bytes(colours + 16, 0));
  const __m256i high1 = _mm256_broadcastsi128_si256(colour_bytes(colours + 16, 1));
  const __m256i above_31 = _mm256_set1_epi8(static_cast<char>(0xE0));
  const __m256i bit_4 = _mm256_set1_epi8(0x10);
  const __m256i to_first = _mm256_set1_epi8(0x70);
  const __m256i even_bytes = _mm256_set1_epi16(0x00FF);
  for (s32 next = 0; next >= 0;) {
    const s32 pos = next;
    next = pos + 32 >= shown ? -1 : std::min(pos + 32, shown - 32);
    const u8 *const at = src + Step * pos;
    u16 *const to = out + pos;
    __m256i index;
    if constexpr (Step == 1) {
      index = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
    } else {
      // Every second byte; the packing works in halves, the 64-bit quarters are put back
      // in order after it.
      const __m256i a = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)), even_bytes);
      const __m256i b = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 32)), even_bytes);
      index = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
    }
    if (static_cast<u32>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(index, above_31),
                                                                 _mm256_setzero_si256()))) != 0xFFFFFFFFu) {
      for (s32 i = 0; i < 32; i++) to[i] = static_cast<u16>(colours[at[i * Step]]);
      continue;
    }
    const __m256i k0 = _mm256_add_epi8(index, to_first);
    const __m256i k1 = _mm256_sub_epi8(index, bit_4);
    const __m256i low = _mm256_or_si256(_mm256_shuffle_epi8(low0, k0), _mm256_shuffle_epi8(low1, k1));
    const __m256i high = _mm256_or_si256(_mm256_shuffle_epi8(high0, k0), _mm256_shuffle_epi8(high1, k1));
    // The byte pairs come out half by half: pixels 0-7 and 16-23, then 8-15 and 24-31.
    const __m256i first = _mm256_unpacklo_epi8(low, high);
    const __m256i second = _mm256_unpackhi_epi8(low, high);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), _mm256_permute2x128_si256(first, second, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + 16), _mm256_permute2x128_si256(first, second, 0x31));
  }
  return shown;
}
#endif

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
    s32 i = 0;
#if VORNALI_SHUFFLE_PIXELS
    if (host_has_wide_byte_shuffle) i = write_pixels_by_wide_shuffle<Step>(out, src, shown, colours);
    if (host_has_byte_shuffle) i += write_pixels_by_shuffle<Step>(out + i, src + i * Step, shown - i, colours);
#endif
    // One 16-bit store a pixel, eight pixels a round: each pixel is a load of its index,
    // a load of its colour and a store, with nothing to merge.
    for (; i + 8 <= shown; i += 8) {
      const u8 *const at = src + i * Step;
      u16 *const to = out + i;
      to[0] = static_cast<u16>(colours[at[0]]);
      to[1] = static_cast<u16>(colours[at[Step]]);
      to[2] = static_cast<u16>(colours[at[2 * Step]]);
      to[3] = static_cast<u16>(colours[at[3 * Step]]);
      to[4] = static_cast<u16>(colours[at[4 * Step]]);
      to[5] = static_cast<u16>(colours[at[5 * Step]]);
      to[6] = static_cast<u16>(colours[at[6 * Step]]);
      to[7] = static_cast<u16>(colours[at[7 * Step]]);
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
  fill_pixels(output_row_ptr + (first - visible_first_x), end - first, drawing_colours.host_colours[0]);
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
      fill_pixels(output_row_ptr, std::min(border_fill_pixels, row_surface_width), drawing_colours.host_colours[0]);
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
#if VORNALI_SHUFFLE_PIXELS
  __builtin_cpu_init();
  host_has_byte_shuffle = __builtin_cpu_supports("ssse3");
  host_has_wide_byte_shuffle = host_has_byte_shuffle && __builtin_cpu_supports("avx2");
#endif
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
