// BTST, BCHG, BCLR and BSET with the bit number in a data register (dynamic form) or in an
// extension word (static form): one template over operation, bit-number source and
// destination form. On Dn the bit number counts modulo 32, on a memory byte modulo 8. Only Z
// changes: it shows the tested bit as it was before the change.
#include "cpu/forms.h"
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
namespace {

struct btst {
  static constexpr u32 op_bits = 0x00;
  static constexpr bool writes = false;
  static u32 apply(u32 v, u32) { return v; }
};
struct bchg {
  static constexpr u32 op_bits = 0x40;
  static constexpr bool writes = true;
  static u32 apply(u32 v, u32 mask) { return v ^ mask; }
};
struct bclr {
  static constexpr u32 op_bits = 0x80;
  static constexpr bool writes = true;
  static u32 apply(u32 v, u32 mask) { return v & ~mask; }
};
struct bset {
  static constexpr u32 op_bits = 0xC0;
  static constexpr bool writes = true;
  static u32 apply(u32 v, u32 mask) { return v | mask; }
};

// Where the bit number comes from: `dn` (the register in bits 11-9) or `imm` (an extension
// word, read before the destination's own extension words).
template <class Src>
inline u32 bit_number() {
  if constexpr (Src::is_dreg)
    return dreg(dst_reg());
  else
    return fetch_word();
}

// On Dn: BTST 6, BCHG and BSET 8, BCLR 10 (the figures for bits 16-31, whatever the bit),
// 4 more for the static form. On memory: 4 (BTST) or 8 plus the byte effective-address time,
// 4 more for the static form.
template <class Op, class Src, class D>
constexpr int bit_cycles() {
  constexpr int extra = Src::is_imm ? 4 : 0;
  if constexpr (D::is_dreg) {
    if constexpr (std::is_same_v<Op, btst>) return 6 + extra;
    if constexpr (std::is_same_v<Op, bclr>) return 10 + extra;
    return 8 + extra;
  } else {
    return (Op::writes ? 8 : 4) + extra + D::template ea_time<sz::b>;
  }
}

template <class Op, class Src, class D>
inline void bit_body() {
  const u32 number = bit_number<Src>();
  const unsigned n = src_reg();
  if constexpr (D::is_dreg) {
    const u32 mask = 1u << (number & 31);
    u32 &reg = dreg(n);
    nonzero_word = reg & mask;
    if constexpr (Op::writes) reg = Op::apply(reg, mask);
  } else if constexpr (D::is_imm) {
    // BTST Dn,#imm: the operand is the low byte of the extension word.
    const u32 byte = D::template read<sz::b>(n);
    nonzero_word = byte & (1u << (number & 7));
  } else {
    const u32 a = D::template addr<sz::b>(n);
    const u32 byte = read_b(a);
    const u32 mask = 1u << (number & 7);
    nonzero_word = byte & mask;
    // The byte is written back even when the bit already had its new value.
    if constexpr (Op::writes) write_b(a, Op::apply(byte, mask));
  }
  slice_cycles_left -= bit_cycles<Op, Src, D>();
}

}  // namespace
}  // namespace cpu

// A data-register destination makes the long form, every other destination the byte form.
#define BIT_HANDLER_DN(OP, SRC) \
  VORNALI_HANDLER(op_##OP##_l_##SRC##_dn) { cpu::bit_body<cpu::OP, cpu::ea::SRC, cpu::ea::dn>(); }
#define BIT_HANDLER_MEM(OP, SRC, FORM) \
  VORNALI_HANDLER(op_##OP##_b_##SRC##_##FORM) { cpu::bit_body<cpu::OP, cpu::ea::SRC, cpu::ea::FORM>(); }

// BTST also reads the PC-relative forms and, with the bit number in a register, an immediate
// byte; BCHG, BCLR and BSET take the data-alterable forms only.
#define BIT_EXTRA_BTST_DN(X, ...) X(__VA_ARGS__, pcdisp) X(__VA_ARGS__, pcindex) X(__VA_ARGS__, imm)
#define BIT_EXTRA_BTST_IMM(X, ...) X(__VA_ARGS__, pcdisp) X(__VA_ARGS__, pcindex)
#define BIT_EXTRA_NONE(X, ...)

#define BIT_FAMILY(X_DN, X_MEM, OP, SRC, EXTRA) \
  X_DN(OP, SRC)                                 \
  VORNALI_EA_MEMORY_ALTERABLE(X_MEM, OP, SRC)   \
  EXTRA(X_MEM, OP, SRC)

#define BIT_FAMILIES(X_DN, X_MEM)                              \
  BIT_FAMILY(X_DN, X_MEM, btst, dn, BIT_EXTRA_BTST_DN)         \
  BIT_FAMILY(X_DN, X_MEM, bchg, dn, BIT_EXTRA_NONE)            \
  BIT_FAMILY(X_DN, X_MEM, bclr, dn, BIT_EXTRA_NONE)            \
  BIT_FAMILY(X_DN, X_MEM, bset, dn, BIT_EXTRA_NONE)            \
  BIT_FAMILY(X_DN, X_MEM, btst, imm, BIT_EXTRA_BTST_IMM)       \
  BIT_FAMILY(X_DN, X_MEM, bchg, imm, BIT_EXTRA_NONE)           \
  BIT_FAMILY(X_DN, X_MEM, bclr, imm, BIT_EXTRA_NONE)           \
  BIT_FAMILY(X_DN, X_MEM, bset, imm, BIT_EXTRA_NONE)

BIT_FAMILIES(BIT_HANDLER_DN, BIT_HANDLER_MEM)

namespace cpu {
namespace {
// Dynamic form 0000 rrr1 oo mmm xxx (register field free), static form 0000 1000 oo mmm xxx.
template <class Src>
constexpr u32 bit_base() {
  return Src::is_dreg ? 0x0100 : 0x0800;
}
template <class Src>
constexpr u32 bit_free() {
  return Src::is_dreg ? 0x0E00 : 0;
}
}  // namespace
}  // namespace cpu

#define BIT_REGISTER_DN(OP, SRC)                                                                  \
  put_ea_form<ea::dn>(bit_base<ea::SRC>() | OP::op_bits, bit_free<ea::SRC>(),                     \
                      VORNALI_OP(op_##OP##_l_##SRC##_dn));
#define BIT_REGISTER_MEM(OP, SRC, FORM)                                                           \
  put_ea_form<ea::FORM>(bit_base<ea::SRC>() | OP::op_bits, bit_free<ea::SRC>(),                   \
                        VORNALI_OP(op_##OP##_b_##SRC##_##FORM));

namespace cpu {
void register_bit_forms() { BIT_FAMILIES(BIT_REGISTER_DN, BIT_REGISTER_MEM) }
}  // namespace cpu
