// ADDQ and SUBQ: one template over operation, size and destination form.
#include "cpu/forms.h"
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
namespace {

struct addq {
  static constexpr u32 opcode_bit = 0;
  static u32 apply(u32 d, u32 q) { return d + q; }
  template <class S>
  static void flags(u32 q, u32 d, u32 r) {
    set_add_flags<S>(q, d, r);
  }
};

struct subq {
  static constexpr u32 opcode_bit = 0x100;
  static u32 apply(u32 d, u32 q) { return d - q; }
  template <class S>
  static void flags(u32 q, u32 d, u32 r) {
    set_sub_flags<S>(q, d, r);
  }
};

// 4 (byte, word) or 8 (long) on Dn, 8 on An, 8 or 12 plus the effective-address time on memory.
template <class S, class D>
constexpr int quick_cycles() {
  if constexpr (D::is_dreg) return S::bytes == 4 ? 8 : 4;
  if constexpr (D::is_areg) return 8;
  return (S::bytes == 4 ? 12 : 8) + D::template ea_time<S>;
}

template <class Op, class S, class D>
inline void quick_body() {
  const u32 q = quick_data();
  const unsigned n = src_reg();
  if constexpr (D::is_areg) {
    // The whole address register changes, word size included; no flags.
    areg(n) = Op::apply(areg(n), q);
  } else if constexpr (D::is_dreg) {
    const u32 d = dreg(n) & S::mask;
    const u32 r = Op::apply(d, q);
    Op::template flags<S>(q, d, r);
    D::template write<S>(n, r);
  } else {
    const u32 a = D::template addr<S>(n);
    const u32 d = S::read(a);
    const u32 r = Op::apply(d, q);
    Op::template flags<S>(q, d, r);
    // Byte and word results go to the bank routine as computed, bits above the size included.
    S::write(a, r);
  }
  slice_cycles_left -= quick_cycles<S, D>();
}

}  // namespace
}  // namespace cpu

#define QUICK_HANDLER(OP, SZ, FORM) \
  VORNALI_HANDLER(op_##OP##_##SZ##_quick_##FORM) { cpu::quick_body<cpu::OP, cpu::sz::SZ, cpu::ea::FORM>(); }
// Byte size has no address-register form.
#define QUICK_HANDLERS(OP)                         \
  VORNALI_EA_DATA_ALTERABLE(QUICK_HANDLER, OP, b)  \
  VORNALI_EA_ALTERABLE(QUICK_HANDLER, OP, w)       \
  VORNALI_EA_ALTERABLE(QUICK_HANDLER, OP, l)
QUICK_HANDLERS(addq)
QUICK_HANDLERS(subq)

// 0101 qqqx ss mmm rrr: the quick field is free.
#define QUICK_REGISTER(OP, SZ, FORM) \
  put_ea_form<ea::FORM>(0x5000 | OP::opcode_bit | sz::SZ::size_field, 0x0E00, VORNALI_OP(op_##OP##_##SZ##_quick_##FORM));
#define QUICK_REGISTERS(OP)                         \
  VORNALI_EA_DATA_ALTERABLE(QUICK_REGISTER, OP, b)  \
  VORNALI_EA_ALTERABLE(QUICK_REGISTER, OP, w)       \
  VORNALI_EA_ALTERABLE(QUICK_REGISTER, OP, l)

namespace cpu {
void register_quick_forms() {
  QUICK_REGISTERS(addq)
  QUICK_REGISTERS(subq)
}
}  // namespace cpu
