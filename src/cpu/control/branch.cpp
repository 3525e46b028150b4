// Bcc, BRA, BSR (byte and word displacements) and DBcc.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
namespace {

// Pushes a return address: A7 is lowered first, then the high word and the low word.
inline void push_return(u32 r) {
  u32 &sp = areg(7);
  sp -= 4;
  write_l(sp, r);
}

// Conditional byte branch: the displacement byte with bit 0 dropped, so the target is
// always even and never raises an address error. Inside the page of the branch the PC
// simply moves through the page's host memory; a target in another page is rebased, so
// that execution never runs on outside the host memory of the bank that serves it.
template <unsigned CC>
inline void bcc_b_body() {
  if (condition_true<CC>()) {
    const u32 d = sext8(current_opcode & 0xFE);
    const u32 from = current_pc();
    const u32 to = from + d;
    if (((from ^ to) & 0xFF0000) == 0)
      pc_ptr += static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<s32>(d)));
    else
      rebase_pc(to);
    slice_cycles_left -= 10;
  } else {
    slice_cycles_left -= 8;
  }
}

// A taken branch to target. An even target in the page of the instruction is reached by
// moving the PC through the page's host memory, as the conditional byte branches do; any
// other target is rebased, an odd one with the address error. False when the error was
// raised (the slice then ends).
inline bool branch_to(u32 target) {
  const u32 at = current_pc();
  if (((at ^ target) & 0xFF0001) == 0) {
    pc_ptr += static_cast<uintptr_t>(static_cast<intptr_t>(static_cast<s32>(target - at)));
    return true;
  }
  return jump_to(target);
}

inline void bra_b_body() {
  if (!branch_to(current_pc() + sext8(current_opcode))) return;
  slice_cycles_left -= 10;
}

inline void bsr_b_body() {
  const u32 next = current_pc();
  push_return(next);
  if (!jump_to(next + sext8(current_opcode))) return;
  slice_cycles_left -= 18;
}

// Word forms: the target is the address of the displacement word plus the displacement.
template <unsigned CC>
inline void bcc_w_body() {
  if constexpr (CC != 0) {
    if (!condition_true<CC>()) {
      pc_ptr += 2;
      slice_cycles_left -= 12;
      return;
    }
  }
  const u32 base = current_pc();
  const u32 d = sext16(fetch_word());
  if (!branch_to(base + d)) return;
  slice_cycles_left -= 10;
}

inline void bsr_w_body() {
  const u32 base = current_pc();
  push_return(base + 2);
  const u32 d = sext16(fetch_word());
  if (!jump_to(base + d)) return;
  slice_cycles_left -= 18;
}

template <unsigned CC>
inline void dbcc_body() {
  if (condition_true<CC>()) {
    pc_ptr += 2;
    slice_cycles_left -= 12;
    return;
  }
  u32 &dn = dreg(src_reg());
  const u32 count = dn & 0xFFFF;
  store_low<0xFFFF>(dn, count - 1);
  if (count == 0) {
    pc_ptr += 2;
    slice_cycles_left -= 14;
    return;
  }
  const u32 base = current_pc();
  const u32 d = sext16(fetch_word());
  if (!branch_to(base + d)) return;
  slice_cycles_left -= 10;
}

void register_byte_branch(u32 cc, opcode_handler handler, const char *name) {
  for (u32 d = 1; d < 0x100; d++) put_opcode(0x6000 | (cc << 8) | d, handler, name);
}

}  // namespace
}  // namespace cpu

// The conditions of Bcc (2-15); 0 and 1 are BRA and BSR.
#define BRANCH_CONDITIONS(X) \
  X(2, hi) X(3, ls) X(4, cc) X(5, cs) X(6, ne) X(7, eq) X(8, vc) X(9, vs) \
  X(10, pl) X(11, mi) X(12, ge) X(13, lt) X(14, gt) X(15, le)
#define ALL_CONDITIONS(X) X(0, t) X(1, f) BRANCH_CONDITIONS(X)

#define BCC_HANDLERS(CC, NAME)                                          \
  VORNALI_HANDLER(op_b##NAME##_b_rel) { cpu::bcc_b_body<CC>(); }                  \
  VORNALI_HANDLER(op_b##NAME##_w_rel) { cpu::bcc_w_body<CC>(); }
BRANCH_CONDITIONS(BCC_HANDLERS)

VORNALI_HANDLER(op_bra_b_rel) { cpu::bra_b_body(); }
VORNALI_HANDLER(op_bra_w_rel) { cpu::bcc_w_body<0>(); }
VORNALI_HANDLER(op_bsr_b_rel) { cpu::bsr_b_body(); }
VORNALI_HANDLER(op_bsr_w_rel) { cpu::bsr_w_body(); }

#define DBCC_HANDLER(CC, NAME) \
  VORNALI_HANDLER(op_db##NAME##_w_dn_rel) { cpu::dbcc_body<CC>(); }
ALL_CONDITIONS(DBCC_HANDLER)

#define BCC_REGISTER(CC, NAME)                                   \
  register_byte_branch(CC, VORNALI_OP(op_b##NAME##_b_rel));      \
  put_opcode(0x6000 | ((CC) << 8), VORNALI_OP(op_b##NAME##_w_rel));
#define DBCC_REGISTER(CC, NAME) \
  for (u32 r = 0; r < 8; r++) put_opcode(0x50C8 | ((CC) << 8) | r, VORNALI_OP(op_db##NAME##_w_dn_rel));

namespace cpu {
void register_branch_forms() {
  register_byte_branch(0, VORNALI_OP(op_bra_b_rel));
  put_opcode(0x6000, VORNALI_OP(op_bra_w_rel));
  register_byte_branch(1, VORNALI_OP(op_bsr_b_rel));
  put_opcode(0x6100, VORNALI_OP(op_bsr_w_rel));
  BRANCH_CONDITIONS(BCC_REGISTER)
  ALL_CONDITIONS(DBCC_REGISTER)
}
}  // namespace cpu
