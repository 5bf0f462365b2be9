// The baseline of known look findings: lines keyed by screen, check, class and path, each left to an
// issue; new findings and stale lines are told apart, and screens not drawn leave their lines alone.
#include <gtest/gtest.h>

#include "FindingBaseline.h"

namespace veltrin::gallery {
namespace {

TEST(FindingBaseline, ALineWithoutAnIssueNumberIsRefusedWithItsLineNumber) {
  FindingBaseline baseline;
  std::string error;
  EXPECT_TRUE(baseline.parse("# known\n\nhome-0-landscape contrast TimeLineView View[0]/Label[1]  # 41 ratio 1.2\n", &error))
      << error;
  EXPECT_EQ(baseline.size(), 1u);
  for (const char* bad : {"home-0-landscape contrast TimeLineView View[0]\n",
                          "home-0-landscape contrast TimeLineView View[0]  # \n",
                          "home-0-landscape contrast TimeLineView View[0]  # soon\n"}) {
    EXPECT_FALSE(baseline.parse(std::string("# first\n") + bad, &error)) << bad;
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
  }
}

TEST(FindingBaseline, NewFindingsFailAndLinesNoLongerFoundOnDrawnScreensAreStale) {
  LookFinding kept{"home-0-landscape", "contrast", "TimeLineView", "View[0]/Label[1]", "ratio 1.2"};
  LookFinding mended{"home-0-portrait", "blank-control", "TimeLineView", "View[0]/Button[3]", ""};
  LookFinding elsewhere{"settings-1-landscape", "overlay-off-screen", "SettingsViewController", "View[2]", ""};
  LookFinding added{"home-0-landscape", "overlap", "TimeLineView", "View[0]/Button[4]", "over View[0]/Button[3]"};
  FindingBaseline baseline, found;
  std::string error;
  ASSERT_TRUE(baseline.parse(FindingBaseline::line(kept, 41) + "\n" + FindingBaseline::line(mended, 41) + "\n" +
                                 FindingBaseline::line(elsewhere, 42) + "\n",
                             &error))
      << error;
  // The measured detail may change from run to run: the key alone matches.
  kept.detail = "ratio 1.3";
  ASSERT_TRUE(found.parse(FindingBaseline::line(kept, 41) + "\n" + FindingBaseline::line(added, 41) + "\n", &error));
  auto comparison = baseline.compare(found, {"home-0-landscape", "home-0-portrait"});
  EXPECT_EQ(comparison.added, std::vector<std::string>{FindingBaseline::line(added, 41)});
  EXPECT_EQ(comparison.stale, std::vector<std::string>{FindingBaseline::line(mended, 41)});
}

}  // namespace
}  // namespace veltrin::gallery
