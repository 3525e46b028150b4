// JMP, JSR, RTS, RTE, RTR, LINK and UNLK.
#include <type_traits>

#include "cpu/control/status_register.h"
#include "cpu/forms.h"
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
namespace {

// JMP costs by control mode; JSR costs 8 more.
template <class M>
constexpr int jmp_cycles() {
  if constexpr (std::is_same_v<M, ea::ind>) return 8;
  if constexpr (std::is_same_v<M, ea::disp> || std::is_same_v<M, ea::absw> || std::is_same_v<M, ea::pcdisp>) return 10;
  if constexpr (std::is_same_v<M, ea::absl>) return 12;
  if constexpr (std::is_same_v<M, ea::index> || std::is_same_v<M, ea::pcindex>) return 14;
  return 0;
}

template <class M>
inline void jmp_body() {
  const u32 target = M::template addr<sz::l>(src_reg());
  if (!jump_to(target)) return;
  slice_cycles_left -= jmp_cycles<M>();
}

// The target is formed before the push, so JSR (A7) jumps to A7 as it was.
template <class M>
inline void jsr_body() {
  const u32 target = M::template addr<sz::l>(src_reg());
  u32 &sp = areg(7);
  sp -= 4;
  write_l(sp, current_pc());
  if (!jump_to(target)) return;
  slice_cycles_left -= jmp_cycles<M>() + 8;
}

inline u32 pop_long() {
  u32 &sp = areg(7);
  const u32 v = read_l(sp);
  sp += 4;
  return v;
}

inline u32 pop_word() {
  u32 &sp = areg(7);
  const u32 v = read_w(sp);
  sp += 2;
  return v;
}

}  // namespace
}  // namespace cpu

#define JUMP_HANDLERS(UNUSED, MODE)                                      \
  VORNALI_HANDLER(op_jmp_##MODE) { cpu::jmp_body<cpu::ea::MODE>(); }               \
  VORNALI_HANDLER(op_jsr_##MODE) { cpu::jsr_body<cpu::ea::MODE>(); }
VORNALI_EA_CONTROL(JUMP_HANDLERS, _)

VORNALI_HANDLER(op_rts) {
  using namespace cpu;
  if (!jump_to(pop_long())) return;
  slice_cycles_left -= 16;
}

VORNALI_HANDLER(op_rtr) {
  using namespace cpu;
  split_ccr(pop_word());
  if (!jump_to(pop_long())) return;
  slice_cycles_left -= 20;
}

// RTE writes the whole SR. The popped PC is installed without an oddness test. When the
// new SR unmasks a pending level (or level 7 is pending) or sets trace, the slice ends at
// once with the rest of the budget set aside, so that the core takes the interrupt or the
// trace step before the next instruction.
VORNALI_HANDLER(op_rte) {
  using namespace cpu;
  if (privilege_violation()) return;
  split_sr(pop_word());
  rebase_pc(pop_long());
  if (!supervisor_word) exchange_stack_pointers();
  live_context.exec_state &= 0xFFE5;
  charge_sr_write(20);
}

VORNALI_HANDLER(op_link_w_an_imm) {
  using namespace cpu;
  u32 &an = areg(src_reg());
  u32 &sp = areg(7);
  sp -= 4;
  write_l(sp, an);
  const u32 d = sext16(fetch_word());
  an = sp;
  sp += d;
  slice_cycles_left -= 16;
}

// LINK A7 pushes A7 as lowered by the push itself.
VORNALI_HANDLER(op_link_w_a7_imm) {
  using namespace cpu;
  u32 &sp = areg(7);
  sp -= 4;
  write_l(sp, sp);
  const u32 d = sext16(fetch_word());
  sp += d;
  slice_cycles_left -= 16;
}

VORNALI_HANDLER(op_unlk_an) {
  using namespace cpu;
  u32 &an = areg(src_reg());
  const u32 frame = an;
  areg(7) = frame + 4;
  an = read_l(frame);
  slice_cycles_left -= 12;
}

VORNALI_HANDLER(op_unlk_a7) {
  using namespace cpu;
  u32 &sp = areg(7);
  sp = read_l(sp);
  slice_cycles_left -= 12;
}

#define JUMP_REGISTER(UNUSED, MODE)                                  \
  put_ea_form<ea::MODE>(0x4EC0, 0, VORNALI_OP(op_jmp_##MODE));       \
  put_ea_form<ea::MODE>(0x4E80, 0, VORNALI_OP(op_jsr_##MODE));

namespace cpu {
void register_jump_forms() {
  VORNALI_EA_CONTROL(JUMP_REGISTER, _)
  put_opcode(0x4E73, VORNALI_OP(op_rte));
  put_opcode(0x4E75, VORNALI_OP(op_rts));
  put_opcode(0x4E77, VORNALI_OP(op_rtr));
  for (u32 r = 0; r < 7; r++) {
    put_opcode(0x4E50 | r, VORNALI_OP(op_link_w_an_imm));
    put_opcode(0x4E58 | r, VORNALI_OP(op_unlk_an));
  }
  put_opcode(0x4E57, VORNALI_OP(op_link_w_a7_imm));
  put_opcode(0x4E5F, VORNALI_OP(op_unlk_a7));
}
}  // namespace cpu
