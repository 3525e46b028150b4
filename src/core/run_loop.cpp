// The machine run loop: slices of 68000 execution alternate with the chips' timed events
// on one machine clock. Also the server of the chips' requests to the processor and the
// speed setting that scales processor cycles to machine time.
#include <bit>

#include "chipset/chipset.h"
#include "core/machine.h"
#include "core/memory.h"
#include "cpu/core.h"
#include "host/host_input.h"

int cpu_speed = 5;
int slice_shift = 6;
float cycle_scale = 1.0f;
namespace {
int line_table_storage[512];
}
int *next_line_table = line_table_storage;

u32 cpu_service_flags;
u32 deferred_irq_levels;
int run_machine_active;
u32 chip_only_steps;

namespace {

constexpr u32 chip_only_step = 2048;
constexpr u32 chip_only_limit = 1025;
// Parked levels delivered after a slice: the trace bits go, and a processor stopped by STOP
// wakes when a delivered level is above its mask.
void deliver_parked_levels(u8 kept_levels) {
  live_context.pending_levels = static_cast<u8>(kept_levels | deferred_irq_levels);
  live_context.exec_state &= static_cast<u16>(~(es_trace_pending | es_trace_taken));
  wake_for_unmasked_level(deferred_irq_levels);
  deferred_irq_levels = 0;
}

// Every armed slot due exactly now fires, in slot order. A handler that arms a later
// slot for this same moment has it fire in this pass.
void fire_due_slots() {
  for (unsigned i = 0; i < event_slot_count; i++) {
    event_slot &slot = event_slots[i];
    // The due time first: it rules out nearly every slot at once.
    if (slot.due_time == machine_time && slot.armed && slot.handler) slot.handler();
  }
}

// The parked set replaces the pending one.
void deliver_parked_levels_after_slice() {
  if (deferred_irq_levels) deliver_parked_levels(0);
}

void set_level_vectors(cpu_context &c) {
  for (unsigned i = 0; i < 7; i++) c.level_vectors[i] = static_cast<u8>(25 + i);
  c.pending_levels = 0;
}

void machine_reset() {
  run_request = 0;
  reset_events_and_memory();
  chipset_reset();
  fire_due_slots();
  if (cpu_service_flags) service_cpu_requests(0);
}

// Returns the cycle count from which the first slice is measured.
u32 processor_reset() {
  set_level_vectors(staging_context);
  core_load_context(&staging_context);
  core_reset();
  set_level_vectors(live_context);
  memory_bank *rom = bank_page_table[0xF8];
  live_context.regs[reg_a7] = rom->read_long(0xF80000);
  // Between slices the PC is the context's own.
  core_set_register(reg_pc, rom->read_long(0xF80004));
  live_context.sr = 0x2700;
  cpu_service_flags = 0;
  return live_context.total_cycles;
}

// Executed processor cycles to machine-clock units: scaled in single precision, cut
// toward zero to 32 bits (modulo 2^32, through a wider integer so no conversion
// overflows), then times 256.
u32 cycles_to_clock(u32 executed) {
  float scaled = static_cast<float>(executed) * cycle_scale;
  u32 units = static_cast<u32>(static_cast<u64>(scaled));
  return units << 8;
}

}  // namespace

void advance_machine_time(u32 n) {
  while (n >= next_due_time - machine_time) {
    n -= next_due_time - machine_time;
    machine_time = next_due_time;
    fire_due_slots();
    // The nearest due time ahead as an unsigned distance; with nothing armed, one unit
    // behind the clock (a whole wrap ahead).
    update_next_due_time();
  }
  machine_time += n;
}

int service_cpu_requests(s32 budget) {
  if (cpu_service_flags & service_copper) copper_catch_up();
  while ((cpu_service_flags & service_blitter_bus) && budget > 0) {
    u32 stall = static_cast<u32>(blit_cpu_stall_cycles());
    if (stall) {
      advance_machine_time(stall << 9);
    } else {
      budget -= 1024;
      if (budget < 512) budget = 0;
      advance_machine_time(512);
    }
    if (cpu_service_flags & service_copper) copper_catch_up();
  }
  // Bit 0 of the pending set stays beside the parked levels.
  if (deferred_irq_levels) deliver_parked_levels(live_context.pending_levels & 1);
  if (cpu_service_flags & service_leave_slice) {
    cpu_service_flags &= ~service_leave_slice;
    return 1;
  }
  return 0;
}

void run_machine(int enable) {
  discard_host_events();
  if (run_machine_active || !enable) return;
  run_machine_active = 1;
  run_request = 2;

  for (;;) {
    // Request check.
    if (run_request == 1) {
      run_machine_active -= 1;
      return;
    }
    if (run_request >= 2) machine_reset();
    u32 start = processor_reset();

    bool recheck = false;
    while (!recheck) {
      u32 budget = (next_due_time - machine_time) >> slice_shift;
      int result = core_execute(static_cast<s32>(budget));
      deliver_parked_levels_after_slice();
      u32 executed = live_context.total_cycles - start;
      // A halted processor executes nothing; the slice still takes its whole budget so
      // that the clock, the frames, the input and the menu go on and a reset can be asked.
      if (result < 0) executed = budget;
      u32 n = cycles_to_clock(executed);
      chip_only_steps = 0;

      for (;;) {
        advance_machine_time(n);
        if (cpu_service_flags && service_cpu_requests(static_cast<s32>(n)) == 1) {
          recheck = true;
          break;
        }
        if (++chip_only_steps == chip_only_limit) {
          run_request = 2;
          recheck = true;
          break;
        }
        if (next_due_time - machine_time <= chip_only_step) {
          n = chip_only_step;
          continue;
        }
        start = live_context.total_cycles;
        break;
      }
    }
  }
}

namespace {

void fill_table_1(int *t) {
  for (int i = 0; i <= 510; i++) t[i] = i + 1;
}

void fill_table_2(int *t) {
  for (int i = 0; i <= 3; i++) t[i] = 4;
  t[4] = 5;
  for (int i = 5; i <= 19; i++) t[i] = 20;
  for (int i = 20; i <= 279; i++) t[i] = i + 1;
  for (int i = 280; i <= 305; i++) t[i] = 306;
  for (int i = 306; i <= 310; i++) t[i] = i + 1;
  for (int i = 311; i <= 510; i++) t[i] = 510;
}

// Entries 312 to 510 keep what an earlier setting wrote there: frames under this table
// never reach them.
void fill_table_3(int *t) {
  for (int i = 0; i <= 3; i++) t[i] = 4;
  t[4] = 5;
  for (int i = 5; i <= 39; i++) t[i] = 40;
  for (int i = 40; i <= 279; i++) t[i] = i + 1;
  for (int i = 280; i <= 311; i++) t[i] = 510;
}

struct speed_row {
  int shift;
  u32 scale_bits;
  void (*fill)(int *);
};

constexpr speed_row speed_rows[7] = {
    {8, 0x3F800000, fill_table_1},  // 1.0
    {7, 0x3F800000, fill_table_1},  // 1.0
    {8, 0x3F955555, fill_table_2},  // 1.16666663
    {7, 0x3F955555, fill_table_2},  // 1.16666663
    {7, 0x3FAAAAAB, fill_table_3},  // 1.33333337
    {6, 0x3FAAAAAB, fill_table_3},  // 1.33333337
    {9, 0x3FEE147B, fill_table_2},  // 1.86000001
};

}  // namespace

void apply_cpu_speed() {
  int speed = (cpu_speed >= 0 && cpu_speed <= 6) ? cpu_speed : 0;
  const speed_row &row = speed_rows[speed];
  slice_shift = row.shift;
  cycle_scale = std::bit_cast<float>(row.scale_bits);
  row.fill(next_line_table);
  next_line_table[511] = 0;
}
