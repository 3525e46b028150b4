// The branches, jumps and returns, LINK and UNLK, the immediate forms, MOVEP, the
// single-operand instructions, NBCD, TAS, EXT, SWAP, MOVEA and MOVEQ against the published
// single-instruction 68000 cases. Every case whose opcode word reaches one of these
// handlers and that takes no address error on the 68000 must match, or differ only where
// a departure below says why.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cpu/optable.h"
#include "support/vector_expect.h"
#include "vector_checker.h"

namespace {

using namespace vectors;

// The n-th data read of a case on the real 68000 (function code 1 or 5), or -1.
long data_read(const vector_case &c, unsigned n) {
  for (const bus_cycle &b : c.transactions) {
    if ((b.kind == 'r' || b.kind == 't') && (b.function_code & 3) == 1) {
      if (n == 0) return static_cast<long>(b.value);
      n--;
    }
  }
  return -1;
}

u32 extend_of(const vector_case &c) { return (c.initial.sr >> 4) & 1; }

// The operand byte of NBCD: the low byte of Dn, or the byte read from memory.
long nbcd_operand(const vector_case &c) {
  const u16 word = c.opcode();
  if ((word & 0x38) == 0) return c.initial.d[word & 7] & 0xFF;
  return data_read(c, 0);
}

bool nbcd_of_zero_with_x_clear(const vector_case &c) { return nbcd_operand(c) == 0 && extend_of(c) == 0; }

bool nbcd_of_non_decimal_byte(const vector_case &c) {
  const long s = nbcd_operand(c);
  return s >= 0 && ((s & 0x0F) > 9 || (s >> 4) > 9);
}

// The long operand of NEGX.L: Dn, or the two words read from memory.
bool negx_l_of_all_ones_with_x_set(const vector_case &c) {
  const u16 word = c.opcode();
  u32 s;
  if ((word & 0x38) == 0) {
    s = c.initial.d[word & 7];
  } else {
    const long hi = data_read(c, 0), lo = data_read(c, 1);
    if (hi < 0 || lo < 0) return false;
    s = (static_cast<u32>(hi) << 16) | static_cast<u32>(lo);
  }
  return s == 0xFFFFFFFF && extend_of(c) == 1;
}

bool tas_on_memory(const vector_case &c) { return (c.opcode() & 0x38) != 0; }

bool conditional_byte_branch(const vector_case &c) { return ((c.opcode() >> 8) & 0xF) >= 2; }

// RTE's popped PC, from the supervisor stack bytes of the case.
bool rte_pops_odd_pc(const vector_case &c) {
  const u32 at = (c.initial.ssp + 5) & 0xFFFFFF;  // low byte of the popped PC
  for (const ram_byte &b : c.initial.ram)
    if (b.address == at) return b.value & 1;
  return false;
}

// Where this core's own rules give another result than the 68000.
const departure control_a_departures[] = {
    {.family = "MOVEP.w", .mask = 0xF138, .match = 0x0108, .may_differ = field::cycles,
     .reason = "MOVEP.W is charged 24 cycles, 8 above the published 16"},
    {.family = "MOVEP.l", .mask = 0xF138, .match = 0x0108, .may_differ = field::cycles,
     .reason = "MOVEP.L is charged 32 cycles, 8 above the published 24"},
    {.family = "TAS", .mask = 0xFFC0, .match = 0x4AC0, .may_differ = field::memory | field::cycles,
     .reason = "TAS on memory reads its byte and sets the flags but does not write the byte back, and is "
               "charged 4 plus the effective-address time, 6 below the published figure",
     .applies = tas_on_memory},
    {.family = "NBCD", .mask = 0xFFC0, .match = 0x4800, .may_differ = field::flag_v,
     .reason = "NBCD leaves V as it was"},
    {.family = "NBCD", .mask = 0xFFC0, .match = 0x4800, .may_differ = field::flag_n,
     .reason = "NBCD of 0 with X clear writes nothing, clears C and X, sets N and leaves Z and V",
     .applies = nbcd_of_zero_with_x_clear},
    {.family = "NBCD", .mask = 0xFFC0, .match = 0x4800,
     .may_differ = field::data_registers | field::memory | field::flag_n | field::flag_z,
     .reason = "NBCD of a byte that is not two decimal digits takes the same two steps as a decimal byte: "
               "0x9A minus the byte and X, then a low digit of 0xA carried into the high digit (0xA0 gives 0, "
               "which leaves Z as it was)",
     .applies = nbcd_of_non_decimal_byte},
    {.family = "NEGX.l", .mask = 0xFFC0, .match = 0x4080, .may_differ = field::flag_c | field::flag_x,
     .reason = "NEGX.L takes C and X from its 32-bit result alone: 0xFFFFFFFF with X set gives 0 with C and "
               "X cleared",
     .applies = negx_l_of_all_ones_with_x_set},
    {.family = "Bcc", .mask = 0xF001, .match = 0x6001,
     .may_differ = field::pc | field::cycles | field::stack_pointers | field::memory | field::sr_system,
     .reason = "a conditional byte branch drops bit 0 of its displacement: it goes to the even address below "
               "and never raises an address error",
     .applies = conditional_byte_branch},
    {.family = "RTE", .mask = 0xFFFF, .match = 0x4E73,
     .may_differ = field::pc | field::cycles | field::stack_pointers | field::memory | field::sr,
     .reason = "RTE installs the popped PC without testing bit 0, so an odd PC raises no address error",
     .applies = rte_pops_odd_pc},
};

// Families whose every case belongs to these handlers.
const char *const whole_families[] = {
    "Bcc",    "BSR",    "DBcc",   "JMP",    "JSR",     "RTS",     "RTE",    "RTR",   "LINK",  "UNLINK",
    "MOVEP.w", "MOVEP.l", "NEG.b", "NEG.w", "NEG.l",   "NEGX.b",  "NEGX.w", "NEGX.l", "CLR.b", "CLR.w",
    "CLR.l",  "NOT.b",  "NOT.w",  "NOT.l",  "TST.b",   "TST.w",   "TST.l",  "NBCD",  "TAS",   "EXT.w",
    "EXT.l",  "SWAP",   "MOVEA.w", "MOVEA.l", "MOVE.q",
};

// Families that hold the immediate forms among other instructions: only the cases whose
// opcode word reaches one of these handlers are run.
struct mixed_family {
  const char *family;
  const char *handler_prefix;
};
const mixed_family immediate_families[] = {
    {"OR.b", "op_ori_"},   {"OR.w", "op_ori_"},   {"OR.l", "op_ori_"},   {"AND.b", "op_andi_"}, {"AND.w", "op_andi_"},
    {"AND.l", "op_andi_"}, {"EOR.b", "op_eori_"}, {"EOR.w", "op_eori_"}, {"EOR.l", "op_eori_"}, {"SUB.b", "op_subi_"},
    {"SUB.w", "op_subi_"}, {"SUB.l", "op_subi_"}, {"ADD.b", "op_addi_"}, {"ADD.w", "op_addi_"}, {"ADD.l", "op_addi_"},
    {"CMP.b", "op_cmpi_"}, {"CMP.w", "op_cmpi_"}, {"CMP.l", "op_cmpi_"},
};

bool reaches_prefix(u16 word, const char *prefix) {
  const char *name = cpu::handler_name(word);
  return std::strncmp(name, prefix, std::strlen(prefix)) == 0 && !std::strstr(name, "_ccr") &&
         !std::strstr(name, "_sr");
}

// run_family for the cases of a family whose opcode word reaches a handler of the prefix.
family_result run_cases_of(const mixed_family &m, const run_options &options) {
  run_options filtered = options;
  filtered.include = [&m](const vector_case &c) { return reaches_prefix(c.opcode(), m.handler_prefix); };
  family_result r = run_family(VORNALI_VECTOR_DIR, m.family, filtered);
  r.family = std::string(m.family) + " (" + m.handler_prefix + "*)";
  return r;
}


TEST(VectorsControlA, FamiliesMatchThe68000) {
  run_options options;
  options.departures = control_a_departures;
  for (const char *family : whole_families) expect_family_clean(run_family(VORNALI_VECTOR_DIR, family, options));
}

TEST(VectorsControlA, ImmediateFormsMatchThe68000) {
  run_options options;
  options.departures = control_a_departures;
  for (const mixed_family &m : immediate_families) expect_family_clean(run_cases_of(m, options));
}

}  // namespace
