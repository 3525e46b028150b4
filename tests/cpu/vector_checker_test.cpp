// The vector checker: how departures judge a case (the register a rule names, its serial
// number, the exception frame, address errors first), and the case filter, whose rejected
// cases are neither run nor counted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "vector_checker.h"

namespace {

bool add_line(const vectors::vector_case &c) { return (c.opcode() >> 12) == 0xD; }

// MOVEQ #1,D0 (its register in bits 11-9; bits 2-0 name D1) as the core runs it.
vectors::vector_case moveq_case(const std::string &serial) {
  vectors::vector_case c;
  c.name = "7001 [MOVEQ #1, D0] " + serial;
  c.initial.sr = c.final.sr = 0x2700;
  c.initial.ssp = c.final.ssp = 0x800;
  c.initial.usp = c.final.usp = 0x400;
  c.initial.pc = 0x1000;
  c.initial.prefetch[0] = 0x7001;
  c.initial.prefetch[1] = 0x4E71;
  c.final.pc = 0x1002;
  c.final.d[0] = 1;
  c.length = 4;
  return c;
}

TEST(VectorDepartures, ExcuseOnlyTheFieldsAndCasesTheyName) {
  using vectors::field::memory;
  using vectors::field::frame;
  using vectors::field::dn_high;
  using vectors::field::dn_low;
  using vectors::verdict;
  enum change { none, d0_upper_bytes, frame_byte, other_memory };
  const struct {
    const char *what;
    const char *serial;
    change record;
    bool address_error;
    u32 may_differ;  // one rule, 0 for none
    unsigned rule_serial;
    verdict expected;
  } cases[] = {
      {"exact", "7", none, false, 0, 0, verdict::passed},
      {"a register the record got wrong, without a rule", "7", d0_upper_bytes, false, 0, 0, verdict::failed},
      {"the register of bits 11-9 in the named case", "5", d0_upper_bytes, false, dn_high, 5, verdict::departed},
      {"the same rule in another case", "6", d0_upper_bytes, false, dn_high, 5, verdict::failed},
      {"the same rule read as a number's tail", "15", d0_upper_bytes, false, dn_high, 5, verdict::failed},
      {"the register of bits 2-0 is another one", "5", d0_upper_bytes, false, dn_low, 5, verdict::failed},
      {"the frame's byte under a frame rule", "7", frame_byte, false, frame, 0, verdict::departed},
      {"the frame's byte under a memory rule", "7", frame_byte, false, memory, 0, verdict::departed},
      {"other memory under a frame rule", "7", other_memory, false, frame, 0, verdict::failed},
      {"an address-error case whatever the rules", "7", d0_upper_bytes, true, ~0u, 0, verdict::address_error},
  };
  ASSERT_TRUE(vectors::prepare_rig());
  const vectors::opcode_map no_map;
  for (const auto &k : cases) {
    vectors::vector_case c = moveq_case(k.serial);
    if (k.record == d0_upper_bytes) c.final.d[0] = 0x00120001;
    if (k.record == frame_byte) c.final.ram.push_back({c.final.ssp + 1, 0x55});
    if (k.record == other_memory) c.final.ram.push_back({0x3000, 0x55});
    if (k.address_error) {
      for (u32 i = 0; i < 7; i++) c.transactions.push_back({'w', 2, 4, 5, 0x7F2 + 2 * i, 0});
      c.transactions.push_back({'r', 2, 4, 5, 12, 0});
      c.transactions.push_back({'r', 2, 4, 5, 14, 0});
    }
    const vectors::departure rule = {.family = "MOVE.q", .mask = 0xF100, .match = 0x7000,
                                     .may_differ = k.may_differ, .reason = "test", .serial = k.rule_serial};
    const std::span<const vectors::departure> rules(&rule, k.may_differ ? 1 : 0);
    const vectors::case_outcome o = vectors::run_case(c, "MOVE.q", rules, no_map);
    EXPECT_EQ(o.kind, k.expected) << k.what << ": " << vectors::verdict_name(o.kind) << " "
                                  << vectors::field_names(o.differing);
  }
}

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
