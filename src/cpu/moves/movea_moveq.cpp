// MOVEA.W, MOVEA.L and MOVEQ.
#include "cpu/forms.h"
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
namespace {

// MOVEA costs what a MOVE of the same size to a data register costs.
template <class S, class Src>
constexpr int movea_cycles = 4 + Src::template ea_time<S>;

// The loaded value replaces the register whole, after the source's own (An)+ or -(An)
// step, and no flag changes.
template <class S, class Src>
inline void movea_body() {
  u32 value = Src::template read<S>(src_reg());
  if constexpr (S::bytes == 2) value = sext16(value);
  areg(dst_reg()) = value;
  slice_cycles_left -= movea_cycles<S, Src>;
}

constexpr u32 movea_line(const char *size) { return size[0] == 'w' ? 0x3040 : 0x2040; }

}  // namespace
}  // namespace cpu

#define MOVEA_HANDLER(SZ, SRC) \
  VORNALI_HANDLER(op_movea_##SZ##_##SRC##_an) { cpu::movea_body<cpu::sz::SZ, cpu::ea::SRC>(); }
VORNALI_EA_ALL(MOVEA_HANDLER, w)
VORNALI_EA_ALL(MOVEA_HANDLER, l)

VORNALI_HANDLER(op_moveq_l_quick_dn) {
  const u32 value = cpu::sext8(current_opcode);
  cpu::dreg(cpu::dst_reg()) = value;
  carry_word = 0;
  overflow_word = 0;
  nonzero_word = value;
  negative_word = value;  // bit 7 of the sign-extended byte is the sign
  slice_cycles_left -= 4;
}

#define MOVEA_REGISTER(SZ, SRC) \
  put_ea_form<ea::SRC>(movea_line(#SZ), 0x0E00, VORNALI_OP(op_movea_##SZ##_##SRC##_an));

namespace cpu {
void register_movea_moveq_forms() {
  VORNALI_EA_ALL(MOVEA_REGISTER, w)
  VORNALI_EA_ALL(MOVEA_REGISTER, l)
  for_each_submask(0x0EFF, [](u32 x) { put_opcode(0x7000 | x, VORNALI_OP(op_moveq_l_quick_dn)); });
}
}  // namespace cpu
