// Views a layout means to hang over their superview or to lie on another control: one line per view,
// with its reason, holding for every screen it is drawn on.
#include <gtest/gtest.h>

#include "IntendedFindings.h"

namespace veltrin::gallery {
namespace {

TEST(IntendedFindings, ALineNamesCheckClassAndPathWithItsReasonOrIsRefused) {
  IntendedFindings intended;
  std::string error;
  // The comment line and the blank line are passed over, so the three lines of text leave a size
  // of 1.
  EXPECT_TRUE(intended.parse("# meant\n\noutside-superview TimeLineView View[0]/Button[8]/ImageView[0]  # the glow\n",
                             &error))
      << error;
  EXPECT_EQ(intended.size(), 1u);
  // Each line breaks the form in its own way: no reason at all, a `#` with nothing after it, a
  // class without a path, and a screen name that makes four fields where three belong.
  for (const char* bad : {"outside-superview TimeLineView View[0]\n",
                          "outside-superview TimeLineView View[0]  # \n",
                          "outside-superview TimeLineView  # no path\n",
                          "home-0-portrait outside-superview TimeLineView View[0]  # a screen name too\n"}) {
    EXPECT_FALSE(intended.parse(std::string("# first\n") + bad, &error)) << bad;
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
  }
}

TEST(IntendedFindings, AViewIsCoveredOnEveryScreenButOnlyForItsCheckAndClass) {
  IntendedFindings intended;
  std::string error;
  ASSERT_TRUE(intended.parse("outside-superview TimeLineView View[0]/Button[8]/ImageView[0]  # the glow\n", &error));
  // The first two cases differ in screen and detail and are both covered. The last three each
  // change one part of the key, the check, the class or the path; `View[0]/Button[8]` shows that
  // an entry for a child does not cover its parent.
  struct Case {
    LookFinding finding;
    bool covered;
  } cases[] = {
      {{"home-0-portrait", "outside-superview", "TimeLineView", "View[0]/Button[8]/ImageView[0]", "(-5,-5 30x30)"}, true},
      {{"home-1-landscape", "outside-superview", "TimeLineView", "View[0]/Button[8]/ImageView[0]", ""}, true},
      {{"home-0-portrait", "overlap", "TimeLineView", "View[0]/Button[8]/ImageView[0]", ""}, false},
      {{"home-0-portrait", "outside-superview", "MentionsView", "View[0]/Button[8]/ImageView[0]", ""}, false},
      {{"home-0-portrait", "outside-superview", "TimeLineView", "View[0]/Button[8]", ""}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(intended.covers(c.finding), c.covered) << c.finding.key();
    // The same answer must come from a finding written out as a baseline line, where the issue
    // number and the detail follow the key and must not disturb the match.
    EXPECT_EQ(intended.coversLine(c.finding.key() + "  # 41 " + c.finding.detail), c.covered) << c.finding.key();
  }
}

TEST(IntendedFindings, AMissingFileIsAnEmptyList) {
  IntendedFindings intended;
  std::string error;
  // Load reports success here, so a caller need not test for the file first.
  EXPECT_TRUE(intended.load("/nonexistent/look-intended.txt", &error)) << error;
  EXPECT_EQ(intended.size(), 0u);
}

}  // namespace
}  // namespace veltrin::gallery
