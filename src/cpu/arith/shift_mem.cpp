// Shifts and rotates of one word in memory by one position: one template over operation
// and operand form, on the same shift rules as the register forms.
#include "cpu/arith/arith.h"
#include "cpu/forms.h"

namespace cpu {
namespace {

// Opcode fields of each operation: bits 10-9 the type, bit 8 the direction.
template <class Op>
constexpr u32 shift_mem_fields() {
  return (Op::type << 9) | (Op::left << 8);
}

template <class Op, class Dst>
inline void shift_mem_body() {
  const u32 a = Dst::template addr<sz::w>(src_reg());
  const u32 w = read_w(a);
  write_w(a, Op::template apply<sz::w>(w, 1));
  slice_cycles_left -= 8 + Dst::template ea_time<sz::w>;
}

}  // namespace
}  // namespace cpu

#define SHIFT_MEM_HANDLER(OP, DST) \
  VORNALI_HANDLER(op_##OP##_w_##DST) { cpu::shift_mem_body<cpu::arith::OP, cpu::ea::DST>(); }
#define SHIFT_MEM_REGISTER(OP, DST) \
  put_ea_form<ea::DST>(0xE0C0 | shift_mem_fields<arith::OP>(), 0, VORNALI_OP(op_##OP##_w_##DST));

#define SHIFT_MEM_ROWS(X)                                                                        \
  VORNALI_EA_MEMORY_ALTERABLE(X, asl) VORNALI_EA_MEMORY_ALTERABLE(X, asr)                        \
  VORNALI_EA_MEMORY_ALTERABLE(X, lsl) VORNALI_EA_MEMORY_ALTERABLE(X, lsr)                        \
  VORNALI_EA_MEMORY_ALTERABLE(X, rol) VORNALI_EA_MEMORY_ALTERABLE(X, ror)                        \
  VORNALI_EA_MEMORY_ALTERABLE(X, roxl) VORNALI_EA_MEMORY_ALTERABLE(X, roxr)

SHIFT_MEM_ROWS(SHIFT_MEM_HANDLER)

namespace cpu {
void register_shift_mem_forms() { SHIFT_MEM_ROWS(SHIFT_MEM_REGISTER) }
}  // namespace cpu
