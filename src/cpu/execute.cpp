// The processor's engine: slices of instruction dispatch, interrupt acceptance at slice
// boundaries, trace, exception processing and processor reset.
#include "cpu/core.h"
#include "cpu/ops.h"

// Cycles charged at every exception entry, by vector. Line A and line F cost 4 here; their
// handler adds its own 4.
const s32 exception_cycles[256] = {
    4,  4,                                                           // 0, 1: reset SSP and PC
    50, 50,                                                          // 2 bus error, 3 address error
    34, 38, 40,                                                      // 4 illegal, 5 zero divide, 6 CHK
    34, 34, 34,                                                      // 7 TRAPV, 8 privilege, 9 trace
    4,  4,                                                           // 10 line A, 11 line F
    4,  4,  4,                                                       // 12-14: unassigned
    44,                                                              // 15 uninitialised interrupt
    4,  4,  4,  4,  4,  4,  4,  4,                                   // 16-23: unassigned
    44, 44, 44, 44, 44, 44, 44, 44,                                  // 24 spurious, 25-31 autovectors 1-7
    34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34, 34,  // 32-47: TRAP #0-15
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 48-63: unassigned
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 64-79: user interrupt vectors
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 80-95: user interrupt vectors
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 96-111: user interrupt vectors
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 112-127: user interrupt vectors
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 128-143: user interrupt vectors
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 144-159: user interrupt vectors
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 160-175: user interrupt vectors
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 176-191: user interrupt vectors
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 192-207: user interrupt vectors
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 208-223: user interrupt vectors
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 224-239: user interrupt vectors
    4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,   // 240-255: user interrupt vectors
};

namespace {

// Vectors 2, 3, 4, 8, 10 and 11: the exceptions that cut their instruction short.
constexpr u32 aborting_vectors = 0xD1C;

// The longest run of cycles that handlers chain through before returning here: at 4 cycles
// or more an instruction, at most 256 nested handlers where the chain is made of calls.
constexpr s32 chain_cycles = 1024;
constexpr s32 no_chain = 0x7FFFFFFF;

// Runs instructions until the counter is no longer above 0, at least one. Each chain starts
// here and runs on through the handlers themselves while the counter is above the floor.
inline void dispatch_loop() {
  do {
    dispatch_floor = slice_cycles_left > chain_cycles ? slice_cycles_left - chain_cycles : 0;
    run_handler_at_pc();
  } while (slice_cycles_left > 0);
  dispatch_floor = no_chain;
}

// Takes the highest pending level when it is 7 or above the mask; a masked highest level
// means no level is taken.
bool accept_interrupt() {
  cpu_context &c = live_context;
  const int level = highest_level(c.pending_levels);
  if (level == 0 || (level != 7 && level <= static_cast<int>(int_mask_word))) return false;
  c.pending_levels &= static_cast<u8>(~(1u << level));
  if (c.iack_hook) c.iack_hook(level);
  core_take_exception(c.level_vectors[level - 1]);
  int_mask_word = static_cast<u32>(level);
  return true;
}

}  // namespace

s32 dispatch_floor = no_chain;

int core_execute(s32 budget) {
  cpu_context &c = live_context;
  if (!opcode_table_built) {
    build_opcode_table();
    opcode_table_built = 1;
    return 0;
  }
  if (c.exec_state & es_halted) return -1;
  if (c.exec_state & es_stopped) {
    c.total_cycles += static_cast<u32>(budget);
    return 0;
  }

  split_sr(c.sr);
  rebase_pc(c.pc);
  c.exec_state |= es_running;
  slice_cycles_left = budget;
  cycles_set_aside = 0;

  if (!accept_interrupt() && trace_word) {
    // Exactly one instruction runs before the trace exception.
    c.exec_state |= es_trace_pending;
    cycles_set_aside = budget;
    slice_cycles_left = 0;
  }
  dispatch_loop();

  if (c.exec_state & es_trace_pending) {
    c.exec_state = static_cast<u16>((c.exec_state & ~es_trace_pending) | es_trace_taken);
    slice_cycles_left = cycles_set_aside;
    core_take_exception(9);
    trace_word = 0;
    if (slice_cycles_left > 0) dispatch_loop();
  } else if (cycles_set_aside > 0) {
    // A status-register write ended the slice early: take the interrupt it unmasked, or go
    // on with the rest of the budget.
    slice_cycles_left = cycles_set_aside;
    if (!accept_interrupt() && !trace_word) dispatch_loop();
  }

  c.sr = build_sr();
  c.total_cycles += static_cast<u32>(budget) - static_cast<u32>(slice_cycles_left);
  c.pc = current_pc();
  c.exec_state &= static_cast<u16>(~es_running);
  return 0;
}

void core_execute_instruction() {
  const s32 floor = dispatch_floor;
  dispatch_floor = no_chain;
  run_handler_at_pc();
  dispatch_floor = floor;
}

void core_init() {
  if (!opcode_table_built) core_execute(0);
}

void init_cpu() { core_init(); }

int core_reset() {
  cpu_context &c = live_context;
  if (!opcode_table_built) core_execute(0);
  if (c.exec_state & es_running) return 1;
  if (!c.primary_lists[list_fetch]) return 2;
  for (unsigned i = 0; i < list_count; i++) c.active_lists[i] = c.primary_lists[i];
  for (unsigned i = 0; i < 16; i++) c.regs[i] = 0;
  for (unsigned i = 0; i < 7; i++) c.level_vectors[i] = static_cast<u8>(25 + i);
  c.sr = 0x2700;
  c.pending_levels = 0;
  c.exec_state = 0;
  c.regs[reg_inactive_sp] = 0;
  const core_bank_entry &e = core_read_word_table[0];
  auto word_at = [&](u32 a) -> u32 {
    if (e.read) return e.read(a) & 0xFFFF;
    return *reinterpret_cast<const u16 *>(e.base + a);
  };
  c.regs[reg_a7] = (word_at(0) << 16) | word_at(2);
  c.pc = (word_at(4) << 16) | word_at(6);
  return 0;
}

void core_take_exception(int vector) {
  vector &= 0xFF;
  cpu_context &c = live_context;
  slice_cycles_left -= exception_cycles[vector];
  if (c.exception_hooks && c.exception_hooks[vector]) {
    c.pc = current_pc();
    c.sr = build_sr();
    c.exception_hooks[vector](vector);
    return;
  }
  const u32 sr = build_sr();
  const u32 vector_address = static_cast<u32>(vector) * 4;
  const u32 hi = cpu::read_w(vector_address);
  const u32 lo = cpu::read_w(vector_address + 2);
  if (!supervisor_word) cpu::exchange_stack_pointers();
  const u32 pc = current_pc();
  u32 &sp = c.regs[reg_a7];
  sp -= 4;
  cpu::write_w(sp, pc >> 16);
  cpu::write_w(sp + 2, pc & 0xFFFF);
  sp -= 2;
  cpu::write_w(sp, sr);
  rebase_pc(((hi << 16) | lo) & 0xFFFFFF);
  supervisor_word = 0x2000;
  // The handler runs untraced. An instruction that raised an exception of its own (TRAP,
  // TRAPV, CHK, zero divide) has completed, so a trace it had pending is still taken, before
  // the handler's first instruction and with the handler's address stacked; one that was cut
  // short (bus or address error, illegal or privileged word, line A or F) is not traced.
  trace_word = 0;
  if (vector < 12 && ((aborting_vectors >> vector) & 1)) c.exec_state &= static_cast<u16>(~es_trace_pending);
}

void core_address_error(int vector, u16 instruction_word, u32 access_address, u16 status_word) {
  core_take_exception(vector);
  cpu_context &c = live_context;
  if (c.exception_hooks && c.exception_hooks[vector & 0xFF]) return;
  u32 &sp = c.regs[reg_a7];
  sp -= 2;
  cpu::write_w(sp, instruction_word);
  sp -= 4;
  cpu::write_w(sp, access_address >> 16);
  cpu::write_w(sp + 2, access_address & 0xFFFF);
  sp -= 2;
  cpu::write_w(sp, status_word);
}
