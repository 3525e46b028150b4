// MOVE.B, MOVE.W and MOVE.L: one template over size, source and destination form.
#include "cpu/forms.h"
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
namespace {

// A write to -(An) costs what a write to (An) costs.
template <class S, class D>
constexpr int move_dest_time() {
  if constexpr (std::is_same_v<D, ea::predec> || std::is_same_v<D, ea::predec7>)
    return ea::ind::ea_time<S>;
  else
    return D::template ea_time<S>;
}

// For MOVE.W -(A0),-(A1) this gives 4 + 6 + 4 = 14, the destination being charged as (An); the
// long form gives 4 + 10 + 8 = 22.
template <class S, class Src, class Dst>
constexpr int move_cycles = 4 + Src::template ea_time<S> + move_dest_time<S, Dst>();

template <class S, class Src, class Dst>
inline void move_body() {
  if constexpr (S::bytes == 1 && Src::is_areg) {
    // MOVE.B An,<ea> is not a 68000 instruction: halt, touching nothing.
    live_context.exec_state |= es_halted;
    // Assigned, not subtracted: a counter below 0 stops both the handler chain and the dispatch
    // loop, whatever budget was left.
    slice_cycles_left = -move_cycles<sz::w, Src, Dst>;
  } else {
    // The source goes first: its extension words precede the destination's, and its register step
    // must show in the destination address, so MOVE.W (A0)+,(A0) writes 2 bytes above where it
    // read.
    const u32 value = Src::template read<S>(src_reg());
    if constexpr (Dst::is_dreg) {
      set_logic_flags<S>(value);
      Dst::template write<S>(dst_reg(), value);
    } else {
      const u32 a = Dst::template addr<S>(dst_reg());
      set_logic_flags<S>(value);
      S::write(a, value);
    }
    slice_cycles_left -= move_cycles<S, Src, Dst>;
  }
}

// The codes don't follow operand size: word is 0x3000, and long takes the final 0x2000.
constexpr u32 move_line(const char *size) { return size[0] == 'b' ? 0x1000 : size[0] == 'w' ? 0x3000 : 0x2000; }

}  // namespace
}  // namespace cpu

#define MOVE_HANDLER(SZ, SRC, DST) \
  VORNALI_HANDLER(op_move_##SZ##_##SRC##_##DST) { cpu::move_body<cpu::sz::SZ, cpu::ea::SRC, cpu::ea::DST>(); }
#define MOVE_HANDLERS_FROM(SZ, SRC) VORNALI_EA_DATA_ALTERABLE2(MOVE_HANDLER, SZ, SRC)
// 14 sources by 10 destinations make 140 handlers per size, MOVE.B An included.
VORNALI_EA_ALL(MOVE_HANDLERS_FROM, b)
VORNALI_EA_ALL(MOVE_HANDLERS_FROM, w)
VORNALI_EA_ALL(MOVE_HANDLERS_FROM, l)

#define MOVE_REGISTER(SZ, SRC, DST)                                                                     \
  for_each_ea_field<ea::DST>([](u32 dst) {                                                              \
    put_ea_form<ea::SRC>(move_line(#SZ) | move_dest_field(dst), 0, VORNALI_OP(op_move_##SZ##_##SRC##_##DST)); \
  });
#define MOVE_REGISTER_FROM(SZ, SRC) VORNALI_EA_DATA_ALTERABLE2(MOVE_REGISTER, SZ, SRC)

namespace cpu {
// Walks the same sets as the handler definitions, so each handler named here exists.
void register_move_forms() {
  VORNALI_EA_ALL(MOVE_REGISTER_FROM, b)
  VORNALI_EA_ALL(MOVE_REGISTER_FROM, w)
  VORNALI_EA_ALL(MOVE_REGISTER_FROM, l)
}
}  // namespace cpu
