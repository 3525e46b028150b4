// The vector checker's case filter: the cases it rejects are neither run nor counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "vector_checker.h"

namespace {

bool add_line(const vectors::vector_case &c) { return (c.opcode() >> 12) == 0xD; }

TEST(VectorChecker, CaseFilterLeavesTheRejectedCasesOutOfTheResult) {
  // ADD.w holds ADD and ADDA (line D) besides ADDI and ADDQ.
  const vectors::family_result all = vectors::run_family(VORNALI_VECTOR_DIR, "ADD.w");
  vectors::run_options options;
  FILE *log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  options.log = log;
  options.include = add_line;
  const vectors::family_result kept = vectors::run_family(VORNALI_VECTOR_DIR, "ADD.w", options);
  options.log = nullptr;
  options.include = [](const vectors::vector_case &c) { return !add_line(c); };
  const vectors::family_result rest = vectors::run_family(VORNALI_VECTOR_DIR, "ADD.w", options);
  ASSERT_TRUE(all.loaded) << all.error;
  ASSERT_TRUE(kept.loaded) << kept.error;
  ASSERT_TRUE(rest.loaded) << rest.error;

  EXPECT_GT(kept.cases, 0u);
  EXPECT_GT(rest.cases, 0u);
  EXPECT_EQ(kept.cases + rest.cases, all.cases);
  EXPECT_EQ(kept.passed + rest.passed, all.passed);
  EXPECT_EQ(kept.address_errors + rest.address_errors, all.address_errors);
  EXPECT_EQ(kept.cycle_matches + rest.cycle_matches, all.cycle_matches);

  // One log line per case run, and each names a line-D word ("d2c0 [ADD.w ...] 17").
  std::rewind(log);
  char line[512];
  unsigned lines = 0;
  while (std::fgets(line, sizeof line, log)) {
    lines++;
    // The verdict stands in a column of 13 ("address error" is the widest), then the name.
    ASSERT_GT(std::strlen(line), 14u) << line;
    const char *name = line + 14;
    EXPECT_TRUE(name[0] == 'd' || name[0] == 'D') << line;
  }
  std::fclose(log);
  EXPECT_EQ(lines, kept.cases);
}

}  // namespace
