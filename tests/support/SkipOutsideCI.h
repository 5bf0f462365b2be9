#pragma once
// A test that cannot run without something of the machine's (a generated locale, the web engine's sandbox)
// skips on a person's machine, saying what is missing, and fails under CI (CI=true), where
// scripts/install-deps puts everything in place: there a skip would pass the check it stands for silently.
//
//   if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace veltrin::testing {

// Whether the suite runs as CI runs it: CI set, to anything but "false" or "0".
inline bool runsInCI() {
  const char* value = std::getenv("CI");
  const std::string_view ci = value ? value : "";
  return !ci.empty() && ci != "false" && ci != "0";
}

// The skip, or under CI the failure, at `file`:`line`; the test returns after it.
inline void skipOutsideCI(const char* file, int line, const std::string& reason) {
  if (runsInCI()) {
    GTEST_MESSAGE_AT_(file, line, (reason + " (a test does not skip under CI)").c_str(), ::testing::TestPartResult::kFatalFailure);
  } else {
    GTEST_MESSAGE_AT_(file, line, reason.c_str(), ::testing::TestPartResult::kSkip);
  }
}

}  // namespace veltrin::testing

#define VELTRIN_SKIP_OUTSIDE_CI(reason) return ::veltrin::testing::skipOutsideCI(__FILE__, __LINE__, reason)
