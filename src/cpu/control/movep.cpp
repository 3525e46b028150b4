// MOVEP: a data register's word or long to or from every second byte of memory, most
// significant byte at the lowest address.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
namespace {

// Bytes: 2 for the word forms, 4 for the long forms. The charges are 8 above the
// published figures (24 and 32).
template <unsigned Bytes>
constexpr int movep_cycles = Bytes == 2 ? 24 : 32;

template <unsigned Bytes>
inline void movep_to_register() {
  const u32 e = areg(src_reg()) + sext16(fetch_word());
  u32 v = 0;
  for (unsigned i = 0; i < Bytes; i++) v = (v << 8) | read_b(e + 2 * i);
  u32 &dx = dreg(dst_reg());
  store_low<Bytes == 2 ? 0xFFFFu : 0xFFFFFFFFu>(dx, v);
  slice_cycles_left -= movep_cycles<Bytes>;
}

// Each write routine gets the register shifted down to its byte, not cut to 8 bits.
template <unsigned Bytes>
inline void movep_to_memory() {
  const u32 e = areg(src_reg()) + sext16(fetch_word());
  const u32 dx = dreg(dst_reg());
  for (unsigned i = 0; i < Bytes; i++) write_b(e + 2 * i, dx >> (8 * (Bytes - 1 - i)));
  slice_cycles_left -= movep_cycles<Bytes>;
}

}  // namespace
}  // namespace cpu

VORNALI_HANDLER(op_movep_w_disp_dn) { cpu::movep_to_register<2>(); }
VORNALI_HANDLER(op_movep_l_disp_dn) { cpu::movep_to_register<4>(); }
VORNALI_HANDLER(op_movep_w_dn_disp) { cpu::movep_to_memory<2>(); }
VORNALI_HANDLER(op_movep_l_dn_disp) { cpu::movep_to_memory<4>(); }

namespace cpu {
// 0000 xxx1 oo 001 yyy: Dx in bits 11-9, Ay in bits 2-0.
void register_movep_forms() {
  put_ea_form<ea::an>(0x0100, 0x0E00, VORNALI_OP(op_movep_w_disp_dn));
  put_ea_form<ea::an>(0x0140, 0x0E00, VORNALI_OP(op_movep_l_disp_dn));
  put_ea_form<ea::an>(0x0180, 0x0E00, VORNALI_OP(op_movep_w_dn_disp));
  put_ea_form<ea::an>(0x01C0, 0x0E00, VORNALI_OP(op_movep_l_dn_disp));
}
}  // namespace cpu
