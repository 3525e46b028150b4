// MULU.W, MULS.W, DIVU.W and DIVS.W <ea>,Dn: one template over operation and source form.
// Each charges a base count per outcome plus the source form's time, never a count that
// depends on the operand bits.
#include "cpu/arith/arith.h"
#include "cpu/forms.h"

namespace cpu {
namespace {

template <class Src>
constexpr int form_cost = Src::template ea_time<sz::w>;

// The product of two 16-bit values always fits in 32 bits (signed: at most 2^30).
struct md_mulu {
  static constexpr u32 line = 0xC0C0;
  template <class Src>
  static void apply(u32 s, u32 &dn) {
    const u32 p = (dn & 0xFFFF) * s;
    dn = p;
    negative_word = p >> 24;
    nonzero_word = p;
    overflow_word = carry_word = 0;
    slice_cycles_left -= 50 + form_cost<Src>;
  }
};
struct md_muls {
  static constexpr u32 line = 0xC1C0;
  template <class Src>
  static void apply(u32 s, u32 &dn) {
    const s32 product = static_cast<s32>(static_cast<s16>(dn)) * static_cast<s32>(static_cast<s16>(s));
    const u32 p = static_cast<u32>(product);
    dn = p;
    negative_word = p >> 24;
    nonzero_word = p;
    overflow_word = carry_word = 0;
    slice_cycles_left -= 50 + form_cost<Src>;
  }
};

// A quotient in range replaces Dn with remainder:quotient and sets N and Z from the
// quotient's word; an overflow sets V and leaves Dn and the other flags.
inline void store_quotient(u32 &dn, u32 q, u32 r) {
  dn = (r << 16) | (q & 0xFFFF);
  negative_word = (q & 0xFFFF) >> 8;
  nonzero_word = q & 0xFFFF;
  overflow_word = carry_word = 0;
}

struct md_divu {
  static constexpr u32 line = 0x80C0;
  template <class Src>
  static void apply(u32 s, u32 &dn) {
    const u32 q = dn / s;
    if (q > 0xFFFF) {
      overflow_word = 0x80;
      slice_cycles_left -= 70 + form_cost<Src>;
      return;
    }
    store_quotient(dn, q, dn % s);
    slice_cycles_left -= 90 + form_cost<Src>;
  }
};
struct md_divs {
  static constexpr u32 line = 0x81C0;
  template <class Src>
  static void apply(u32 s, u32 &dn) {
    const s32 divisor = static_cast<s16>(s);
    const auto overflow = [] {
      overflow_word = 0x80;
      slice_cycles_left -= 80 + form_cost<Src>;
    };
    // The quotient +2^31 overflows like every quotient outside 16 bits; the host division
    // cannot form it, so it is caught first.
    if (dn == 0x80000000u && divisor == -1) return overflow();
    const s32 dividend = static_cast<s32>(dn);
    const s32 q = dividend / divisor;  // truncated toward zero
    const s32 r = dividend % divisor;  // sign of the dividend
    if (q < -32768 || q > 32767) return overflow();
    store_quotient(dn, static_cast<u32>(q), static_cast<u32>(r) & 0xFFFF);
    slice_cycles_left -= 108 + form_cost<Src>;
  }
};

template <class Op>
constexpr bool is_division = std::is_same_v<Op, md_divu> || std::is_same_v<Op, md_divs>;

template <class Op, class Src>
inline void muldiv_body() {
  const u32 s = Src::template read<sz::w>(src_reg());
  u32 &dn = dreg(dst_reg());
  if constexpr (is_division<Op>) {
    if (s == 0) {
      // The stacked PC is the address after the instruction and its extension words; a
      // stepped source register keeps its new value.
      core_take_exception(5);
      slice_cycles_left -= 10 + form_cost<Src>;
      return;
    }
  }
  Op::template apply<Src>(s, dn);
}

}  // namespace
}  // namespace cpu

#define MULDIV_HANDLER(OP, SRC) \
  VORNALI_HANDLER(op_##OP##_w_##SRC##_dn) { cpu::muldiv_body<cpu::md_##OP, cpu::ea::SRC>(); }
#define MULDIV_REGISTER(OP, SRC) put_ea_form<ea::SRC>(md_##OP::line, 0x0E00, VORNALI_OP(op_##OP##_w_##SRC##_dn));

#define MULDIV_ROWS(X) \
  VORNALI_EA_DATA(X, mulu) VORNALI_EA_DATA(X, muls) VORNALI_EA_DATA(X, divu) VORNALI_EA_DATA(X, divs)

MULDIV_ROWS(MULDIV_HANDLER)

namespace cpu {
void register_muldiv_forms() { MULDIV_ROWS(MULDIV_REGISTER) }
}  // namespace cpu
