// The minterm routines of area blits without fill: one template body, stamped out per
// member of BLIT_FAST_MEMBERS and direction.
#include "chipset/blitter_fast.h"

#include "core/memory.h"

namespace {

// Each member's function is checked at compile time against the per-bit definition of
// its minterm, and its declared inputs against the channels the minterm depends on.
template <class F>
constexpr bool member_matches(u32 minterm) {
  // The index is built as 4a + 2b + c, so each input triple selects its own minterm bit. Comparing
  // bit 0 is enough because the members use bitwise operators, which treat each bit position
  // alike.
  for (u32 index = 0; index < 8; index++) {
    const u32 a = (index & 4) ? 0xFFFFu : 0u;
    const u32 b = (index & 2) ? 0xFFFFu : 0u;
    const u32 c = (index & 1) ? 0xFFFFu : 0u;
    if ((F::eval(a, b, c) & 1) != ((minterm >> index) & 1)) return false;
  }
  // An input matters when the minterm half with it set differs from the half with it clear. For
  // 0x0a, A compares 0 with 0xa (used), B compares 2 with 2 (unused) and C compares 5 with 0
  // (used).
  const bool depends_a = ((minterm >> 4) & 0x0F) != (minterm & 0x0F);
  const bool depends_b = ((minterm & 0xCC) >> 2) != (minterm & 0x33);
  const bool depends_c = ((minterm & 0xAA) >> 1) != (minterm & 0x55);
  return depends_a == F::uses_a && depends_b == F::uses_b && depends_c == F::uses_c;
}

#define BLIT_FAST_FUNCTION(name, ua, ub, uc, expr)                    \
  struct function_##name {                                           \
    static constexpr bool uses_a = ua;                               \
    static constexpr bool uses_b = ub;                               \
    static constexpr bool uses_c = uc;                               \
    static constexpr u32 eval(u32 a, u32 b, u32 c) {                 \
      (void)a;                                                       \
      (void)b;                                                       \
      (void)c;                                                       \
      return (expr);                                                 \
    }                                                                \
  };                                                                 \
  static_assert(member_matches<function_##name>(0x##name), "minterm 0x" #name);
BLIT_FAST_MEMBERS(BLIT_FAST_FUNCTION)
#undef BLIT_FAST_FUNCTION

// The family body. Per word: C, then B (shifted with the previous B word), then A (masked
// by its row position, shifted with the previous A word), the function, and D written at
// once. Descending blits walk down through memory and shift the other way.
template <class F, bool Descending>
inline void blit_fast_area(u32 a_ptr, u32 b_ptr, u32 c_ptr, u32 d_ptr, blit_record &bi) {
  u8 *const ram = chip_ram;
  const u32 ram_mask = chip_ram_mask;
  // Unsigned wrap makes this a subtraction of 2 when descending; the negated modulos below rely on
  // the same wrap.
  const u32 step = Descending ? 0u - 2u : 2u;
  const u32 a_mod = static_cast<u32>(Descending ? -bi.a_modulo : bi.a_modulo);
  const u32 b_mod = static_cast<u32>(Descending ? -bi.b_modulo : bi.b_modulo);
  const u32 c_mod = static_cast<u32>(Descending ? -bi.c_modulo : bi.c_modulo);
  const u32 d_mod = static_cast<u32>(Descending ? -bi.d_modulo : bi.d_modulo);
  const u32 width = bi.width;
  const u32 height = bi.height;
  // Descending puts the new word in the high half, so a right shift by 16 - n acts as a left shift
  // by n. With n = 4, word 0x1234 and previous 0xABCD, 0x1234ABCD >> 12 leaves 0x234A in the low
  // 16 bits.
  const u32 a_shift = Descending ? bi.a_shift_complement : bi.a_shift;
  const u32 b_shift = Descending ? bi.b_shift_complement : bi.b_shift;
  const u32 a_data = bi.a_data;
  const u32 *const masks = blit_mask_table + blit_mask_first_index(width);

  // Cleared once per blit, not per row: the last word of a row supplies the bits shifted into the
  // first word of the next.
  u32 prev_a = 0;
  u32 prev_b = 0;
  // With the B pointer 0 this held value serves every word as it stands, without another shift.
  u32 b_shifted = bi.b_hold;
  u32 c_word = bi.c_data;
  u32 accumulator = 0;

  for (u32 row = 0; row < height; row++) {
    for (u32 word = 0; word < width; word++) {
      if constexpr (F::uses_c) {
        if (c_ptr) {
          c_word = host_word(ram, c_ptr & ram_mask);
          c_ptr += step;
        }
      }
      if constexpr (F::uses_b) {
        if (b_ptr) {
          const u32 b_word = host_word(ram, b_ptr & ram_mask);
          b_ptr += step;
          b_shifted = (Descending ? (b_word << 16) | prev_b : (prev_b << 16) | b_word) >> b_shift;
          b_shifted &= 0xFFFF;
          prev_b = b_word;
        }
      }
      u32 a_shifted = 0;
      if constexpr (F::uses_a) {
        // With the A pointer 0 the data register stands in for each word, and still goes through
        // the masks and the shift.
        u32 a_word = a_data;
        if (a_ptr) {
          a_word = host_word(ram, a_ptr & ram_mask);
          a_ptr += step;
        }
        // Masking comes before the shift, and the masked word is what carries over, so bits
        // removed here cannot reappear in the next word.
        const u32 masked_a = a_word & masks[word] & 0xFFFF;
        a_shifted = (Descending ? (masked_a << 16) | prev_a : (prev_a << 16) | masked_a) >> a_shift;
        prev_a = masked_a;
      }
      // The shifted A and any complement can leave bits above 15. Without the cut they would reach
      // the accumulator and clear the zero flag for a result whose 16 bits are all 0.
      const u32 result = F::eval(a_shifted, b_shifted, c_word) & 0xFFFF;
      // Gathered even when D is off, so a blit that writes nothing still reports whether its
      // result was zero.
      accumulator |= result;
      if (d_ptr) {
        host_word(ram, d_ptr & ram_mask) = static_cast<u16>(result);
        d_ptr += step;
      }
    }
    // The modulo is added only to a live pointer. A pointer of 0 must stay 0, or the next row
    // would start reading memory for a channel that is off.
    if constexpr (F::uses_a) {
      if (a_ptr) a_ptr += a_mod;
    }
    if constexpr (F::uses_b) {
      if (b_ptr) b_ptr += b_mod;
    }
    if constexpr (F::uses_c) {
      if (c_ptr) c_ptr += c_mod;
    }
    if (d_ptr) d_ptr += d_mod;
  }

  if constexpr (F::uses_b) bi.b_hold = static_cast<u16>(b_shifted);
  if constexpr (F::uses_c) bi.c_data = static_cast<u16>(c_word);
  // The flag is only ever cleared here; it has to be 1 on entry.
  if (accumulator) bi.zero_flag = 0;
}

template <bool Descending>
constexpr std::array<blit_fast_routine, 256> build_fast_table() {
  // Value initialisation leaves null in each entry without a member, which is what selects the
  // generic loop.
  std::array<blit_fast_routine, 256> table{};
#define BLIT_FAST_ENTRY(name, ua, ub, uc, expr) \
  table[0x##name] = Descending ? blit_fast_##name##_desc : blit_fast_##name##_asc;
  BLIT_FAST_MEMBERS(BLIT_FAST_ENTRY)
#undef BLIT_FAST_ENTRY
  return table;
}

}  // namespace

// The template and function structs are local to this source, so these wrappers give each instance
// the external name that the header declares and the tables point to.
#define BLIT_FAST_DEFINE(name, ua, ub, uc, expr)                                                     \
  void blit_fast_##name##_asc(u32 a_pointer, u32 b_pointer, u32 c_pointer, u32 d_pointer,           \
                              blit_record &info) {                                                  \
    blit_fast_area<function_##name, false>(a_pointer, b_pointer, c_pointer, d_pointer, info);       \
  }                                                                                                 \
  void blit_fast_##name##_desc(u32 a_pointer, u32 b_pointer, u32 c_pointer, u32 d_pointer,          \
                               blit_record &info) {                                                 \
    blit_fast_area<function_##name, true>(a_pointer, b_pointer, c_pointer, d_pointer, info);        \
  }
BLIT_FAST_MEMBERS(BLIT_FAST_DEFINE)
#undef BLIT_FAST_DEFINE

constinit const std::array<blit_fast_routine, 256> blit_fast_ascending = build_fast_table<false>();
constinit const std::array<blit_fast_routine, 256> blit_fast_descending = build_fast_table<true>();

// The size is fixed here and in the header: a longer member list fails to compile, while a shorter
// one would leave trailing zeros that read as minterm 00.
const std::array<u8, 22> blit_fast_minterms = {
#define BLIT_FAST_MINTERM(name, ua, ub, uc, expr) 0x##name,
    BLIT_FAST_MEMBERS(BLIT_FAST_MINTERM)
#undef BLIT_FAST_MINTERM
};
