// ORI, ANDI, SUBI, ADDI, EORI and CMPI #imm,<ea>: one template over operation, size and
// destination form.
#include "cpu/arith/alu_rules.h"
#include "cpu/forms.h"
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
namespace {

// Each operation: its opcode bits 11-8 and its rule (alu_rules.h), whether it writes its
// result back among them. The result is left as computed in 32 bits: ADDI and SUBI hand
// carries above the operand size on to the write routine, which keeps only the low bits.
namespace immop {
struct ori : alu::or_rule {
  static constexpr u32 base = 0x0000;
};
struct andi : alu::and_rule {
  static constexpr u32 base = 0x0200;
};
struct subi : alu::sub_rule {
  static constexpr u32 base = 0x0400;
};
struct addi : alu::add_rule {
  static constexpr u32 base = 0x0600;
};
struct eori : alu::eor_rule {
  static constexpr u32 base = 0x0A00;
};
struct cmpi : alu::cmp_rule {
  static constexpr u32 base = 0x0C00;
};
}  // namespace immop

// Every long form to a data register costs 16 (ANDI.L included), CMPI.L 14; the memory
// forms cost a base plus the effective-address time.
template <class Op, class S, class D>
constexpr int immediate_cycles() {
  constexpr bool compare = !Op::writes;
  if constexpr (D::is_dreg) {
    if constexpr (S::bytes == 4) return compare ? 14 : 16;
    return 8;
  } else {
    if constexpr (S::bytes == 4) return (compare ? 12 : 20) + D::template ea_time<S>;
    return (compare ? 8 : 12) + D::template ea_time<S>;
  }
}

template <class Op, class S, class D>
inline void immediate_body() {
  const u32 s = S::imm();
  if constexpr (D::is_dreg) {
    const unsigned n = src_reg();
    const u32 r = Op::template apply<S>(s, D::template read<S>(n));
    if constexpr (Op::writes) D::template write<S>(n, r);
  } else {
    const u32 a = D::template addr<S>(src_reg());
    const u32 r = Op::template apply<S>(s, S::read(a));
    if constexpr (Op::writes) S::write(a, r);
  }
  slice_cycles_left -= immediate_cycles<Op, S, D>();
}

}  // namespace
}  // namespace cpu

#define IMMEDIATE_OPERATIONS(X, ...) \
  X(__VA_ARGS__, ori) X(__VA_ARGS__, andi) X(__VA_ARGS__, subi) \
  X(__VA_ARGS__, addi) X(__VA_ARGS__, eori) X(__VA_ARGS__, cmpi)
#define IMMEDIATE_SIZES(X, OP) X(OP, b) X(OP, w) X(OP, l)

#define IMMEDIATE_HANDLER(OP, SZ, DST)                                                       \
  VORNALI_HANDLER(op_##OP##_##SZ##_imm_##DST) {                                             \
    cpu::immediate_body<cpu::immop::OP, cpu::sz::SZ, cpu::ea::DST>();                       \
  }
#define IMMEDIATE_HANDLERS(OP, SZ) VORNALI_EA_DATA_ALTERABLE(IMMEDIATE_HANDLER, OP, SZ)
#define IMMEDIATE_HANDLERS_OF(UNUSED, OP) IMMEDIATE_SIZES(IMMEDIATE_HANDLERS, OP)
IMMEDIATE_OPERATIONS(IMMEDIATE_HANDLERS_OF, _)

#define IMMEDIATE_REGISTER(OP, SZ, DST)                                                           \
  put_ea_form<ea::DST>(immop::OP::base | sz::SZ::size_field, 0, VORNALI_OP(op_##OP##_##SZ##_imm_##DST));
#define IMMEDIATE_REGISTERS(OP, SZ) VORNALI_EA_DATA_ALTERABLE(IMMEDIATE_REGISTER, OP, SZ)
#define IMMEDIATE_REGISTERS_OF(UNUSED, OP) IMMEDIATE_SIZES(IMMEDIATE_REGISTERS, OP)

namespace cpu {
void register_immediate_forms() { IMMEDIATE_OPERATIONS(IMMEDIATE_REGISTERS_OF, _) }
}  // namespace cpu
