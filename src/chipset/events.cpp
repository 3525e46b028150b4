// The machine clock and the six event slots.
#include "chipset/audio.h"
#include "chipset/blitter.h"
#include "chipset/chipset.h"
#include "cia/cia.h"
#include "core/machine.h"
#include "io/floppy.h"

u32 machine_time;
u32 next_due_time;
event_slot event_slots[event_slot_count];

void init_event_slots() {
  const u32 line_units = static_cast<u32>(line_length) << 9;
  next_due_time = line_units;
  event_slots[slot_line_end] = {1, line_units, 0, line_end_event};
  // The other slots keep their old due times; only their state and handlers are set.
  void (*const handlers[event_slot_count])() = {line_end_event, copper_event, audio_event,
                                                cia_timer_event, blitter_event, disk_event};
  for (unsigned i = slot_copper; i < event_slot_count; i++) {
    event_slots[i].armed = 0;
    event_slots[i].base_time = 0;
    event_slots[i].handler = handlers[i];
  }
  machine_time = 0;
}

// The copper slept until its predicted moment: from now on it is polled after every slice
// until its next prediction puts it to sleep again. The slot is always disarmed here, so
// that it can never stay armed at a time already reached, whatever state the copper is in.
void copper_event() {
  cpu_service_flags |= service_copper;
  event_slots[slot_copper].armed = 0;
}
