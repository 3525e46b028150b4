// Shifts and rotates of a data register, the count in the opcode word (1-8) or in a data
// register (0-63): one template over operation, size and count source.
#include "cpu/arith/arith.h"

namespace cpu {
namespace {

// Count in bits 11-9 of the opcode word, 0 meaning 8.
struct count_quick {
  static constexpr u32 field = 0x00;
  static unsigned count() { return quick_data(); }
};
// Count in data register bits 11-9, all 32 bits taken modulo 64.
struct count_dn {
  static constexpr u32 field = 0x20;
  static unsigned count() { return dreg(dst_reg()) & 63; }
};

// Opcode fields of each operation: bits 4-3 the type, bit 8 the direction.
template <class Op>
constexpr u32 shift_fields() {
  return (Op::type << 3) | (Op::left << 8);
}

// 2 cycles per position on top of 6 (8 for a long by a count in the opcode).
template <class S, class Count>
constexpr int shift_base = S::bytes == 4 && std::is_same_v<Count, count_quick> ? 8 : 6;

template <class Op, class S, class Count>
inline void shift_reg_body() {
  // The count is taken before the result is written (the count register may be Dy).
  const unsigned n = Count::count();
  u32 &dy = dreg(src_reg());
  const u32 r = Op::template apply<S>(dy & S::mask, n);
  store_low<S::mask>(dy, r);
  slice_cycles_left -= shift_base<S, Count> + 2 * static_cast<int>(n);
}

}  // namespace
}  // namespace cpu

#define SHIFT_REG_HANDLER(OP, SZ, COUNT) \
  VORNALI_HANDLER(op_##OP##_##SZ##_##COUNT##_dn) { cpu::shift_reg_body<cpu::arith::OP, cpu::sz::SZ, cpu::count_##COUNT>(); }
#define SHIFT_REG_REGISTER(OP, SZ, COUNT)                                                                   \
  put_ea_form<ea::dn>(0xE000 | shift_fields<arith::OP>() | sz::SZ::size_field | count_##COUNT::field, 0x0E00, \
                      VORNALI_OP(op_##OP##_##SZ##_##COUNT##_dn));

#define SHIFT_REG_SIZES(X, OP)                                                        \
  X(OP, b, quick) X(OP, w, quick) X(OP, l, quick) X(OP, b, dn) X(OP, w, dn) X(OP, l, dn)
#define SHIFT_REG_ROWS(X)                                                                                         \
  SHIFT_REG_SIZES(X, asl) SHIFT_REG_SIZES(X, asr) SHIFT_REG_SIZES(X, lsl) SHIFT_REG_SIZES(X, lsr)                 \
  SHIFT_REG_SIZES(X, rol) SHIFT_REG_SIZES(X, ror) SHIFT_REG_SIZES(X, roxl) SHIFT_REG_SIZES(X, roxr)

SHIFT_REG_ROWS(SHIFT_REG_HANDLER)

namespace cpu {
void register_shift_reg_forms() { SHIFT_REG_ROWS(SHIFT_REG_REGISTER) }
}  // namespace cpu
