// LEA, PEA, CHK, ADDQ/SUBQ, Scc, the bit operations, MOVEM, the SR, CCR and USP moves and
// the traps against the published single-instruction 68000 cases.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cpu/optable.h"
#include "support/vector_expect.h"
#include "vector_checker.h"

namespace {

using namespace vectors;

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
  const run_options options = family_test_options();
  for (const char *family : whole_families) expect_family_clean(run_family(VORNALI_VECTOR_DIR, family, options));
}

TEST(VectorsControlB, QuickAdditionAndSubtractionMatchThe68000) {
  const run_options options = family_test_options();
  for (const char *family : quick_families) expect_family_clean(run_quick_cases(family, options));
}

}  // namespace
