// Moves of SR, CCR and USP, and ORI, ANDI and EORI with an immediate to CCR and to SR.
//
// The SR lives in the flag words while a slice runs; these handlers build it from them and
// split new values back into them. An SR write that unmasks a pending interrupt level (level
// 7 always counts) or sets T ends the slice at once: the rest of the budget, less the
// instruction's own charge, goes to cycles_set_aside for the core to take the interrupt or
// start the trace step.
#include "cpu/control/status_register.h"
#include "cpu/forms.h"
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
namespace {

inline void write_sr(u32 v, int cost) {
  enter_new_sr(v);
  charge_sr_write(cost);
}

// The implemented bits of the SR; the logic forms mask their immediate with it.
constexpr u32 sr_bits = 0xA71F;
constexpr u32 ccr_bits = 0x1F;

struct ori {
  static u32 sr(u32 old, u32 w) { return old | (w & sr_bits); }
  static u32 ccr(u32 old, u32 w) { return old | (w & ccr_bits); }
};
struct andi {
  static u32 sr(u32 old, u32 w) { return old & (w & sr_bits); }
  static u32 ccr(u32 old, u32 w) { return old & w; }
};
struct eori {
  static u32 sr(u32 old, u32 w) { return old ^ (w & sr_bits); }
  static u32 ccr(u32 old, u32 w) { return old ^ (w & ccr_bits); }
};

template <class Op>
inline void logic_to_ccr() {
  const u32 w = fetch_word();
  split_ccr(Op::ccr(build_sr() & ccr_bits, w));
  slice_cycles_left -= 20;
}

template <class Op>
inline void logic_to_sr() {
  if (privilege_violation()) return;
  const u32 w = fetch_word();
  write_sr(Op::sr(build_sr(), w), 20);
}

// MOVE from SR is not privileged on the 68000. The destination is only written.
template <class D>
inline void move_from_sr() {
  const u32 sr = build_sr();
  if constexpr (D::is_dreg) {
    D::template write<sz::w>(src_reg(), sr);
    slice_cycles_left -= 6;
  } else {
    const u32 a = D::template addr<sz::w>(src_reg());
    write_w(a, sr);
    slice_cycles_left -= 8 + D::template ea_time<sz::w>;
  }
}

// Bits 4-0 of the word are the new condition codes; split_ccr looks at no other bit.
template <class Src>
inline void move_to_ccr() {
  split_ccr(Src::template read<sz::w>(src_reg()));
  slice_cycles_left -= 12 + Src::template ea_time<sz::w>;
}

template <class Src>
inline void move_to_sr() {
  if (privilege_violation()) return;
  write_sr(Src::template read<sz::w>(src_reg()), 12 + Src::template ea_time<sz::w>);
}

}  // namespace
}  // namespace cpu

#define LOGIC_STATUS_ROWS(X) X(ori, 0x0000) X(andi, 0x0200) X(eori, 0x0A00)

#define LOGIC_STATUS_HANDLERS(OP, BASE)                                  \
  VORNALI_HANDLER(op_##OP##_b_imm_ccr) { cpu::logic_to_ccr<cpu::OP>(); }           \
  VORNALI_HANDLER(op_##OP##_w_imm_sr) { cpu::logic_to_sr<cpu::OP>(); }
LOGIC_STATUS_ROWS(LOGIC_STATUS_HANDLERS)

#define MOVE_FROM_SR_HANDLER(_, FORM) \
  VORNALI_HANDLER(op_move_w_sr_##FORM) { cpu::move_from_sr<cpu::ea::FORM>(); }
#define MOVE_TO_CCR_HANDLER(_, FORM) \
  VORNALI_HANDLER(op_move_w_##FORM##_ccr) { cpu::move_to_ccr<cpu::ea::FORM>(); }
#define MOVE_TO_SR_HANDLER(_, FORM) \
  VORNALI_HANDLER(op_move_w_##FORM##_sr) { cpu::move_to_sr<cpu::ea::FORM>(); }
VORNALI_EA_DATA_ALTERABLE(MOVE_FROM_SR_HANDLER, _)
VORNALI_EA_DATA(MOVE_TO_CCR_HANDLER, _)
VORNALI_EA_DATA(MOVE_TO_SR_HANDLER, _)

// MOVE An,USP and MOVE USP,An: in supervisor mode the inactive stack pointer is the USP.
VORNALI_HANDLER(op_move_l_an_usp) {
  if (cpu::privilege_violation()) return;
  live_context.regs[reg_inactive_sp] = cpu::areg(cpu::src_reg());
  slice_cycles_left -= 4;
}

VORNALI_HANDLER(op_move_l_usp_an) {
  if (cpu::privilege_violation()) return;
  cpu::areg(cpu::src_reg()) = live_context.regs[reg_inactive_sp];
  slice_cycles_left -= 4;
}

// xxxx 0000 0011 1100 to CCR, xxxx 0000 0111 1100 to SR.
#define LOGIC_STATUS_REGISTER(OP, BASE)                    \
  put_opcode((BASE) | 0x003C, VORNALI_OP(op_##OP##_b_imm_ccr)); \
  put_opcode((BASE) | 0x007C, VORNALI_OP(op_##OP##_w_imm_sr));

// MOVE SR,<ea> 0100 0000 11, MOVE <ea>,CCR 0100 0100 11, MOVE <ea>,SR 0100 0110 11.
#define MOVE_FROM_SR_REGISTER(_, FORM) put_ea_form<ea::FORM>(0x40C0, 0, VORNALI_OP(op_move_w_sr_##FORM));
#define MOVE_TO_CCR_REGISTER(_, FORM) put_ea_form<ea::FORM>(0x44C0, 0, VORNALI_OP(op_move_w_##FORM##_ccr));
#define MOVE_TO_SR_REGISTER(_, FORM) put_ea_form<ea::FORM>(0x46C0, 0, VORNALI_OP(op_move_w_##FORM##_sr));

namespace cpu {
void register_status_forms() {
  LOGIC_STATUS_ROWS(LOGIC_STATUS_REGISTER)
  VORNALI_EA_DATA_ALTERABLE(MOVE_FROM_SR_REGISTER, _)
  VORNALI_EA_DATA(MOVE_TO_CCR_REGISTER, _)
  VORNALI_EA_DATA(MOVE_TO_SR_REGISTER, _)
  // 0100 1110 0110 xrrr: x 0 An to USP, x 1 USP to An.
  for (u32 r = 0; r < 8; r++) {
    put_opcode(0x4E60 | r, VORNALI_OP(op_move_l_an_usp));
    put_opcode(0x4E68 | r, VORNALI_OP(op_move_l_usp_an));
  }
}
}  // namespace cpu
