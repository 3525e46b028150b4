// The machine's exception hook for the illegal-instruction, line-A and line-F vectors. It
// gives a few opcode words a meaning of their own (the boot ROM's service traps, a quit
// request from ROM code, a MOVEQ-like form after a headered ROM file) and otherwise performs
// the exception itself through the machine's memory banks.
#include "core/boot_rom.h"
#include "core/machine.h"
#include "core/memory.h"
#include "core/rom.h"
#include "cpu/core.h"
#include "cpu/ops.h"

namespace {
bool in_rom_space(u32 pc) { return (pc & 0xF80000) == 0xF80000; }
}  // namespace

void on_illegal_opcode(int) {
  const u32 pc = core_get_pc();
  const u32 word = core_read_word_in_space(pc, 0) & 0xFFFF;

  if (rom_header_seen && (word & 0xF100) == 0x7100) {
    cpu::dreg((word >> 9) & 7) = cpu::sext8(word);
    core_set_register(reg_pc, pc + 2);
    return;
  }
  if (word == 0x4E7B) {
    // MOVEC in ROM code with no illegal-instruction vector set up: the ROM asks to quit.
    memory_bank *page0 = bank_page_table[0];
    if (page0->read_long(16) == 0 && in_rom_space(pc)) {
      cpu_service_flags |= service_leave_slice;
      run_request = 1;
      return;
    }
  } else if (word == 0xFF0D && in_rom_space(pc)) {
    const u32 service = core_read_word_in_space(pc + 2, 0) & 0xFFFF;
    core_set_register(reg_pc, pc + 4);
    boot_rom_trap(service);
    return;
  }
  if ((word & 0xF000) == 0xA000)
    push_exception_frame(10);
  else if ((word & 0xF000) == 0xF000)
    push_exception_frame(11);
  else
    push_exception_frame(4);
}

void push_exception_frame(int vector) {
  cpu_context &c = live_context;
  const u32 pc = core_get_pc();
  const u32 old_sr = core_get_register(reg_sr);
  const u32 sp = c.regs[reg_a7];
  u32 top = sp;
  // Every exception entry clears T; from user mode it also sets S and moves to the
  // supervisor stack.
  trace_word = 0;
  c.sr = static_cast<u16>(old_sr & 0x7FFF);
  if (!(old_sr & 0x2000)) {
    supervisor_word = 0x2000;
    c.sr = static_cast<u16>((old_sr & 0x07FF) | 0x2000);
    top = c.regs[reg_inactive_sp];
    c.regs[reg_inactive_sp] = sp;
  }
  c.regs[reg_a7] = top - 6;
  const u32 pc_at = top - 4, sr_at = top - 6;
  bank_at(pc_at)->write_long(pc_at, pc);
  bank_at(sr_at)->write_word(sr_at, old_sr);
  const u32 va = static_cast<u32>(vector & 0xFF) * 4;
  const u32 target = ((core_read_word_in_space(va, 0) & 0xFFFF) << 16) + (core_read_word_in_space(va + 2, 0) & 0xFFFF);
  core_set_register(reg_pc, target);
  core_end_slice();
  c.exec_state &= 0x65;
}
