// OR, AND, SUB, ADD and EOR Dn,<ea>: one read-modify-write template over operation, size
// and destination form (EOR also into a data register).
#include "cpu/arith/alu_rules.h"
#include "cpu/arith/arith.h"
#include "cpu/forms.h"

namespace cpu {
namespace {

// Each operation: its opcode line and its rule (alu_rules.h). ADD and SUB hand their
// result on uncut: a bank routine receives the carry bit or the borrow's sign bits above
// the datum.
struct mem_or : alu::or_rule {
  static constexpr u32 line = 0x8000;
};
struct mem_and : alu::and_rule {
  static constexpr u32 line = 0xC000;
};
struct mem_eor : alu::eor_rule {
  static constexpr u32 line = 0xB000;
};
struct mem_sub : alu::sub_rule {
  static constexpr u32 line = 0x9000;
};
struct mem_add : alu::add_rule {
  static constexpr u32 line = 0xD000;
};

// Byte and word: 8 plus the destination's time; long: 12 plus the long time. EOR into Dn:
// 4, 4 and 8.
template <class S, class Dst>
constexpr int arith_mem_cycles() {
  if constexpr (Dst::is_dreg)
    return S::bytes == 4 ? 8 : 4;
  else
    return (S::bytes == 4 ? 12 : 8) + Dst::template ea_time<S>;
}

template <class Op, class S, class Dst>
inline void arith_mem_body() {
  const u32 s = dreg(dst_reg()) & S::mask;
  if constexpr (Dst::is_dreg) {
    u32 &dy = dreg(src_reg());
    const u32 r = Op::template apply<S>(s, dy & S::mask);
    store_low<S::mask>(dy, r);
  } else {
    // The address is formed once (stepping the register first); the whole operand is read
    // before any of it is written.
    const u32 a = Dst::template addr<S>(src_reg());
    const u32 d = S::read(a);
    S::write(a, Op::template apply<S>(s, d));
  }
  slice_cycles_left -= arith_mem_cycles<S, Dst>();
}

// Bit 8 of the opcode sends the result to the effective address.
constexpr u32 to_memory_bit = 0x100;

}  // namespace
}  // namespace cpu

#define ARITH_MEM_HANDLER(OP, SZ, DST) \
  VORNALI_HANDLER(op_##OP##_##SZ##_dn_##DST) { cpu::arith_mem_body<cpu::mem_##OP, cpu::sz::SZ, cpu::ea::DST>(); }
#define ARITH_MEM_REGISTER(OP, SZ, DST)                                                     \
  put_ea_form<ea::DST>(mem_##OP::line | to_memory_bit | sz::SZ::size_field, 0x0E00,        \
                       VORNALI_OP(op_##OP##_##SZ##_dn_##DST));

// Memory destinations for OR, AND, SUB and ADD; EOR also reaches a data register.
#define ARITH_MEM_SIZES(X, OP) \
  VORNALI_EA_MEMORY_ALTERABLE(X, OP, b) VORNALI_EA_MEMORY_ALTERABLE(X, OP, w) VORNALI_EA_MEMORY_ALTERABLE(X, OP, l)
#define ARITH_MEM_ROWS(X)                                                                                      \
  ARITH_MEM_SIZES(X, or) ARITH_MEM_SIZES(X, and) ARITH_MEM_SIZES(X, sub) ARITH_MEM_SIZES(X, add)               \
  VORNALI_EA_DATA_ALTERABLE(X, eor, b) VORNALI_EA_DATA_ALTERABLE(X, eor, w) VORNALI_EA_DATA_ALTERABLE(X, eor, l)

ARITH_MEM_ROWS(ARITH_MEM_HANDLER)

namespace cpu {
void register_arith_mem_forms() { ARITH_MEM_ROWS(ARITH_MEM_REGISTER) }
}  // namespace cpu
