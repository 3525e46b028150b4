// The chipset's one-time set-up at program start and its reset at every machine reset.
#include "chipset/audio.h"
#include "chipset/blitter.h"
#include "chipset/chipset.h"
#include "chipset/display.h"
#include "cia/cia.h"
#include "core/machine.h"
#include "host/host_input.h"
#include "io/floppy.h"

s32 dma_cycle_table[3][9][32];
u32 plane_spread_even[256];
u32 plane_spread_odd[256];

namespace {

// Per output resolution (low, high, super-high): colour clocks per fetch unit, slots per
// table row, and the plane fetched in each slot of a unit (planes counted from 1).
struct fetch_layout {
  u32 unit;
  u32 row_length;
  u8 order[8];
};

constexpr fetch_layout fetch_layouts[3] = {
    {8, 8, {8, 4, 6, 2, 7, 3, 5, 1}},
    {4, 4, {4, 2, 3, 1, 4, 2, 3, 1}},
    {2, 2, {2, 1, 2, 1, 2, 1, 2, 1}},
};

void build_dma_cycle_table() {
  for (u32 r = 0; r < 3; r++) {
    const fetch_layout &f = fetch_layouts[r];
    for (u32 n = 0; n <= 8; n++) {
      s32 *row = dma_cycle_table[r][n];
      for (u32 k = 0; k < 32; k++) row[k] = -1;
      if (n > f.unit) continue;  // more planes than the resolution can fetch
      for (u32 k = 0; k < f.row_length; k++) row[k] = (k < f.unit && f.order[k & 7] <= n) ? 1 : 0;
    }
  }
}

void build_plane_spread_tables() {
  for (u32 i = 0; i < 256; i++) {
    u32 spread = 0;
    for (u32 j = 0; j < 8; j++)
      if (i & (0x80u >> j)) spread |= 1u << (2 * j);
    plane_spread_even[i] = spread;
    plane_spread_odd[i] = spread << 1;
  }
}

}  // namespace

void chipset_setup() {
  allocate_display_buffers();
  build_plane_spread_tables();
  build_blit_tables();
  init_drawing_tables();
  build_dma_cycle_table();
}

void chipset_reset() {
  reset_display_registers();
  collision_word = 0;

  INTENA = 0;
  DMACON = 0;
  COPCON = 0;
  write_dsklen(0);  // stops disk DMA
  // INTREQ is kept: requests raised before the reset are delivered once INTENA allows.

  long_frame = 0;
  floppy_reset();
  disk_check_countdown = 0;
  reset_cias();
  line_number = 0;
  cpu_service_flags &= service_leave_slice;  // a pending leave survives, chip requests do not

  // The host mouse counters are taken over once, at the first reset.
  if (mouse_emulation_wanted() && !mouse_state_initialised) {
    mouse_last_x = mouse_count_x;
    mouse_last_y = mouse_count_y;
    mouse_state_initialised = 1;
  }

  lines_per_frame = 312;
  line_length = 227;

  blitter_reset();
  copper_state = copper_stopped;
  machine_time = 0;
  audio_reset();
  reset_display_frame();
  start_line_display();
  build_register_class_table();
}
