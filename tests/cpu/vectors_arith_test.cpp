// The arithmetic and logic handlers of opcode lines 8, 9, B, C, D and E against the
// published single-instruction 68000 cases.
#include <gtest/gtest.h>

#include "support/vector_expect.h"
#include "vector_checker.h"

namespace {

using namespace vectors;

const char *const arith_families[] = {
    "ADD.b",  "ADD.w",  "ADD.l",  "ADDA.w", "ADDA.l", "ADDX.b", "ADDX.w", "ADDX.l", "SUB.b",  "SUB.w",
    "SUB.l",  "SUBA.w", "SUBA.l", "SUBX.b", "SUBX.w", "SUBX.l", "AND.b",  "AND.w",  "AND.l",  "OR.b",
    "OR.w",   "OR.l",   "EOR.b",  "EOR.w",  "EOR.l",  "CMP.b",  "CMP.w",  "CMP.l",  "CMPA.w", "CMPA.l",
    "ABCD",   "SBCD",   "EXG",    "MULU",   "MULS",   "DIVU",   "DIVS",   "ASL.b",  "ASL.w",  "ASL.l",
    "ASR.b",  "ASR.w",  "ASR.l",  "LSL.b",  "LSL.w",  "LSL.l",  "LSR.b",  "LSR.w",  "LSR.l",  "ROL.b",
    "ROL.w",  "ROL.l",  "ROR.b",  "ROR.w",  "ROR.l",  "ROXL.b", "ROXL.w", "ROXL.l", "ROXR.b", "ROXR.w",
    "ROXR.l",
};

// Opcode lines 8, 9, B, C, D and E hold only these handlers (and op_illegal); the family
// files also hold ADDI, ADDQ, ANDI and the like from lines 0 and 5, which are not run here.
bool arith_line(u16 word) {
  const unsigned line = word >> 12;
  return line == 0x8 || line == 0x9 || line == 0xB || line == 0xC || line == 0xD || line == 0xE;
}

TEST(VectorsArith, FamiliesMatchThe68000) {
  run_options options = family_test_options();
  options.include = [](const vector_case &c) { return arith_line(c.opcode()); };
  for (const char *family : arith_families) expect_family_clean(run_family(VORNALI_VECTOR_DIR, family, options));
}

}  // namespace
