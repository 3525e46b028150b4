// The level update shared by every writer of INTENA and INTREQ inside the chipset, kept
// inline so that each writer does it without a call.
#pragma once
#include "chipset/chipset.h"
#include "core/machine.h"
#include "cpu/core.h"

// Hands the interrupt state to the processor after a change of INTENA or INTREQ. A set
// smaller than the pending one replaces it at once; a larger one above the processor's
// mask is parked in deferred_irq_levels and the running slice is cut to about 24 cycles,
// after which the run loop delivers it; a slice already shorter is left as it is, so a
// program that requests its interrupt again and again does not hold the slice open. The parked set is the requested set of the latest
// change: a cleared master bit, enable or request takes its level out, so a program that
// disables an interrupt does not get one more. A requested level above the mask wakes a
// processor stopped by STOP. The mask compared is the one in the context's status
// register, that of the last slice end. Parking is only for a running slice: between
// slices (in an event handler) the set goes straight into the pending levels, so the next
// slice starts with it, as it would after the parked set's delivery, instead of running a
// whole slice without it (a program woken from STOP would otherwise run on past the STOP
// before taking its interrupt).
inline void update_irq_levels() {
  const u32 requested = (INTENA & int_inten) ? irq_level_mask_table[INTENA & INTREQ] : 0;
  deferred_irq_levels = 0;
  if (!requested) {
    live_context.pending_levels = 0;
    return;
  }
  wake_for_unmasked_level(requested);
  const u32 pending = live_context.pending_levels;
  if (requested < pending) {
    live_context.pending_levels = static_cast<u8>(requested);
    return;
  }
  if (requested == pending) return;
  const u32 mask = (live_context.sr >> 8) & 7;
  if ((1u << mask) < requested && (live_context.exec_state & es_running)) {
    deferred_irq_levels = requested;
    if (slice_cycles_left > 24) slice_cycles_left = 24;
  } else {
    live_context.pending_levels = static_cast<u8>(requested);
  }
}
