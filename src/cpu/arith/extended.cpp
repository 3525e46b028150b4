// ADDX, SUBX, ABCD and SBCD (register and -(Ay),-(Ax) forms) and CMPM (Ay)+,(Ax)+: one
// template over operation, size and the two operand tokens.
#include "cpu/arith/alu_rules.h"
#include "cpu/arith/arith.h"
#include "cpu/forms.h"

namespace cpu {
namespace {

// The extended operations take X as carry-in and keep Z sticky: a result can clear Z,
// never set it, so a multi-precision chain ends with Z set only when every part was 0.
// Each returns the value to store (uncut for ADDX and SUBX of byte and word size, the
// decimal intermediate for ABCD and SBCD).
struct ext_addx {
  static constexpr u32 line = 0xD100;
  static constexpr bool writes = true;
  template <class S>
  static u32 apply(u32 s, u32 d) {
    const u32 x = extend_bit();
    const u32 r = d + s + x;
    if constexpr (S::bytes == 4)
      carry_word = ((d >> 1) + (s >> 1) + (((d & s) | ((d | s) & x)) & 1)) >> 23;
    else
      carry_word = r >> S::flag_shift;
    extend_word = carry_word;
    overflow_word = ((s ^ r) & (d ^ r)) >> S::flag_shift;
    negative_word = r >> S::flag_shift;
    nonzero_word |= r & S::mask;
    return r;
  }
};
struct ext_subx {
  static constexpr u32 line = 0x9100;
  static constexpr bool writes = true;
  template <class S>
  static u32 apply(u32 s, u32 d) {
    const u32 x = extend_bit();
    const u32 r = d - s - x;
    // The borrow of d - s - X is the carry of r + s + X.
    if constexpr (S::bytes == 4)
      carry_word = ((r >> 1) + (s >> 1) + (((r & s) | ((r | s) & x)) & 1)) >> 23;
    else
      carry_word = r >> S::flag_shift;
    extend_word = carry_word;
    overflow_word = ((s ^ d) & (d ^ r)) >> S::flag_shift;
    negative_word = r >> S::flag_shift;
    nonzero_word |= r & S::mask;
    return r;
  }
};

// Packed decimal: the low digits are added with X and corrected by 6 past 9, then the
// whole by 0xA0 past 0x99, which is the decimal carry.
struct ext_abcd {
  static constexpr u32 line = 0xC100;
  static constexpr bool writes = true;
  template <class S>
  static u32 apply(u32 s, u32 d) {
    u32 lo = (d & 0x0F) + (s & 0x0F) + extend_bit();
    const u32 hi = (d & 0xF0) + (s & 0xF0);
    if (lo >= 10) lo += 6;
    u32 t = hi + lo;
    if (t >= 0x9A) {
      carry_word = extend_word = 0x100;
      t -= 0xA0;
    } else {
      carry_word = extend_word = 0;
    }
    negative_word = t;
    nonzero_word |= t & 0xFF;
    return t;
  }
};

// The same in subtraction. Intermediates are held modulo 2^32, so a negative one reads as
// a large unsigned value, which is what the two tests take it as.
struct ext_sbcd {
  static constexpr u32 line = 0x8100;
  static constexpr bool writes = true;
  template <class S>
  static u32 apply(u32 s, u32 d) {
    u32 lo = (d & 0x0F) - (s & 0x0F) - extend_bit();
    const u32 hi = (d & 0xF0) - (s & 0xF0);
    if (lo >= 10) lo -= 6;
    u32 t = hi + lo;
    if (t >= 0x9A) {
      carry_word = extend_word = 0x100;
      t += 0xA0;
    } else {
      carry_word = extend_word = 0;
    }
    negative_word = t;
    nonzero_word |= t & 0xFF;
    return t;
  }
};

// CMPM: the CMP rule, Z replaced, X kept, nothing written.
struct ext_cmpm : alu::cmp_rule {
  static constexpr u32 line = 0xB108;
};

template <class Op, class S, class Src>
constexpr int extended_cycles() {
  if constexpr (Src::is_dreg)
    return std::is_same_v<Op, ext_abcd> || std::is_same_v<Op, ext_sbcd> ? 6 : S::bytes == 4 ? 8 : 4;
  else if constexpr (std::is_same_v<Op, ext_cmpm>)
    return S::bytes == 4 ? 20 : 12;
  else
    return S::bytes == 4 ? 30 : 18;
}

template <class Op, class S, class Src, class Dst>
inline void extended_body() {
  if constexpr (Src::is_dreg) {
    const u32 s = dreg(src_reg()) & S::mask;
    u32 &dx = dreg(dst_reg());
    const u32 r = Op::template apply<S>(s, dx & S::mask);
    store_low<S::mask>(dx, r);
  } else {
    // Source register stepped and its operand read first, then the destination's; with
    // the same register on both sides it is stepped twice.
    const u32 s = S::read(Src::template addr<S>(src_reg()));
    const u32 a = Dst::template addr<S>(dst_reg());
    const u32 d = S::read(a);
    const u32 r = Op::template apply<S>(s, d);
    if constexpr (Op::writes) S::write(a, r);
  }
  slice_cycles_left -= extended_cycles<Op, S, Src>();
}

constexpr u32 memory_bit(bool is_register) { return is_register ? 0 : 8; }

}  // namespace
}  // namespace cpu

#define EXTENDED_HANDLER(OP, SZ, SRC, DST)                                                        \
  VORNALI_HANDLER(op_##OP##_##SZ##_##SRC##_##DST) {                                              \
    cpu::extended_body<cpu::ext_##OP, cpu::sz::SZ, cpu::ea::SRC, cpu::ea::DST>();                 \
  }
#define EXTENDED_REGISTER(OP, SZ, SRC, DST)                                                      \
  arith::put_register_pair_form<ea::SRC, ea::DST>(                                               \
      ext_##OP::line | sz::SZ::size_field | memory_bit(ea::SRC::is_dreg),                        \
      VORNALI_OP(op_##OP##_##SZ##_##SRC##_##DST));

#define EXTENDED_PREDEC_FORMS(X, OP, SZ)                                                             \
  X(OP, SZ, dn, dn) X(OP, SZ, predec, predec) X(OP, SZ, predec7, predec) X(OP, SZ, predec, predec7) \
  X(OP, SZ, predec7, predec7)
#define EXTENDED_POSTINC_FORMS(X, OP, SZ) \
  X(OP, SZ, postinc, postinc) X(OP, SZ, postinc7, postinc) X(OP, SZ, postinc, postinc7) X(OP, SZ, postinc7, postinc7)

#define EXTENDED_ROWS(X)                                                                                   \
  EXTENDED_PREDEC_FORMS(X, addx, b) EXTENDED_PREDEC_FORMS(X, addx, w) EXTENDED_PREDEC_FORMS(X, addx, l)     \
  EXTENDED_PREDEC_FORMS(X, subx, b) EXTENDED_PREDEC_FORMS(X, subx, w) EXTENDED_PREDEC_FORMS(X, subx, l)     \
  EXTENDED_PREDEC_FORMS(X, abcd, b) EXTENDED_PREDEC_FORMS(X, sbcd, b)                                      \
  EXTENDED_POSTINC_FORMS(X, cmpm, b) EXTENDED_POSTINC_FORMS(X, cmpm, w) EXTENDED_POSTINC_FORMS(X, cmpm, l)

EXTENDED_ROWS(EXTENDED_HANDLER)

namespace cpu {
void register_extended_forms() { EXTENDED_ROWS(EXTENDED_REGISTER) }
}  // namespace cpu
