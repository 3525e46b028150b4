// The 68000 processor frame: context record, core memory tables, dispatch state and the
// interface through which the rest of the machine reads and changes the processor.
#pragma once
#include "core/types.h"

struct memory_bank;

using bank_read_fn = u32 (*)(u32 address);
using bank_write_fn = void (*)(u32 address, u32 value);
// An instruction handler. It is entered with the opcode word, the host location of the word
// after it and the slice's counter, which it stores into current_opcode, pc_ptr and
// slice_cycles_left before anything else (see VORNALI_HANDLER): the arguments carry them in
// host registers from one handler to the next, where a load would wait for the store the
// handler before has just made.
using opcode_handler = void (*)(u32 opcode, uintptr_t next_pc, s32 cycles_left);
using exception_hook = void (*)(int vector);
using iack_hook_fn = void (*)(int level);

// One entry of a range list. `base` is a host address minus the emulated address, held as
// an integer so that base + address is the host location of the word at that address.
struct core_range {
  u32 low;
  u32 high;  // inclusive
  bank_read_fn read;    // the bank's read routine in read lists, null for direct access
  bank_write_fn write;  // the bank's write routine in write lists, null for direct access
  uintptr_t base;
};

// One entry of a core table, for the 64 KB page given by address bits 16-23.
struct core_bank_entry {
  bank_read_fn read;    // set in read tables when a routine serves the page
  bank_write_fn write;  // set in write tables when a routine serves the page
  uintptr_t base;       // direct host access otherwise
};

enum core_list_index : unsigned {
  list_fetch = 0,
  list_read_byte = 1,
  list_read_word = 2,
  list_write_byte = 3,
  list_write_word = 4,
  list_count = 5,
};

// Register array indexes.
constexpr unsigned reg_d0 = 0;
constexpr unsigned reg_a0 = 8;
constexpr unsigned reg_a7 = 15;
constexpr unsigned reg_inactive_sp = 16;
constexpr unsigned reg_pc = 17;
constexpr unsigned reg_sr = 18;

struct cpu_context {
  core_range *active_lists[list_count];
  core_range *primary_lists[list_count];
  core_range *secondary_lists[list_count];
  iack_hook_fn iack_hook;
  exception_hook *exception_hooks;
  u32 regs[17];  // D0-D7, A0-A7 (A7 the active stack pointer), then the inactive stack pointer
  u32 pc;        // valid while the core is not running
  u32 total_cycles;  // wraps; differences are taken unsigned
  u8 pending_levels;  // bit n = level n
  u8 level_vectors[7];
  u16 sr;  // valid while the core is not running
  u16 exec_state;
};

// exec_state bits.
constexpr u16 es_running = 0x01;
constexpr u16 es_address_error = 0x02;
constexpr u16 es_trace_pending = 0x08;
constexpr u16 es_trace_taken = 0x10;
constexpr u16 es_halted = 0x40;
constexpr u16 es_stopped = 0x80;

extern cpu_context live_context;
extern cpu_context staging_context;

// Dispatch state (valid while a slice runs).
extern u32 current_opcode;
extern uintptr_t pc_ptr;   // host location of the next instruction word
extern uintptr_t pc_base;  // core_fetch_table entry of the PC's page; PC = pc_ptr - pc_base
extern s32 slice_cycles_left;
extern s32 cycles_set_aside;
// Each handler enters the next instruction's handler itself while slice_cycles_left is above
// this floor (see dispatch_next); outside core_execute it is at its highest, so a handler run
// on its own runs alone.
extern s32 dispatch_floor;

// The status register while the core runs.
extern u32 trace_word;       // 0x8000 or 0
extern u32 carry_word;       // bit 8
extern u32 overflow_word;    // bit 7
extern u32 nonzero_word;     // Z set exactly when 0
extern u32 negative_word;    // bit 7
extern u32 extend_word;      // bit 8
extern u32 supervisor_word;  // 0x2000 or 0
extern u32 int_mask_word;    // 0-7

extern opcode_handler opcode_table[65536];
extern u32 opcode_table_built;
extern const s32 exception_cycles[256];

// Core memory tables, indexed by address bits 16-23.
extern uintptr_t core_fetch_table[256];
extern core_bank_entry core_read_byte_table[256];
extern core_bank_entry core_read_word_table[256];
extern core_bank_entry core_write_byte_table[256];
extern core_bank_entry core_write_word_table[256];

// The machine's range lists: entry p covers page p, entry 256 ends the list.
extern core_range fetch_ranges[257];
extern core_range read_byte_ranges[257];
extern core_range read_word_ranges[257];
extern core_range write_byte_ranges[257];
extern core_range write_word_ranges[257];

extern exception_hook exception_hook_table[256];
extern u8 *unmapped_fetch_area;  // 64 KB of zero words (with guard areas)

// Core interface.
int core_raise_interrupt(int level, int vector_code);
int core_lower_interrupt(int level);
std::size_t core_context_size();
u32 core_get_pc();
int core_set_register(unsigned index, u32 value);
u32 core_get_register(unsigned index);
u32 core_read_word_in_space(u32 address, unsigned flags);
u32 core_get_cycles();
s32 core_cycles_left();
u32 core_cycles_query(int mode);
void core_end_slice();
s32 core_add_cycles(s32 n);
s32 core_sub_cycles(s32 n);
u16 core_get_state();
void core_load_context(const cpu_context *source);
void core_save_context(cpu_context *destination);
void init_core_memory_map(memory_bank *bank);
void map_bank_into_core(unsigned page, memory_bank *bank, unsigned first_page);
void clear_unmapped_bank();

// Dispatch, exceptions and interrupts.
int core_execute(s32 budget);
// Runs the one instruction at pc_ptr, as the dispatch loop would, inside a slice that the
// caller has set up (flag words, pc_ptr, slice_cycles_left, es_running); for tests and tools.
void core_execute_instruction();
void core_init();
void init_cpu();
int core_reset();
void core_take_exception(int vector);
void core_address_error(int vector, u16 instruction_word, u32 access_address, u16 status_word);
void on_illegal_opcode(int vector);
void push_exception_frame(int vector);

// Fills opcode_table (called by the first core_execute).
void build_opcode_table();

// --- Inline helpers shared by the core and the instruction handlers ---

// For the helpers on every handler's hot path: the compiler's own inlining limits give up on
// them in the larger handlers, which then call out of line for every memory access.
#if defined(__GNUC__)
#define VORNALI_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VORNALI_ALWAYS_INLINE inline
#endif

VORNALI_ALWAYS_INLINE u32 current_pc() { return static_cast<u32>(pc_ptr - pc_base); }

VORNALI_ALWAYS_INLINE void rebase_pc(u32 target) {
  pc_base = core_fetch_table[(target >> 16) & 0xFF];
  pc_ptr = pc_base + (target & 0xFFFFFF);
}

// Instruction words are read as host halfwords. An odd PC (from a vector or a register
// write) is read at the even address below it, so the host never makes a misaligned access.
VORNALI_ALWAYS_INLINE u32 instruction_word_at(uintptr_t host) {
  return *reinterpret_cast<const u16 *>(host & ~static_cast<uintptr_t>(1));
}

VORNALI_ALWAYS_INLINE u32 fetch_word() {
  const u32 w = instruction_word_at(pc_ptr);
  pc_ptr += 2;
  return w;
}

VORNALI_ALWAYS_INLINE void enter_handler(u32 opcode, uintptr_t next_pc, s32 cycles_left) {
  current_opcode = opcode;
  pc_ptr = next_pc;
  slice_cycles_left = cycles_left;
}

// Enters the handler of the instruction word at pc_ptr.
VORNALI_ALWAYS_INLINE void run_handler_at_pc() {
  const uintptr_t pc = pc_ptr;
  const u32 word = instruction_word_at(pc);
  opcode_table[word](word, pc + 2, slice_cycles_left);
}

// The end of every instruction handler: while the slice's counter is above dispatch_floor,
// the next instruction's handler is entered from here, so each handler has a jump to the
// next of its own, and the opcode, the PC and the counter go on in host registers. An
// optimising build makes the call a jump. Where it stays a call, the chain nests one frame
// per instruction, but no deeper than core_execute allows: it keeps the floor at most
// chain_cycles below the counter, so the chain unwinds to its loop, which goes on with the
// slice, after a few hundred instructions at most. The loop alone decides when the slice
// ends; this is only the shortcut to the next instruction.
VORNALI_ALWAYS_INLINE void dispatch_next() {
  if (slice_cycles_left > dispatch_floor) run_handler_at_pc();
}

// Defines the instruction handler `name`; the braces that follow are its body, an
// always-inlined function of its own, so that a return from it still ends in dispatch_next.
#define VORNALI_HANDLER(name)                                   \
  static VORNALI_ALWAYS_INLINE void name##_body();              \
  void name(u32 opcode, uintptr_t next_pc, s32 cycles_left) {   \
    enter_handler(opcode, next_pc, cycles_left);                \
    name##_body();                                              \
    dispatch_next();                                            \
  }                                                             \
  static VORNALI_ALWAYS_INLINE void name##_body()

inline u16 build_sr() {
  return static_cast<u16>((int_mask_word << 8) | supervisor_word | trace_word | ((extend_word >> 4) & 0x10) |
                          ((negative_word >> 4) & 8) | (nonzero_word == 0 ? 4 : 0) | ((overflow_word >> 6) & 2) |
                          ((carry_word >> 8) & 1));
}

inline void split_ccr(u32 sr) {
  carry_word = sr << 8;
  overflow_word = sr << 6;
  nonzero_word = (~sr) & 4;
  extend_word = sr << 4;
  negative_word = sr << 4;
}

inline void split_sr(u32 sr) {
  split_ccr(sr);
  int_mask_word = (sr >> 8) & 7;
  trace_word = sr & 0x8000;
  supervisor_word = sr & 0x2000;
}

// The highest level set in a level set (bits 1-7), or 0.
inline int highest_level(u32 levels) {
  levels &= 0xFE;
  return levels ? 31 - __builtin_clz(levels) : 0;
}

// A processor stopped by STOP wakes for a level of the set that is 7 or above the mask in
// the context's SR (between slices that is the SR STOP set); a masked level leaves it
// stopped.
inline void wake_for_unmasked_level(u32 levels) {
  const int level = highest_level(levels);
  if (level == 7 || level > static_cast<int>((live_context.sr >> 8) & 7))
    live_context.exec_state &= static_cast<u16>(~es_stopped);
}
