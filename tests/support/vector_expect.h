// What every family test of the vector checker asks of a family's run: the cases were read,
// every one reached a handler, none failed beyond the core's departures; the summary and
// the departures used are printed for the record.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>

#include "departures.h"
#include "vector_checker.h"

// The options of every family test: the core's departures, and at most VORNALI_VECTOR_CASES
// cases of each family (0: all), so that a folder of the whole published set stays quick.
inline vectors::run_options family_test_options() {
  vectors::run_options options;
  options.departures = vectors::core_departures();
  options.max_cases = VORNALI_VECTOR_CASES;
  return options;
}

inline void expect_family_clean(const vectors::family_result &r) {
  ASSERT_TRUE(r.loaded) << r.family << ": " << r.error;
  EXPECT_GT(r.cases, 0u) << r.family;
  EXPECT_EQ(r.skipped, 0u) << r.family << " has cases that reach no handler";
  EXPECT_EQ(r.failed, 0u) << vectors::failure_report(r);
  std::printf("%s\n%s", vectors::summary_line(r).c_str(), vectors::departure_report(r).c_str());
}
