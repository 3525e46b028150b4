// What every family test of the vector checker asks of a family's run: the cases were read,
// every one reached a handler, none failed beyond the departures of the test's table; the
// summary and the departures used are printed for the record.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>

#include "vector_checker.h"

inline void expect_family_clean(const vectors::family_result &r) {
  ASSERT_TRUE(r.loaded) << r.family << ": " << r.error;
  EXPECT_GT(r.cases, 0u) << r.family;
  EXPECT_EQ(r.skipped, 0u) << r.family << " has cases that reach no handler";
  EXPECT_EQ(r.failed, 0u) << vectors::failure_report(r);
  std::printf("%s\n%s", vectors::summary_line(r).c_str(), vectors::departure_report(r).c_str());
}
