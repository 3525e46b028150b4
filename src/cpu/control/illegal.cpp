// The catch-all handler of every undefined opcode word, and the line-A and line-F traps.
// Each moves the PC back to the trapping word and raises its vector; the machine's
// exception hook for these vectors (on_illegal_opcode) decides what the word means.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace {
template <int Vector>
inline void raise_at_opcode() {
  rebase_pc(current_pc() - 2);
  core_take_exception(Vector);
  slice_cycles_left -= 4;
}
}  // namespace

VORNALI_HANDLER(op_illegal) { raise_at_opcode<4>(); }
VORNALI_HANDLER(op_linea) { raise_at_opcode<10>(); }
VORNALI_HANDLER(op_linef) { raise_at_opcode<11>(); }

namespace cpu {
void register_illegal_forms() {
  for (u32 x = 0; x < 0x1000; x++) {
    put_opcode(0xA000 | x, VORNALI_OP(op_linea));
    put_opcode(0xF000 | x, VORNALI_OP(op_linef));
  }
}
}  // namespace cpu
