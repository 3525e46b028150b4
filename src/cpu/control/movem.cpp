// MOVEM in both directions: one template per direction over size and addressing form.
//
// The register list is the first extension word; the operand's own extension words follow
// it. Bit k selects register k (D0-D7, A0-A7), except towards -(An), where bit k selects
// register 15 - k. The address walks apart from the registers: (An)+ and -(An) write the
// final address back once, after every transfer.
#include "cpu/forms.h"
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
namespace {

template <class T>
constexpr bool is_predec = std::is_same_v<T, ea::predec> || std::is_same_v<T, ea::predec7>;
template <class T>
constexpr bool is_postinc = std::is_same_v<T, ea::postinc> || std::is_same_v<T, ea::postinc7>;

// The stepping modes charge the published base; every other mode charges the published base
// plus one ordinary operand's effective-address time of the size.
template <class S, class T>
constexpr int movem_to_memory_base() {
  if constexpr (is_predec<T>) return 8;
  return 4 + T::template ea_time<sz::w> + T::template ea_time<S>;
}

template <class S, class T>
constexpr int movem_to_registers_base() {
  if constexpr (is_postinc<T>) return 12;
  return 8 + T::template ea_time<sz::w> + T::template ea_time<S>;
}

// Number of the address register that a stepping mode walks.
template <class T>
inline unsigned walked_register() {
  if constexpr (std::is_same_v<T, ea::predec7> || std::is_same_v<T, ea::postinc7>)
    return 7;
  else
    return src_reg();
}

template <class S, class T>
inline void movem_to_memory() {
  const u32 list = fetch_word();
  int moved = 0;
  if constexpr (is_predec<T>) {
    const unsigned n = walked_register<T>();
    u32 a = areg(n);
    for (unsigned k = 0; k < 16; k++) {
      if (!(list & (1u << k))) continue;
      a -= S::bytes;
      // A listed An is stored with its value from before the instruction.
      S::write(a, live_context.regs[15 - k] & S::mask);
      moved++;
    }
    areg(n) = a;
  } else {
    u32 a = T::template addr<S>(src_reg());
    for (unsigned k = 0; k < 16; k++) {
      if (!(list & (1u << k))) continue;
      S::write(a, live_context.regs[k] & S::mask);
      a += S::bytes;
      moved++;
    }
  }
  slice_cycles_left -= movem_to_memory_base<S, T>() + moved * 2 * static_cast<int>(S::bytes);
}

template <class S, class T>
inline void movem_to_registers() {
  const u32 list = fetch_word();
  int moved = 0;
  u32 a;
  if constexpr (is_postinc<T>)
    a = areg(walked_register<T>());
  else
    a = T::template addr<S>(src_reg());
  for (unsigned k = 0; k < 16; k++) {
    if (!(list & (1u << k))) continue;
    // Word loads fill the whole register, data registers included.
    live_context.regs[k] = S::bytes == 2 ? sext16(read_w(a)) : read_l(a);
    a += S::bytes;
    moved++;
  }
  // Overwrites a value just loaded into An.
  if constexpr (is_postinc<T>) areg(walked_register<T>()) = a;
  slice_cycles_left -= movem_to_registers_base<S, T>() + moved * 2 * static_cast<int>(S::bytes);
}

}  // namespace
}  // namespace cpu

#define MOVEM_TO_MEMORY_FORMS(X, ...)                                                                \
  X(__VA_ARGS__, ind) X(__VA_ARGS__, predec) X(__VA_ARGS__, predec7) X(__VA_ARGS__, disp)            \
  X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl)
#define MOVEM_TO_REGISTERS_FORMS(X, ...)                                                             \
  X(__VA_ARGS__, ind) X(__VA_ARGS__, postinc) X(__VA_ARGS__, postinc7) X(__VA_ARGS__, disp)          \
  X(__VA_ARGS__, index) X(__VA_ARGS__, absw) X(__VA_ARGS__, absl) X(__VA_ARGS__, pcdisp)             \
  X(__VA_ARGS__, pcindex)

#define MOVEM_STORE_HANDLER(SZ, FORM) \
  VORNALI_HANDLER(op_movem_##SZ##_list_##FORM) { cpu::movem_to_memory<cpu::sz::SZ, cpu::ea::FORM>(); }
#define MOVEM_LOAD_HANDLER(SZ, FORM) \
  VORNALI_HANDLER(op_movem_##SZ##_##FORM##_list) { cpu::movem_to_registers<cpu::sz::SZ, cpu::ea::FORM>(); }
MOVEM_TO_MEMORY_FORMS(MOVEM_STORE_HANDLER, w)
MOVEM_TO_MEMORY_FORMS(MOVEM_STORE_HANDLER, l)
MOVEM_TO_REGISTERS_FORMS(MOVEM_LOAD_HANDLER, w)
MOVEM_TO_REGISTERS_FORMS(MOVEM_LOAD_HANDLER, l)

// Register to memory 0100 1000 1s mmm rrr, memory to register 0100 1100 1s mmm rrr.
#define MOVEM_SIZE_BIT(SZ) (#SZ[0] == 'l' ? 0x40u : 0u)
#define MOVEM_STORE_REGISTER(SZ, FORM) \
  put_ea_form<ea::FORM>(0x4880 | MOVEM_SIZE_BIT(SZ), 0, VORNALI_OP(op_movem_##SZ##_list_##FORM));
#define MOVEM_LOAD_REGISTER(SZ, FORM) \
  put_ea_form<ea::FORM>(0x4C80 | MOVEM_SIZE_BIT(SZ), 0, VORNALI_OP(op_movem_##SZ##_##FORM##_list));

namespace cpu {
void register_movem_forms() {
  MOVEM_TO_MEMORY_FORMS(MOVEM_STORE_REGISTER, w)
  MOVEM_TO_MEMORY_FORMS(MOVEM_STORE_REGISTER, l)
  MOVEM_TO_REGISTERS_FORMS(MOVEM_LOAD_REGISTER, w)
  MOVEM_TO_REGISTERS_FORMS(MOVEM_LOAD_REGISTER, l)
}
}  // namespace cpu
