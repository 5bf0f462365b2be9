// `--report-first-frame`'s line is read by scripts: a decimal point in every locale the window may take.
#include <gtest/gtest.h>

#include "platform/display/FirstFrameReport.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"

namespace {

using platform::display::FirstFrameReport;
using veltrin::testing::ScopedLocale;

// The parameter is the locale that one run of the test puts in effect.
class FirstFrameReportTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FirstFrameReportTest, TheLineHasADecimalPointInEveryLocale) {
  ScopedLocale locale(GetParam());
  // Without the locale in effect, the checks below would prove nothing about it.
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  // One decimal is kept, rounded: 12.34 gives 12.3, where a comma locale could print 12,3.
  EXPECT_EQ(FirstFrameReport::line(12.34), "first frame 12.3 ms\n");
  EXPECT_EQ(FirstFrameReport::line(1234.56), "first frame 1234.6 ms\n") << "no grouping";
}

// GoogleTest allows only letters, digits and underscores in these names, so each locale goes
// through testName.
INSTANTIATE_TEST_SUITE_P(Locales, FirstFrameReportTest, ::testing::ValuesIn(ScopedLocale::people()),
                         [](const auto& info) { return ScopedLocale::testName(info.param); });

}  // namespace
