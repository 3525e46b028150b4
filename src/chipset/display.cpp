// Bitplane and sprite display, colour registers and frame completion. The display work is
// still to come: for now no line is fetched or drawn, BPLCON0 is kept for the frame end's
// interlace toggle, and a finished frame only takes a pending quit request.
#include <chrono>

#include "chipset/chipset.h"
#include "chipset/display.h"
#include "core/machine.h"
#include "cpu/core.h"

u16 BPLCON0;

namespace {
u32 pacing_target_ms;

// Milliseconds of a steady host clock; only differences matter to the pacing.
u32 host_milliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<u32>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
}  // namespace

void allocate_display_buffers() {}
void init_drawing_tables() {}

void display_register_write(u32, u32 reg, u32 value) {
  if (reg == 0x100) BPLCON0 = static_cast<u16>(value & 0xFF0E);
}

void sprite_register_write(u32, u32, u32) {}
void colour_register_write(u32, u32, u32) {}
void display_catch_up(u32) {}
void decide_line_fetch(u32) {}
bool bitplane_dma_owns_slot(u32) { return false; }
void finish_line_display() {}
void start_line_display() {}
void rearm_sprites_for_frame() {}
void restart_display_frame() {}

void reset_display_registers() { BPLCON0 = 0; }
void reset_display_frame() {}

// A quit wanted (run_request -1) becomes a leave of the run loop, taken after this slice.
void finish_frame(u16, s32) {
  if (run_request < 0) {
    run_request = -run_request;
    cpu_service_flags |= service_leave_slice;
    core_end_slice();
  }
}

void reset_frame_pacing() { pacing_target_ms = host_milliseconds(); }
