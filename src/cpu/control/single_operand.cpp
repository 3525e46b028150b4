// NEGX, CLR, NEG, NOT and TST: one template over instruction, size and operand form.
#include "cpu/forms.h"
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
namespace {

// Each instruction: its opcode bits 15-8, whether it reads and writes its operand, and its
// result with the condition codes. Results are left as computed in 32 bits; the write
// routines keep only the operand's low bits.
namespace unop {
struct negx {
  static constexpr u32 base = 0x4000;
  static constexpr bool reads = true, writes = true;
  template <class S>
  static u32 apply(u32 s) {
    const u32 r = 0u - s - extend_bit();
    if constexpr (S::bytes == 4) {
      // The long form takes its borrow from the result alone: set exactly when r is not 0.
      carry_word = ((r | (0u - r)) >> 31) << 8;
    } else {
      carry_word = r >> S::flag_shift;  // the borrow out of the operand lands in bit 8
    }
    extend_word = carry_word;
    overflow_word = (s & r) >> S::flag_shift;
    negative_word = r >> S::flag_shift;
    nonzero_word |= r & S::mask;  // Z can only be cleared
    return r;
  }
};
struct clr {
  static constexpr u32 base = 0x4200;
  static constexpr bool reads = false, writes = true;
  template <class S>
  static u32 apply(u32) {
    set_logic_flags<S>(0);
    return 0;
  }
};
struct neg {
  static constexpr u32 base = 0x4400;
  static constexpr bool reads = true, writes = true;
  template <class S>
  static u32 apply(u32 s) {
    const u32 r = 0u - s;
    set_sub_flags<S>(s, 0, r);
    return r;
  }
};
struct not_ {
  static constexpr u32 base = 0x4600;
  static constexpr bool reads = true, writes = true;
  template <class S>
  static u32 apply(u32 s) {
    const u32 r = ~s;
    set_logic_flags<S>(r);
    return r;
  }
};
struct tst {
  static constexpr u32 base = 0x4A00;
  static constexpr bool reads = true, writes = false;
  template <class S>
  static u32 apply(u32 s) {
    set_logic_flags<S>(s);
    return s;
  }
};
}  // namespace unop

// TST costs 4 plus the effective-address time; the others 4 (6 for a long in a register)
// or 8 (12 for a long) plus the effective-address time on memory.
template <class Op, class S, class D>
constexpr int unary_cycles() {
  if constexpr (!Op::writes) return 4 + D::template ea_time<S>;
  if constexpr (D::is_dreg) return S::bytes == 4 ? 6 : 4;
  return (S::bytes == 4 ? 12 : 8) + D::template ea_time<S>;
}

template <class Op, class S, class D>
inline void unary_body() {
  const unsigned n = src_reg();
  if constexpr (D::is_dreg) {
    const u32 r = Op::template apply<S>(Op::reads ? D::template read<S>(n) : 0);
    if constexpr (Op::writes) D::template write<S>(n, r);
  } else {
    const u32 a = D::template addr<S>(n);
    const u32 r = Op::template apply<S>(Op::reads ? S::read(a) : 0);
    if constexpr (Op::writes) S::write(a, r);
  }
  slice_cycles_left -= unary_cycles<Op, S, D>();
}

}  // namespace
}  // namespace cpu

// Instruction rows: name token, then the operation record.
#define UNARY_OPERATIONS(X, ...) \
  X(__VA_ARGS__, negx, negx) X(__VA_ARGS__, clr, clr) X(__VA_ARGS__, neg, neg) \
  X(__VA_ARGS__, not, not_) X(__VA_ARGS__, tst, tst)
#define UNARY_SIZES(X, NAME, OP) X(NAME, OP, b) X(NAME, OP, w) X(NAME, OP, l)

#define UNARY_HANDLER(NAME, OP, SZ, DST) \
  VORNALI_HANDLER(op_##NAME##_##SZ##_##DST) { cpu::unary_body<cpu::unop::OP, cpu::sz::SZ, cpu::ea::DST>(); }
#define UNARY_HANDLERS(NAME, OP, SZ) VORNALI_EA_DATA_ALTERABLE(UNARY_HANDLER, NAME, OP, SZ)
#define UNARY_HANDLERS_OF(UNUSED, NAME, OP) UNARY_SIZES(UNARY_HANDLERS, NAME, OP)
UNARY_OPERATIONS(UNARY_HANDLERS_OF, _)

#define UNARY_REGISTER(NAME, OP, SZ, DST) \
  put_ea_form<ea::DST>(unop::OP::base | sz::SZ::size_field, 0, VORNALI_OP(op_##NAME##_##SZ##_##DST));
#define UNARY_REGISTERS(NAME, OP, SZ) VORNALI_EA_DATA_ALTERABLE(UNARY_REGISTER, NAME, OP, SZ)
#define UNARY_REGISTERS_OF(UNUSED, NAME, OP) UNARY_SIZES(UNARY_REGISTERS, NAME, OP)

namespace cpu {
void register_single_operand_forms() { UNARY_OPERATIONS(UNARY_REGISTERS_OF, _) }
}  // namespace cpu
