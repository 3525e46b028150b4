// OR, AND, SUB, ADD and CMP <ea>,Dn: one template over operation, size and source form.
#include "cpu/arith/alu_rules.h"
#include "cpu/arith/arith.h"
#include "cpu/forms.h"

namespace cpu {
namespace {

// Each operation: its opcode line and its rule (alu_rules.h); Dn receives the result
// unless the rule only compares.
struct alu_or : alu::or_rule {
  static constexpr u32 line = 0x8000;
};
struct alu_and : alu::and_rule {
  static constexpr u32 line = 0xC000;
};
struct alu_sub : alu::sub_rule {
  static constexpr u32 line = 0x9000;
};
struct alu_add : alu::add_rule {
  static constexpr u32 line = 0xD000;
};
struct alu_cmp : alu::cmp_rule {
  static constexpr u32 line = 0xB000;
};

// Byte and word: 4 plus the source's time. Long: 6 plus the long source time, and 2 more
// for a register or immediate source except for CMP (which writes nothing).
template <class Op, class S, class Src>
constexpr int arith_dn_cycles() {
  if constexpr (S::bytes == 4)
    return 6 + Src::template ea_time<S> + (Op::writes && !Src::is_memory ? 2 : 0);
  else
    return 4 + Src::template ea_time<S>;
}

template <class Op, class S, class Src>
inline void arith_dn_body() {
  if constexpr (S::bytes == 1 && Src::is_areg) {
    arith::halt_processor();
  } else {
    const u32 s = Src::template read<S>(src_reg());
    u32 &dn = dreg(dst_reg());
    const u32 r = Op::template apply<S>(s, dn & S::mask);
    if constexpr (Op::writes) store_low<S::mask>(dn, r);
    slice_cycles_left -= arith_dn_cycles<Op, S, Src>();
  }
}

}  // namespace
}  // namespace cpu

#define ARITH_DN_HANDLER(OP, SZ, SRC) \
  VORNALI_HANDLER(op_##OP##_##SZ##_##SRC##_dn) { cpu::arith_dn_body<cpu::alu_##OP, cpu::sz::SZ, cpu::ea::SRC>(); }
#define ARITH_DN_REGISTER(OP, SZ, SRC)                                                          \
  put_ea_form<ea::SRC>(alu_##OP::line | sz::SZ::size_field, 0x0E00, VORNALI_OP(op_##OP##_##SZ##_##SRC##_dn));

// OR and AND take the data forms, SUB, ADD and CMP every form (the byte form on An halts).
#define ARITH_DN_ROWS(X)                                                                         \
  VORNALI_EA_DATA(X, or, b) VORNALI_EA_DATA(X, or, w) VORNALI_EA_DATA(X, or, l)                  \
  VORNALI_EA_DATA(X, and, b) VORNALI_EA_DATA(X, and, w) VORNALI_EA_DATA(X, and, l)               \
  VORNALI_EA_ALL(X, sub, b) VORNALI_EA_ALL(X, sub, w) VORNALI_EA_ALL(X, sub, l)                  \
  VORNALI_EA_ALL(X, add, b) VORNALI_EA_ALL(X, add, w) VORNALI_EA_ALL(X, add, l)                  \
  VORNALI_EA_ALL(X, cmp, b) VORNALI_EA_ALL(X, cmp, w) VORNALI_EA_ALL(X, cmp, l)

ARITH_DN_ROWS(ARITH_DN_HANDLER)

namespace cpu {
void register_arith_dn_forms() { ARITH_DN_ROWS(ARITH_DN_REGISTER) }
}  // namespace cpu
