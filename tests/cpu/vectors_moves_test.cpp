// MOVE, MOVEA and MOVEQ against the published single-instruction 68000 cases: every case
// whose opcode word reaches a built handler and that takes no address error on the 68000
// must match its final registers, SR, PC, memory and length.
#include <gtest/gtest.h>

#include <string>

#include "support/vector_expect.h"
#include "vector_checker.h"

namespace {

// The data-movement handlers charge the published times and move data as the 68000 does,
// so the core's departures name none of these families. (The cases with an odd word or
// long address take an address error on the 68000, which these handlers do not model; the
// checker reports them apart.)
class VectorsMoves : public ::testing::TestWithParam<const char *> {};

TEST_P(VectorsMoves, BuiltFormsMatchThe68000) {
  vectors::run_options options = family_test_options();
  options.keep_failures = 20;
  const vectors::family_result r = vectors::run_family(VORNALI_VECTOR_DIR, GetParam(), options);
  EXPECT_EQ(r.passed + r.failed + r.address_errors + r.skipped, r.cases);
  expect_family_clean(r);
}

INSTANTIATE_TEST_SUITE_P(Families, VectorsMoves,
                         ::testing::Values("MOVE.b", "MOVE.w", "MOVE.l", "MOVE.q", "MOVEA.w", "MOVEA.l"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           std::string name = info.param;
                           for (char &ch : name)
                             if (ch == '.') ch = '_';
                           return name;
                         });

}  // namespace
