// Scc: one template over condition and destination form.
#include "cpu/forms.h"
#include "cpu/ops.h"
#include "cpu/optable.h"

// The sixteen conditions in opcode order: X(args..., number, name).
#define SCC_CONDITIONS(X, ...)                                                                       \
  X(__VA_ARGS__, 0, t) X(__VA_ARGS__, 1, f) X(__VA_ARGS__, 2, hi) X(__VA_ARGS__, 3, ls)              \
  X(__VA_ARGS__, 4, cc) X(__VA_ARGS__, 5, cs) X(__VA_ARGS__, 6, ne) X(__VA_ARGS__, 7, eq)            \
  X(__VA_ARGS__, 8, vc) X(__VA_ARGS__, 9, vs) X(__VA_ARGS__, 10, pl) X(__VA_ARGS__, 11, mi)          \
  X(__VA_ARGS__, 12, ge) X(__VA_ARGS__, 13, lt) X(__VA_ARGS__, 14, gt) X(__VA_ARGS__, 15, le)

namespace cpu {
namespace {

template <unsigned CC, class D>
inline void scc_body() {
  const unsigned n = src_reg();
  if constexpr (D::is_dreg) {
    const bool holds = condition_true<CC>();
    D::template write<sz::b>(n, holds ? 0xFF : 0x00);
    slice_cycles_left -= holds ? 6 : 4;
  } else {
    // Only the write reaches memory: the destination is not read first.
    const u32 a = D::template addr<sz::b>(n);
    write_b(a, condition_true<CC>() ? 0xFF : 0x00);
    slice_cycles_left -= 8 + D::template ea_time<sz::b>;
  }
}

}  // namespace
}  // namespace cpu

#define SCC_HANDLER(CC, NAME, FORM) \
  VORNALI_HANDLER(op_s##NAME##_b_##FORM) { cpu::scc_body<CC, cpu::ea::FORM>(); }
#define SCC_HANDLERS(_, CC, NAME) VORNALI_EA_DATA_ALTERABLE(SCC_HANDLER, CC, NAME)
SCC_CONDITIONS(SCC_HANDLERS, _)

// 0101 cccc 11 mmm rrr.
#define SCC_REGISTER(CC, NAME, FORM) put_ea_form<ea::FORM>(0x50C0 | ((CC) << 8), 0, VORNALI_OP(op_s##NAME##_b_##FORM));
#define SCC_REGISTERS(_, CC, NAME) VORNALI_EA_DATA_ALTERABLE(SCC_REGISTER, CC, NAME)

namespace cpu {
void register_scc_forms() { SCC_CONDITIONS(SCC_REGISTERS, _) }
}  // namespace cpu
