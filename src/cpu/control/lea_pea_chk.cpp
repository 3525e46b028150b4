// LEA, PEA and CHK: one template per instruction over the effective-address form.
#include "cpu/forms.h"
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
namespace {

// LEA time per control form; PEA costs 8 more (the two word writes of the push).
template <class T>
constexpr int lea_cycles() {
  if constexpr (std::is_same_v<T, ea::ind>) return 4;
  if constexpr (std::is_same_v<T, ea::disp> || std::is_same_v<T, ea::absw> || std::is_same_v<T, ea::pcdisp>) return 8;
  if constexpr (std::is_same_v<T, ea::index> || std::is_same_v<T, ea::absl> || std::is_same_v<T, ea::pcindex>)
    return 12;
  return 0;
}

template <class T>
constexpr int pea_cycles = lea_cycles<T>() + 8;

// CHK: 10 plus the word effective-address time (the exception, when taken, adds its own).
template <class T>
constexpr int chk_cycles = 10 + T::template ea_time<sz::w>;

// The full 32-bit address, not masked: LEA and PEA keep bits 31-24.
template <class T>
inline void lea_body() {
  const u32 address = T::template addr<sz::l>(src_reg());
  areg(dst_reg()) = address;
  slice_cycles_left -= lea_cycles<T>();
}

template <class T>
inline void pea_body() {
  // The address is formed from the registers before the push: PEA (A7) pushes the old A7.
  const u32 address = T::template addr<sz::l>(src_reg());
  u32 &sp = areg(7);
  sp -= 4;
  write_w(sp, address >> 16);
  write_w(sp + 2, address & 0xFFFF);
  slice_cycles_left -= pea_cycles<T>;
}

// The bound and the register are signed words. A register below 0 or above the bound raises
// vector 6 with N showing the register's sign; C, V, Z and X are left alone.
template <class T>
inline void chk_body() {
  const u32 bound = T::template read<sz::w>(src_reg());
  const u32 value = dreg(dst_reg()) & 0xFFFF;
  const s32 v = static_cast<s16>(value);
  if (v < 0 || v > static_cast<s16>(bound)) {
    negative_word = value >> 8;
    core_take_exception(6);
  }
  slice_cycles_left -= chk_cycles<T>;
}

}  // namespace
}  // namespace cpu

#define LEA_HANDLER(_, FORM) \
  VORNALI_HANDLER(op_lea_l_##FORM##_an) { cpu::lea_body<cpu::ea::FORM>(); }
#define PEA_HANDLER(_, FORM) \
  VORNALI_HANDLER(op_pea_l_##FORM) { cpu::pea_body<cpu::ea::FORM>(); }
#define CHK_HANDLER(_, FORM) \
  VORNALI_HANDLER(op_chk_w_##FORM##_dn) { cpu::chk_body<cpu::ea::FORM>(); }

VORNALI_EA_CONTROL(LEA_HANDLER, _)
VORNALI_EA_CONTROL(PEA_HANDLER, _)
VORNALI_EA_DATA(CHK_HANDLER, _)

// LEA 0100 aaa1 11 mmm rrr, PEA 0100 1000 01 mmm rrr, CHK.W 0100 ddd1 10 mmm rrr.
#define LEA_REGISTER(_, FORM) put_ea_form<ea::FORM>(0x41C0, 0x0E00, VORNALI_OP(op_lea_l_##FORM##_an));
#define PEA_REGISTER(_, FORM) put_ea_form<ea::FORM>(0x4840, 0, VORNALI_OP(op_pea_l_##FORM));
#define CHK_REGISTER(_, FORM) put_ea_form<ea::FORM>(0x4180, 0x0E00, VORNALI_OP(op_chk_w_##FORM##_dn));

namespace cpu {
void register_lea_pea_chk_forms() {
  VORNALI_EA_CONTROL(LEA_REGISTER, _)
  VORNALI_EA_CONTROL(PEA_REGISTER, _)
  VORNALI_EA_DATA(CHK_REGISTER, _)
}
}  // namespace cpu
