// NBCD, TAS, EXT and SWAP.
#include "cpu/forms.h"
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
namespace {

// NBCD: 0 - s - X in decimal. An operand of 0 with X clear writes nothing and leaves Z and
// V; otherwise the result is 0x9A - s - X with a low digit of 0xA carried into the high
// digit, C and X are set and Z can only be cleared.
inline bool nbcd_result(u32 s, u32 &r) {
  const u32 x = extend_bit();
  if (s == 0 && x == 0) {
    carry_word = 0;
    extend_word = 0;
    negative_word = 0x9A;
    return false;
  }
  r = (0x9A - s - x) & 0xFF;
  if ((r & 0xF) == 0xA) r = ((r & 0xF0) + 0x10) & 0xFF;
  return true;
}

inline void nbcd_flags(u32 r) {
  nonzero_word |= r;
  extend_word = 0x100;
  carry_word = 0x100;
  negative_word = r;
}

template <class D>
constexpr int nbcd_cycles = D::is_dreg ? 6 : 8 + D::template ea_time<sz::b>;

template <class D>
inline void nbcd_body() {
  const unsigned n = src_reg();
  u32 r = 0;
  if constexpr (D::is_dreg) {
    if (nbcd_result(D::template read<sz::b>(n), r)) {
      D::template write<sz::b>(n, r);
      nbcd_flags(r);
    }
  } else {
    const u32 a = D::template addr<sz::b>(n);
    if (nbcd_result(read_b(a), r)) {
      write_b(a, r);
      nbcd_flags(r);
    }
  }
  slice_cycles_left -= nbcd_cycles<D>;
}

// TAS sets bit 7 of a data register; on memory it only reads the byte and sets the flags.
template <class D>
constexpr int tas_cycles = 4 + D::template ea_time<sz::b>;

template <class D>
inline void tas_body() {
  const unsigned n = src_reg();
  if constexpr (D::is_dreg) {
    u32 &d = dreg(n);
    set_logic_flags<sz::b>(d & 0xFF);
    store_low<0xFF>(d, d | 0x80);
  } else {
    set_logic_flags<sz::b>(read_b(D::template addr<sz::b>(n)));
  }
  slice_cycles_left -= tas_cycles<D>;
}

}  // namespace
}  // namespace cpu

#define MISC_HANDLERS(UNUSED, DST)                                     \
  VORNALI_HANDLER(op_nbcd_b_##DST) { cpu::nbcd_body<cpu::ea::DST>(); }           \
  VORNALI_HANDLER(op_tas_b_##DST) { cpu::tas_body<cpu::ea::DST>(); }
VORNALI_EA_DATA_ALTERABLE(MISC_HANDLERS, _)

VORNALI_HANDLER(op_ext_w_dn) {
  using namespace cpu;
  u32 &d = dreg(src_reg());
  const u32 r = sext8(d) & 0xFFFF;
  store_low<0xFFFF>(d, r);
  set_logic_flags<sz::w>(r);
  slice_cycles_left -= 4;
}

VORNALI_HANDLER(op_ext_l_dn) {
  using namespace cpu;
  u32 &d = dreg(src_reg());
  d = sext16(d);
  set_logic_flags<sz::l>(d);
  slice_cycles_left -= 4;
}

VORNALI_HANDLER(op_swap_w_dn) {
  using namespace cpu;
  u32 &d = dreg(src_reg());
  d = (d >> 16) | (d << 16);
  set_logic_flags<sz::l>(d);
  slice_cycles_left -= 4;
}

#define MISC_REGISTER(UNUSED, DST)                                  \
  put_ea_form<ea::DST>(0x4800, 0, VORNALI_OP(op_nbcd_b_##DST));     \
  put_ea_form<ea::DST>(0x4AC0, 0, VORNALI_OP(op_tas_b_##DST));

namespace cpu {
void register_misc_forms() {
  VORNALI_EA_DATA_ALTERABLE(MISC_REGISTER, _)
  put_ea_form<ea::dn>(0x4840, 0, VORNALI_OP(op_swap_w_dn));
  put_ea_form<ea::dn>(0x4880, 0, VORNALI_OP(op_ext_w_dn));
  put_ea_form<ea::dn>(0x48C0, 0, VORNALI_OP(op_ext_l_dn));
}
}  // namespace cpu
