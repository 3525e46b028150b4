// The line end, handler of event slot 0: the heartbeat of the machine. It finishes the
// line's copper and display work, re-arms itself one line later, ticks the CIAs and the
// audio, steps the line counter and, past the last line, ends the frame.
#include "chipset/audio.h"
#include "chipset/chipset.h"
#include "chipset/display.h"
#include "chipset/irq.h"
#include "chipset/seams.h"
#include "cia/cia.h"
#include "core/machine.h"
#include "host/host_input.h"
#include "io/floppy.h"

s32 line_number;
s32 line_length = 227;
s32 lines_per_frame = 312;
u16 long_frame;
s32 long_frame_written;
s32 disk_check_countdown;

void (*joystick_port_sampler)(int port, int *direction, int *fire);

u32 frame_end_count;
void (*frame_end_hook)();

namespace {

constexpr s32 disk_check_period = 5;  // frames

inline s32 next_line(s32 line) {
  if (!next_line_table) return line + 1;
  return next_line_table[static_cast<u32>(line) & 511];
}

void frame_end() {
  rearm_sprites_for_frame();
  line_number = 0;
  poll_host_input();
  if (joystick_port_sampler) {
    joystick_port_sampler(0, &joy1dat_value, &joy1_fire);
    joystick_port_sampler(1, &joy0dat_value, &joy0_fire);
  }
  // The fire button of the second host joystick is the left mouse button, taken only at
  // the frame ends where it changed.
  if (joy0_fire != joy0_fire_seen) {
    joy0_fire_seen = joy0_fire;
    mouse_button[0] = joy0_fire;
  }

  INTREQ |= int_vertb;
  update_irq_levels();
  cia_recheck_interrupts();

  // The long-frame toggle decides the length of the next frame.
  if (BPLCON0 & bplcon0_interlace) long_frame ^= 0x8000;

  frame_end_count++;
  if (frame_end_hook) frame_end_hook();
  finish_frame(long_frame, long_frame_written);

  // A stop or reset comes next: leave the copper and the disks alone.
  if (run_request > 0) return;
  if (disk_check_countdown == 0) {
    floppy_periodic_check();
    disk_check_countdown = disk_check_period;
  }
  disk_check_countdown--;

  copper_pc = COP1LC;
  copper_state = copper_fetch_first;
  copper_hpos = 0;
  copper_skip_next = 0;

  restart_display_frame();
  long_frame_written = 0;
  cia_a_tod_frame_tick();
}

}  // namespace

void line_end_event() {
  // The copper to the end of the line.
  event_slot &copper_slot = event_slots[slot_copper];
  if (copper_slot.armed) {
    copper_slot.armed = 0;
    cpu_service_flags |= service_copper;
  }
  if (copper_active) copper_run_to(static_cast<u32>(line_length));

  finish_line_display();

  // One line later, by the period fixed when the slots were initialised. hpos reads 0 from
  // here on.
  event_slot &line_slot = event_slots[slot_line_end];
  line_slot.due_time += machine_time - line_slot.base_time;
  line_slot.base_time = machine_time;

  cia_line_tick();
  if (sound_output_level) {
    audio_mix_to_now();
    audio_fetch_dma_words();
  }

  line_number = next_line(line_number);
  if (line_number >= lines_per_frame + (long_frame ? 1 : 0)) frame_end();

  floppy_line_tick();
  start_line_display();

  // The copper for the new line: woken unless it is stopped, waits for the blitter or
  // waits for a line not reached yet.
  cpu_service_flags &= ~service_copper;
  copper_active = 0;
  copper_hpos = 0;
  if ((DMACON & (dma_master | dma_copper)) == (dma_master | dma_copper) && copper_state != copper_stopped &&
      copper_state != copper_wait_blitter &&
      (copper_state != copper_wait_position || copper_masked_line() >= copper_wait_v)) {
    copper_active = 1;
    copper_predict();
    if (!event_slots[slot_copper].armed) cpu_service_flags |= service_copper;
  }
}
