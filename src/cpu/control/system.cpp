// TRAP, TRAPV, STOP, RESET and NOP.
#include "cpu/control/status_register.h"
#include "cpu/ops.h"
#include "cpu/optable.h"

// TRAP #n: vector 32 + n, the address of the next instruction stacked.
VORNALI_HANDLER(op_trap_vector) {
  core_take_exception(32 + static_cast<int>(current_opcode & 15));
  slice_cycles_left -= 4;
}

VORNALI_HANDLER(op_trapv) {
  if (overflow_word & 0x80) core_take_exception(7);
  slice_cycles_left -= 4;
}

// STOP #imm: takes the new SR, then stops the processor. The slice ends at once and counts as
// executed in full; no instruction runs until an interrupt request clears the stopped state.
VORNALI_HANDLER(op_stop_imm) {
  if (cpu::privilege_violation()) return;
  cpu::enter_new_sr(fetch_word() & 0xA71F);
  live_context.exec_state |= es_stopped;
  slice_cycles_left = -4;
}

// RESET drives the reset line for the devices; the machine has nothing to reset there.
VORNALI_HANDLER(op_reset) {
  if (cpu::privilege_violation()) return;
  slice_cycles_left -= 132;
}

VORNALI_HANDLER(op_nop) { slice_cycles_left -= 4; }

namespace cpu {
void register_system_forms() {
  for (u32 n = 0; n < 16; n++) put_opcode(0x4E40 | n, VORNALI_OP(op_trap_vector));
  put_opcode(0x4E70, VORNALI_OP(op_reset));
  put_opcode(0x4E71, VORNALI_OP(op_nop));
  put_opcode(0x4E72, VORNALI_OP(op_stop_imm));
  put_opcode(0x4E76, VORNALI_OP(op_trapv));
}
}  // namespace cpu
