// Taking a new status-register value while a slice runs (SR writers, RTE and STOP).
#pragma once
#include "cpu/ops.h"

namespace cpu {

// Splits v into all eight flag words (bits the SR does not implement are dropped) and, when
// the new S is clear, exchanges A7 with the inactive stack pointer so that A7 is the user
// stack pointer.
inline void enter_new_sr(u32 v) {
  split_sr(v);
  if (!supervisor_word) exchange_stack_pointers();
}

// Charges an SR writer its cost. When the new SR unmasks a pending level (level 7 always
// counts) or sets T, the slice ends after this instruction, and what the budget still holds
// after the charge goes to cycles_set_aside for the core to take the interrupt or start the
// trace step with. A charge that uses up the budget, or more, ends the slice as any other
// instruction's does, its overshoot counted as executed; the next slice then starts with the
// interrupt or the trace. A traced SR writer runs with the counter at 0 and so leaves the
// budget the trace step has set aside alone.
inline void charge_sr_write(int cost) {
  slice_cycles_left -= cost;
  const int level = highest_level(live_context.pending_levels);
  if ((level == 7 || level > static_cast<int>(int_mask_word) || trace_word) && slice_cycles_left > 0) {
    cycles_set_aside = slice_cycles_left;
    slice_cycles_left = 0;
  }
}

}  // namespace cpu
