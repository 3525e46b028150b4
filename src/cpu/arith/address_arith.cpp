// ADDA, SUBA and CMPA <ea>,An: one template over operation, size and source form; and
// the three forms of EXG.
#include "cpu/arith/arith.h"
#include "cpu/forms.h"

namespace cpu {
namespace {

// Each operation takes the source, sign-extended to 32 bits, and the whole of An.
struct addr_adda {
  static constexpr u32 line = 0xD000;
  static constexpr bool is_cmp = false;
  static u32 apply(u32 s, u32 a) { return a + s; }
};
struct addr_suba {
  static constexpr u32 line = 0x9000;
  static constexpr bool is_cmp = false;
  static u32 apply(u32 s, u32 a) { return a - s; }
};
struct addr_cmpa {
  static constexpr u32 line = 0xB000;
  static constexpr bool is_cmp = true;
  static u32 apply(u32 s, u32 a) {
    const u32 r = a - s;
    set_cmp_flags<sz::l>(s, a, r);
    return r;
  }
};

// 6 plus the source's time at the operation's size; ADDA.W and SUBA.W pay 2 more for a
// register or immediate source.
template <class Op, class S, class Src>
constexpr int address_arith_cycles() {
  return 6 + Src::template ea_time<S> + (!Op::is_cmp && S::bytes == 2 && !Src::is_memory ? 2 : 0);
}

template <class Op, class S, class Src>
inline void address_arith_body() {
  u32 s = Src::template read<S>(src_reg());
  if constexpr (S::bytes == 2) s = sext16(s);
  // An is read after the source form has stepped its register.
  u32 &an = areg(dst_reg());
  const u32 r = Op::apply(s, an);
  if constexpr (!Op::is_cmp) an = r;
  slice_cycles_left -= address_arith_cycles<Op, S, Src>();
}

constexpr u32 long_bit(char size) { return size == 'l' ? 0x1C0 : 0x0C0; }

}  // namespace
}  // namespace cpu

#define ADDRESS_ARITH_HANDLER(OP, SZ, SRC) \
  VORNALI_HANDLER(op_##OP##_##SZ##_##SRC##_an) { cpu::address_arith_body<cpu::addr_##OP, cpu::sz::SZ, cpu::ea::SRC>(); }
#define ADDRESS_ARITH_REGISTER(OP, SZ, SRC) \
  put_ea_form<ea::SRC>(addr_##OP::line | long_bit(#SZ[0]), 0x0E00, VORNALI_OP(op_##OP##_##SZ##_##SRC##_an));

#define ADDRESS_ARITH_ROWS(X)                                       \
  VORNALI_EA_ALL(X, adda, w) VORNALI_EA_ALL(X, adda, l)             \
  VORNALI_EA_ALL(X, suba, w) VORNALI_EA_ALL(X, suba, l)             \
  VORNALI_EA_ALL(X, cmpa, w) VORNALI_EA_ALL(X, cmpa, l)

ADDRESS_ARITH_ROWS(ADDRESS_ARITH_HANDLER)

// EXG: x from bits 11-9, y from bits 2-0; the two 32-bit registers swap. No flag changes.
namespace cpu {
namespace {
template <unsigned XBase, unsigned YBase>
inline void exg_body() {
  u32 &x = live_context.regs[XBase + dst_reg()];
  u32 &y = live_context.regs[YBase + src_reg()];
  const u32 t = x;
  x = y;
  y = t;
  slice_cycles_left -= 6;
}
}  // namespace
}  // namespace cpu

VORNALI_HANDLER(op_exg_l_dn_dn) { cpu::exg_body<reg_d0, reg_d0>(); }
VORNALI_HANDLER(op_exg_l_an_an) { cpu::exg_body<reg_a0, reg_a0>(); }
VORNALI_HANDLER(op_exg_l_dn_an) { cpu::exg_body<reg_d0, reg_a0>(); }

namespace cpu {
void register_address_arith_forms() {
  ADDRESS_ARITH_ROWS(ADDRESS_ARITH_REGISTER)
  put_ea_form<ea::dn>(0xC140, 0x0E00, VORNALI_OP(op_exg_l_dn_dn));
  put_ea_form<ea::an>(0xC140, 0x0E00, VORNALI_OP(op_exg_l_an_an));
  put_ea_form<ea::an>(0xC180, 0x0E00, VORNALI_OP(op_exg_l_dn_an));
}
}  // namespace cpu
