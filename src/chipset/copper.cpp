// The copper: MOVE, WAIT and SKIP over the copper list in chip RAM, run lazily two colour
// clocks per step up to wherever the machine needs it, and asleep on event slot 1 while
// its look-ahead shows that nothing else can observe what it does next.
#include <algorithm>

#include "chipset/blitter.h"
#include "chipset/chipset.h"
#include "chipset/display.h"
#include "core/machine.h"
#include "core/memory.h"

s32 copper_state;
u32 copper_pc;
u32 copper_hpos;
s32 copper_active;
u32 copper_word1;
u32 copper_word2;
u32 copper_ir1;
u32 copper_ir2;
s32 copper_skip_next;
u32 copper_wait_v;
u32 copper_wait_h;
u32 copper_next_write_hpos;
u32 copper_write_classes;

namespace {

// Registers whose MOVE takes effect one step after the second word is fetched; a MOVE to
// any other register takes one step more.
constexpr std::array<u8, 256> build_fast_registers() {
  std::array<u8, 256> t{};
  auto put = [&t](u32 first, u32 last) {
    for (u32 r = first; r <= last; r += 2) t[r >> 1] = 1;
  };
  put(0x000, 0x006);
  put(0x020, 0x022);
  put(0x028, 0x02E);
  put(0x040, 0x074);
  put(0x080, 0x096);
  for (u32 r : {0x0A0u, 0x0A2u, 0x0B0u, 0x0B2u, 0x0C0u, 0x0C2u, 0x0D0u, 0x0D2u}) put(r, r);
  put(0x0E0, 0x0FE);
  put(0x108, 0x10A);
  put(0x120, 0x17E);
  return t;
}

constexpr u32 wait_end_ir1 = 0xFFFF;  // WAIT 0xFFFF, 0xFFFE ends the list
constexpr u32 wait_end_ir2 = 0xFFFE;
constexpr u32 blitter_finish_disable = 0x8000;

// The copper reads chip RAM only inside what is allocated.

inline u32 masked_line_for(u32 ir2) {
  return ((((ir2 >> 8) & 0x7F) | 0x80) & static_cast<u32>(line_number));
}

inline u32 wait_v_of(u32 ir1, u32 ir2) { return (ir1 & (ir2 | 0x8000)) >> 8; }
inline u32 wait_h_of(u32 ir1, u32 ir2) { return ir1 & ir2 & 0xFE; }

// MOVEs to bitplane, sprite and colour registers, which the display records with their
// positions, so the copper can sleep through them.
inline bool display_move(u32 w1) { return w1 >= 0x00E0 && w1 <= 0x01BF; }
inline u32 class_of(u32 w1) { return register_class_table[(w1 >> 1) & 0xFF]; }

inline void copper_go_idle() {
  copper_active = 0;
  cpu_service_flags &= ~service_copper;
}

inline void copper_stop() {
  copper_state = copper_stopped;
  copper_go_idle();
}

// The latched MOVE (the state after it has been set by the caller). False ends the run.
bool execute_move(u32 p) {
  const u32 reg = copper_ir1 & 0x1FE;
  const u32 danger_limit = (COPCON & 2) ? 0x40 : 0x80;
  if (reg < danger_limit) {
    copper_stop();
    return false;
  }
  if (reg == 0x088 || reg == 0x08A) {
    copper_pc = reg == 0x088 ? COP1LC : COP2LC;
    copper_state = copper_after_jump;
    return true;
  }
  custom_register_write(p, reg, copper_ir2);
  return copper_active != 0;
}

void fetch_second_word() {
  copper_word2 = chip_ram_word(copper_pc);
  copper_pc += 2;
  if (copper_skip_next) {
    copper_skip_next = 0;
    copper_state = copper_fetch_first;
    return;
  }
  copper_ir1 = copper_word1;
  copper_ir2 = copper_word2;
  if (!(copper_ir1 & 1))
    copper_state = copper_fast_registers[(copper_ir1 >> 1) & 0xFF] ? copper_move_ready : copper_move_slow;
  else if (!(copper_ir2 & 1))
    copper_state = copper_wait_latched;
  else
    copper_state = copper_skip_latched;
}

void evaluate_skip(u32 p) {
  const u32 v = wait_v_of(copper_ir1, copper_ir2);
  const u32 line = masked_line_for(copper_ir2);
  const bool reached =
      line > v || (line == v && (p & copper_ir2 & 0xFE) >= wait_h_of(copper_ir1, copper_ir2));
  if (reached && ((copper_ir2 & blitter_finish_disable) || !blitter_busy())) copper_skip_next = 1;
  copper_state = copper_after_jump;
}

enum class step_end { go_on, stop_run };

// The WAIT test at p (position compared: p + 2). Sets *next for a jump ahead.
step_end wait_test(u32 p, u32 *next) {
  const u32 q = p + 2;
  const u32 line = copper_masked_line();
  if (line < copper_wait_v) {
    // Only reachable if the line moved under a waiting copper: wait for the line again.
    copper_go_idle();
    return step_end::stop_run;
  }
  const bool reached = line > copper_wait_v || (copper_ir2 & q & 0xFE) >= copper_wait_h;
  if (!reached) {
    // With a full horizontal mask the copper skips to the step that will pass the test.
    if ((copper_ir2 & 0xFE) == 0xFE) *next = copper_wait_h - 2;
    return step_end::go_on;
  }
  if (!(copper_ir2 & blitter_finish_disable) && blitter_busy()) {
    copper_state = copper_wait_blitter;
    copper_go_idle();
    return step_end::stop_run;
  }
  copper_state = copper_fetch_first;
  return step_end::go_on;
}

// WAIT set-up at p; the test follows in the same step.
step_end wait_setup(u32 p, u32 *next) {
  if (!(p + 2 < (static_cast<u32>(line_length) & ~1u))) return step_end::go_on;
  copper_wait_v = wait_v_of(copper_ir1, copper_ir2);
  copper_wait_h = wait_h_of(copper_ir1, copper_ir2);
  copper_state = copper_wait_position;
  if (copper_ir1 == wait_end_ir1 && copper_ir2 == wait_end_ir2) {
    copper_stop();
    return step_end::stop_run;
  }
  if (copper_masked_line() < copper_wait_v) {
    copper_go_idle();  // line_end_event wakes it when the line comes
    return step_end::stop_run;
  }
  return wait_test(p, next);
}

// One copper step at p. The bus phase acts on the state the execute phase left.
step_end copper_step(u32 p, u32 *next) {
  decide_line_fetch(p);

  switch (copper_state) {
    case copper_after_jump: copper_state = copper_fetch_first; break;
    case copper_move_slow: copper_state = copper_move_ready; break;
    case copper_move_ready:
      copper_state = copper_fetch_first;
      if (!execute_move(p)) return step_end::stop_run;
      break;
    case copper_move_fetched:
      copper_state = copper_fetch_second;
      if (!execute_move(p)) return step_end::stop_run;
      break;
    // The steps that count a latched WAIT or SKIP on, and the SKIP's test, leave states
    // that have nothing to do in the bus phase.
    case copper_wait_latched: copper_state = copper_wait_latched + 1; return step_end::go_on;
    case copper_wait_latched + 1: copper_state = copper_wait_setup; break;
    case copper_skip_latched: copper_state = copper_skip_latched + 1; return step_end::go_on;
    case copper_skip_latched + 1: evaluate_skip(p); return step_end::go_on;
    default: break;
  }

  // No bus slot at the very end of the line or where bitplane DMA takes it.
  if (p + 1 >= static_cast<u32>(line_length) || bitplane_dma_owns_slot(p)) return step_end::go_on;

  switch (copper_state) {
    case copper_move_ready:  // reached from a slow MOVE in this step: fetch ahead
      copper_word1 = chip_ram_word(copper_pc);
      copper_pc += 2;
      copper_state = copper_move_fetched;
      break;
    case copper_fetch_first:
      copper_word1 = chip_ram_word(copper_pc);
      copper_pc += 2;
      copper_state = copper_fetch_second;
      break;
    case copper_fetch_second: fetch_second_word(); break;
    case copper_wait_setup: return wait_setup(p, next);
    case copper_wait_position: return wait_test(p, next);
    default: break;
  }
  return step_end::go_on;
}

}  // namespace

constinit const std::array<u8, 256> copper_fast_registers = build_fast_registers();

u32 copper_masked_line() { return masked_line_for(copper_ir2); }

void copper_run_to(u32 position) {
  if (event_slots[slot_copper].armed) return;
  if (copper_state == copper_wait_position && copper_masked_line() < copper_wait_v) return;
  const u32 line_end = static_cast<u32>(line_length) & ~1u;
  const u32 limit = std::min(position & ~1u, line_end) + 2;
  while (copper_hpos < limit) {
    const u32 p = copper_hpos;
    u32 next = p + 2;
    const step_end end = copper_step(p, &next);
    copper_hpos = std::min(next, limit);
    if (end == step_end::stop_run) {
      copper_hpos = p + 2;
      return;
    }
  }
  if (copper_active && (cpu_service_flags & service_copper) && copper_hpos + 8 < static_cast<u32>(line_length))
    copper_predict();
}

void copper_catch_up() {
  if (!copper_active) {
    cpu_service_flags &= ~service_copper;
    return;
  }
  copper_run_to(hpos());
}

// Looks ahead from the copper's state, without executing and assuming every bus slot free,
// for the position e at which the copper next does something that others could see: a
// MOVE outside the display registers, a SKIP, a WAIT without a full horizontal mask. MOVEs
// to display registers on the way only add their register classes. When e lies at least 8
// colour clocks ahead the copper sleeps on slot 1 until then.
void copper_predict() {
  const u32 p = copper_hpos;
  const u32 len = static_cast<u32>(line_length);
  u32 classes = class_copper;
  u32 next_write = p;
  u32 q = p;
  u32 counter = copper_pc;
  bool wait_pending = false;  // the look-ahead starts with a WAIT
  bool wait_is_current = false;
  u32 w_ir1 = 0;
  u32 w_ir2 = 0;
  bool stopped = false;
  u32 e = 0;

  switch (copper_state) {
    case copper_after_jump:
      q = p + 2;
      next_write = p + 2;
      break;
    case copper_move_slow:
    case copper_move_ready:
      if (!display_move(copper_ir1)) return;
      classes |= class_of(copper_ir1);
      break;
    case copper_fetch_first: break;
    case copper_move_fetched:
    case copper_fetch_second: {
      if (copper_state == copper_move_fetched) {
        if (!display_move(copper_ir1)) return;
        classes |= class_of(copper_ir1);
      }
      const u32 w1 = copper_word1;
      if (!(w1 & 1)) {
        if (display_move(w1)) {
          classes |= class_of(w1);
          q = p + 2;
          counter = copper_pc + 2;
        } else {
          e = p + 4;
          stopped = true;
        }
      } else {
        const u32 w2 = chip_ram_word(copper_pc);
        if (w2 & 1) return;  // a SKIP
        wait_pending = true;
        w_ir1 = w1;
        w_ir2 = w2;
        q = p + 4;
        counter = copper_pc + 2;
      }
      break;
    }
    case copper_wait_latched:
    case copper_wait_latched + 1:
    case copper_wait_position:
      q = copper_state == copper_wait_latched ? p + 4 : copper_state == copper_wait_position ? p : p + 2;
      next_write = q;
      wait_pending = true;
      wait_is_current = true;
      w_ir1 = copper_ir1;
      w_ir2 = copper_ir2;
      break;
    default: return;  // stopped, waiting for the blitter, SKIP latched, WAIT set-up
  }

  while (!stopped && q + 1 < len) {
    if (wait_pending) {
      wait_pending = false;
      if ((w_ir2 & 0xFE) != 0xFE) {
        stopped = true;
        e = q;
        break;
      }
      const u32 v = wait_v_of(w_ir1, w_ir2);
      const u32 h = wait_h_of(w_ir1, w_ir2);
      const u32 line = masked_line_for(w_ir2);
      if (line < v)
        q = len;  // the WAIT outlasts the line
      else if (line > v)
        q += 2;
      else
        q = q < h ? h : q + 2;
      if (wait_is_current) {
        next_write = q;
        wait_is_current = false;
      }
      continue;
    }
    const u32 w1 = chip_ram_word(counter);
    const u32 w2 = chip_ram_word(counter + 2);
    if (w1 & 1) {
      if (w2 & 1) {  // SKIP
        stopped = true;
        e = q;
        break;
      }
      q += 6;
      counter += 4;
      wait_pending = true;
      w_ir1 = w1;
      w_ir2 = w2;
      continue;
    }
    if (display_move(w1)) {
      classes |= class_of(w1);
      q += 4;
      counter += 4;
      continue;
    }
    stopped = true;
    e = q + 6;
  }
  if (!stopped) e = q;

  copper_write_classes = classes;
  copper_next_write_hpos = next_write;
  if (e - p < 8) return;  // too close: the copper stays polled
  cpu_service_flags &= ~service_copper;
  event_slot &slot = event_slots[slot_copper];
  slot.base_time = machine_time;
  slot.armed = 1;
  slot.due_time = machine_time + (e - p) * colour_clock_units;
  update_next_due_time();
}

void copper_resume_after_blit() {
  if (copper_state != copper_wait_blitter) return;
  copper_hpos = hpos() & ~1u;
  copper_state = copper_wait_position;
  copper_go_idle();
  if ((DMACON & (dma_master | dma_copper)) == (dma_master | dma_copper) && copper_masked_line() >= copper_wait_v) {
    copper_active = 1;
    copper_predict();
    if (!event_slots[slot_copper].armed) cpu_service_flags |= service_copper;
  }
}

void copper_jump(u32 pos, int which) {
  copper_pc = which == 1 ? COP1LC : COP2LC;
  event_slot &slot = event_slots[slot_copper];
  if (slot.armed) {
    slot.armed = 0;
    update_next_due_time();
  }
  copper_hpos = pos & ~1u;
  copper_state = copper_fetch_first;
  copper_skip_next = 0;
  if ((DMACON & (dma_master | dma_copper)) == (dma_master | dma_copper)) {
    copper_active = 1;
    cpu_service_flags |= service_copper;
  }
}
