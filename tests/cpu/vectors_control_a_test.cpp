// The branches, jumps and returns, LINK and UNLK, the immediate forms, MOVEP, the
// single-operand instructions, NBCD, TAS, EXT, SWAP, MOVEA and MOVEQ against the published
// single-instruction 68000 cases. Every case whose opcode word reaches one of these
// handlers and that takes no address error on the 68000 must match, or differ only where
// a departure of the core's table says why.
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
  const run_options options = family_test_options();
  for (const char *family : whole_families) expect_family_clean(run_family(VORNALI_VECTOR_DIR, family, options));
}

TEST(VectorsControlA, ImmediateFormsMatchThe68000) {
  const run_options options = family_test_options();
  for (const mixed_family &m : immediate_families) expect_family_clean(run_cases_of(m, options));
}

}  // namespace
