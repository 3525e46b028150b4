// LEA, PEA, CHK, ADDQ/SUBQ, Scc, the bit operations, MOVEM, the SR, CCR and USP moves and
// the traps against the published single-instruction 68000 cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cpu/optable.h"
#include "support/vector_expect.h"
#include "vector_checker.h"

namespace {

using namespace vectors;

// Facts about a case's initial state that the departures test.
bool overflow_set(const vector_case &c) { return c.initial.sr & 0x02; }
bool takes_vector_6(const vector_case &c) {
  for (const bus_cycle &t : c.transactions)
    if (t.kind == 'r' && t.address == 6 * 4) return true;
  return false;
}
bool changes_cvz(const vector_case &c) { return (c.initial.sr ^ c.final.sr) & 0x07; }
// The bit number of a BCHG, BCLR or BSET on Dn: from the register named in bits 11-9 or from
// the extension word.
bool low_bit_number(const vector_case &c) {
  const u16 word = c.opcode();
  const u32 number = (word & 0x0100) ? c.initial.d[(word >> 9) & 7] : c.initial.prefetch[1];
  return (number & 31) < 16;
}
// MOVEM modes other than (An)+ and -(An).
bool movem_fixed_address(const vector_case &c) {
  const unsigned mode = (c.opcode() >> 3) & 7;
  return mode != 3 && mode != 4;
}

// Where this core's own rules give another result than the 68000.
const departure control_b_departures[] = {
    {.family = "TRAP", .mask = 0xFFF0, .match = 0x4E40, .may_differ = field::cycles,
     .reason = "TRAP charges its own 4 cycles after the 34 of the exception entry"},
    {.family = "TRAPV", .mask = 0xFFFF, .match = 0x4E76, .may_differ = field::cycles,
     .reason = "TRAPV with V set charges its own 4 cycles after the 34 of the exception entry",
     .applies = overflow_set},
    {.family = "CHK", .mask = 0xF1C0, .match = 0x4180, .may_differ = field::cycles,
     .reason = "a failing CHK charges its own 10 plus the operand time after the 40 of the exception entry",
     .applies = takes_vector_6},
    {.family = "CHK", .mask = 0xF1C0, .match = 0x4180,
     .may_differ = field::flag_c | field::flag_v | field::flag_z | field::memory,
     .reason = "CHK changes N only, and only when it traps; C, V and Z keep their values, also in the stacked SR",
     .applies = changes_cvz},
    {.family = "BCHG", .mask = 0xF0F8, .match = 0x0040, .may_differ = field::cycles,
     .reason = "BCHG on a data register charges the time of bits 16-31 whatever the bit number",
     .applies = low_bit_number},
    {.family = "BCLR", .mask = 0xF0F8, .match = 0x0080, .may_differ = field::cycles,
     .reason = "BCLR on a data register charges the time of bits 16-31 whatever the bit number",
     .applies = low_bit_number},
    {.family = "BSET", .mask = 0xF0F8, .match = 0x00C0, .may_differ = field::cycles,
     .reason = "BSET on a data register charges the time of bits 16-31 whatever the bit number",
     .applies = low_bit_number},
    {.family = "BTST", .mask = 0xF1FF, .match = 0x013C, .may_differ = field::cycles,
     .reason = "BTST Dn,#imm charges 4 plus the 4 of a byte immediate operand"},
    {.family = "MOVEM.w", .mask = 0xFB80, .match = 0x4880, .may_differ = field::cycles,
     .reason = "MOVEM charges one word operand's address time on top of its published time, "
               "except with (An)+ and -(An)",
     .applies = movem_fixed_address},
    {.family = "MOVEM.l", .mask = 0xFB80, .match = 0x4880, .may_differ = field::cycles,
     .reason = "MOVEM charges one long operand's address time on top of its published time, "
               "except with (An)+ and -(An)",
     .applies = movem_fixed_address},
    {.family = "ADD.l", .mask = 0xF1F8, .match = 0x5088, .may_differ = field::cycles,
     .reason = "ADDQ.L to an address register charges 8, as the word form does"},
    {.family = "SUB.l", .mask = 0xF1F8, .match = 0x5188, .may_differ = field::cycles,
     .reason = "SUBQ.L to an address register charges 8, as the word form does"},
};

// Families whose every case belongs to these handlers.
const char *const whole_families[] = {
    "LEA",       "PEA",       "CHK",        "Scc",         "BTST",      "BCHG",      "BCLR",
    "BSET",      "MOVEM.w",   "MOVEM.l",    "MOVEfromSR",  "MOVEtoSR",  "MOVEtoCCR", "MOVEfromUSP",
    "MOVEtoUSP", "ANDItoCCR", "ANDItoSR",   "EORItoCCR",   "EORItoSR",  "ORItoCCR",  "ORItoSR",
    "TRAP",      "TRAPV",     "NOP",        "RESET",
};

// Families that hold ADDQ and SUBQ among other instructions: only the cases whose opcode
// word reaches an ADDQ or SUBQ handler are run.
const char *const quick_families[] = {"ADD.b", "ADD.w", "ADD.l", "SUB.b", "SUB.w", "SUB.l"};

bool is_quick_word(u16 word) {
  const char *name = cpu::handler_name(word);
  return std::strncmp(name, "op_addq_", 8) == 0 || std::strncmp(name, "op_subq_", 8) == 0;
}

// run_family for the ADDQ and SUBQ cases of a family only.
family_result run_quick_cases(const std::string &family, const run_options &options) {
  run_options filtered = options;
  filtered.include = [](const vector_case &c) { return is_quick_word(c.opcode()); };
  family_result r = run_family(VORNALI_VECTOR_DIR, family, filtered);
  r.family = family + " (quick forms)";
  return r;
}


TEST(VectorsControlB, FamiliesMatchThe68000) {
  run_options options;
  options.departures = control_b_departures;
  for (const char *family : whole_families) expect_family_clean(run_family(VORNALI_VECTOR_DIR, family, options));
}

TEST(VectorsControlB, QuickAdditionAndSubtractionMatchThe68000) {
  run_options options;
  options.departures = control_b_departures;
  for (const char *family : quick_families) expect_family_clean(run_quick_cases(family, options));
}

}  // namespace
