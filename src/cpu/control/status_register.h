// Taking a new status-register value while a slice runs (SR writers and STOP).
#pragma once
#include "cpu/ops.h"

namespace cpu {

// Splits v into all eight flag words (bits the SR does not implement are dropped) and, when
// the new S is clear, exchanges A7 with the inactive stack pointer so that A7 is the user
// stack pointer.
inline void enter_new_sr(u32 v) {
  split_sr(v);
  if (!supervisor_word) {
    u32 &a7 = areg(7);
    u32 &other = live_context.regs[reg_inactive_sp];
    const u32 t = a7;
    a7 = other;
    other = t;
  }
}

}  // namespace cpu
