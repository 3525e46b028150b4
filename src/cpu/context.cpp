// The processor context, the range lists and core tables built from the machine's memory
// banks, and the calls through which the machine reads and changes the processor.
#include <cstring>
#include <utility>

#include "core/memory.h"
#include "cpu/core.h"
#include "cpu/ops.h"

// Holds the processor's state and turns the machine's memory banks into per-page lookup tables. A
// bank change edits the machine's range lists, then loading a context rebuilds the core tables
// from the lists that context points to. live_context is what the calls below read and change;
// staging_context is where a map is prepared before it is loaded. While a slice runs, the PC and
// cycle count live in pc_ptr and slice_cycles_left, so the accessors test running() first.
// init_core_memory_map has to come before map_bank_into_core, because it sets up the lists and
// their terminators.
cpu_context live_context;
cpu_context staging_context;

u32 current_opcode;
// Host address of the next instruction word: handlers add 2 to skip an extension word, or a
// displacement for a branch within the page.
uintptr_t pc_ptr;
uintptr_t pc_base;
s32 slice_cycles_left;
s32 cycles_set_aside;

// Flags are kept unpacked. Negative is bit 7, so a word result 0x8000 is stored shifted right by 8
// as 0x80; nonzero_word is the inverse of Z, zero meaning Z set.
u32 trace_word, carry_word, overflow_word, nonzero_word, negative_word, extend_word, supervisor_word, int_mask_word;

uintptr_t core_fetch_table[256];
core_bank_entry core_read_byte_table[256];
core_bank_entry core_read_word_table[256];
core_bank_entry core_write_byte_table[256];
core_bank_entry core_write_word_table[256];

// One range per 64 KB page, plus a terminator whose low is 0xFFFFFFFF.
core_range fetch_ranges[257];
core_range read_byte_ranges[257];
core_range read_word_ranges[257];
core_range write_byte_ranges[257];
core_range write_word_ranges[257];

exception_hook exception_hook_table[256];

namespace {
// Pages without host memory fetch their instructions here: 64 KB of zero words, with zeroed
// guard areas so that fetch running off either end stays inside this storage.
alignas(16) u8 unmapped_fetch_storage[host_guard_before + 0x10000 + host_guard_after];

// The order must match the list_ indices, since these pointers are copied by position into the
// context's lists.
core_range *const machine_lists[list_count] = {fetch_ranges, read_byte_ranges, read_word_ranges, write_byte_ranges,
                                               write_word_ranges};

bool running() { return live_context.exec_state & es_running; }

// Pages covered by no range keep their old entry, and where ranges overlap the later one wins. A
// range of 0x200000 to 0x20FFFF fills entry 0x20 alone.
void fill_table(const core_range *list, core_bank_entry *table) {
  for (const core_range *r = list; r->low != 0xFFFFFFFF; r++) {
    unsigned first = (r->low >> 16) & 0xFF, last = (r->high >> 16) & 0xFF;
    for (unsigned p = first; p <= last && last >= first; p++) table[p] = {r->read, r->write, r->base};
  }
}

void rebuild_core_tables() {
  const cpu_context &c = live_context;
  for (const core_range *r = c.active_lists[list_fetch]; r->low != 0xFFFFFFFF; r++) {
    unsigned first = (r->low >> 16) & 0xFF, last = (r->high >> 16) & 0xFF;
    for (unsigned p = first; p <= last && last >= first; p++) core_fetch_table[p] = r->base;
  }
  fill_table(c.active_lists[list_read_byte], core_read_byte_table);
  fill_table(c.active_lists[list_read_word], core_read_word_table);
  fill_table(c.active_lists[list_write_byte], core_write_byte_table);
  fill_table(c.active_lists[list_write_word], core_write_word_table);
}

// Routines are cleared first, because a null routine means direct host access: one left from an
// earlier bank would still be called.
void set_page_entries(unsigned p, memory_bank *bank, unsigned first_page) {
  const u32 low = p << 16;
  for (core_range *list : machine_lists) {
    list[p].low = low;
    list[p].high = low + 0xFFFF;
    list[p].read = nullptr;
    list[p].write = nullptr;
  }
  if (bank->host_base) {
    // The base is biased so that adding the full address gives the host byte. With first_page
    // 0x20, address 0x210004 lands at host_base + 0x10004.
    const uintptr_t base = reinterpret_cast<uintptr_t>(bank->host_base) - (static_cast<uintptr_t>(first_page) << 16);
    for (core_range *list : machine_lists) list[p].base = base;
    // ROM is read and fetched straight from host memory, but a processor write goes through
    // the bank's routines, which drop it or (a bootstrap's shadow) store it as the ROM allows.
    if (bank_is_rom(bank)) {
      write_byte_ranges[p].write = bank->write_byte;
      write_word_ranges[p].write = bank->write_word;
    }
  } else {
    fetch_ranges[p].base = reinterpret_cast<uintptr_t>(unmapped_fetch_area) - low;
    read_byte_ranges[p].read = bank->read_byte;
    read_word_ranges[p].read = bank->read_word;
    write_byte_ranges[p].write = bank->write_byte;
    write_word_ranges[p].write = bank->write_word;
    for (core_range *list : machine_lists)
      if (list != fetch_ranges) list[p].base = 0;
  }
}
}  // namespace

u8 *unmapped_fetch_area = unmapped_fetch_storage + host_guard_before;

// Returns 0 when accepted, -1 if the level is already pending and -2 for level 0 or a bad vector
// code. Only the low three bits of level count, so 8 is refused as 0. Code -1 selects the
// autovector (level 4 gives 28) and -2 the spurious vector 24.
int core_raise_interrupt(int level, int vector_code) {
  level &= 7;
  cpu_context &c = live_context;
  if (level == 0) return -2;
  if (c.pending_levels & (1u << level)) return -1;
  if (vector_code < -2 || vector_code > 255) return -2;
  c.pending_levels |= static_cast<u8>(1u << level);
  c.level_vectors[level - 1] = static_cast<u8>(vector_code == -2 ? 24 : vector_code == -1 ? 24 + level : vector_code);
  wake_for_unmasked_level(1u << level);
  return 0;
}

// Level 7 cannot be withdrawn here; a level that is not pending gives -1.
int core_lower_interrupt(int level) {
  level &= 7;
  if (level == 0 || level == 7) return -2;
  cpu_context &c = live_context;
  if (!(c.pending_levels & (1u << level))) return -1;
  c.pending_levels &= static_cast<u8>(~(1u << level));
  return 0;
}

std::size_t core_context_size() { return sizeof(cpu_context); }

u32 core_get_pc() { return running() ? current_pc() : live_context.pc; }

int core_set_register(unsigned index, u32 value) {
  cpu_context &c = live_context;
  if (index >= 19) return -1;
  if (index <= reg_inactive_sp) {
    c.regs[index] = value;
  } else if (index == reg_pc) {
    // A running PC is a host pointer, so the new address must be rebased onto its page's memory.
    if (running())
      rebase_pc(value);
    else
      c.pc = value;
  } else {
    c.sr = static_cast<u16>(value);
  }
  return 0;
}

u32 core_get_register(unsigned index) {
  const cpu_context &c = live_context;
  if (index >= 19) return 0xFFFFFFFF;
  if (index <= reg_inactive_sp) return c.regs[index];
  if (index == reg_pc) return core_get_pc();
  return c.sr;
}

// With bit 0 of flags clear, the word comes from the fetch table and the address is cut to 24
// bits. Otherwise the whole address is matched against the data ranges, so 0x01000000 finds none
// and gives 0xFFFFFFFF.
u32 core_read_word_in_space(u32 address, unsigned flags) {
  core_range *const *lists = (flags & 2) ? live_context.secondary_lists : live_context.primary_lists;
  if (!(flags & 1)) {
    const uintptr_t base = core_fetch_table[(address >> 16) & 0xFF];
    return *reinterpret_cast<const u16 *>(base + (address & 0xFFFFFE));
  }
  for (const core_range *r = lists[list_read_word];; r++) {
    if (r->low <= address && address <= r->high) {
      // Address 0xFFFFFFFF matches the terminator itself, which has no memory behind it.
      if (r->low == 0xFFFFFFFF) return 0xFFFFFFFF;
      if (r->read) return r->read(address);
      return *reinterpret_cast<const u16 *>(r->base + (address & ~1u));
    }
    if (r->low == 0xFFFFFFFF) return 0xFFFFFFFF;
  }
}

// During a slice this is the count still left, not a running total.
u32 core_get_cycles() { return running() ? static_cast<u32>(slice_cycles_left) : live_context.total_cycles; }
s32 core_cycles_left() { return running() ? slice_cycles_left : 0; }
u32 core_cycles_query(int mode) { return mode == 0 ? core_get_cycles() : static_cast<u32>(core_cycles_left()); }

void core_end_slice() {
  if (running()) slice_cycles_left = 0;
}

s32 core_add_cycles(s32 n) {
  // The sum is done unsigned so that overflow wraps instead of being undefined.
  if (running()) return slice_cycles_left = static_cast<s32>(static_cast<u32>(slice_cycles_left) + static_cast<u32>(n));
  live_context.total_cycles += static_cast<u32>(n);
  return static_cast<s32>(live_context.total_cycles);
}

s32 core_sub_cycles(s32 n) {
  if (running()) return slice_cycles_left = static_cast<s32>(static_cast<u32>(slice_cycles_left) - static_cast<u32>(n));
  live_context.total_cycles -= static_cast<u32>(n);
  return static_cast<s32>(live_context.total_cycles);
}

u16 core_get_state() { return live_context.exec_state; }

void core_load_context(const cpu_context *source) {
  // Passing live_context itself skips the copy and just rebuilds the tables.
  if (source != &live_context) live_context = *source;
  rebuild_core_tables();
}

void core_save_context(cpu_context *destination) {
  if (destination != &live_context) *destination = live_context;
}

// Resets the whole processor state, registers and pending interrupts included, and maps every page
// to one bank.
void init_core_memory_map(memory_bank *bank) {
  staging_context = cpu_context{};
  for (auto &hook : exception_hook_table) hook = nullptr;
  exception_hook_table[4] = on_illegal_opcode;
  exception_hook_table[10] = on_illegal_opcode;
  exception_hook_table[11] = on_illegal_opcode;
  staging_context.exception_hooks = exception_hook_table;
  staging_context.iack_hook = nullptr;
  for (unsigned i = 0; i < list_count; i++) {
    staging_context.active_lists[i] = machine_lists[i];
    staging_context.primary_lists[i] = machine_lists[i];
    staging_context.secondary_lists[i] = machine_lists[i];
  }
  for (unsigned p = 0; p < 256; p++) {
    set_page_entries(p, bank, p);
    // Pages of a bank with host memory all show its first 64 KB; fetches read the zero page.
    fetch_ranges[p].base = reinterpret_cast<uintptr_t>(unmapped_fetch_area) - (p << 16);
  }
  // Must precede the load, whose table rebuild stops only at this terminator.
  for (core_range *list : machine_lists) list[256] = {0xFFFFFFFF, 0xFFFFFFFF, nullptr, nullptr, 0};
  core_load_context(&staging_context);
}

void map_bank_into_core(unsigned page, memory_bank *bank, unsigned first_page) {
  if (page >= 256) return;
  // Saving first carries the current registers and pending interrupts through the reload.
  core_save_context(&staging_context);
  set_page_entries(page, bank, first_page);
  core_load_context(&staging_context);
  // The staging record is the machine's: it never keeps the running state, so a later
  // processor reset through it is not refused.
  staging_context.exec_state &= static_cast<u16>(~es_running);
}

// Clears the guard areas too; table entries stay valid because the storage does not move.
void clear_unmapped_bank() { std::memset(unmapped_fetch_storage, 0, sizeof unmapped_fetch_storage); }
