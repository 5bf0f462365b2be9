/*
 * Builds pull-to-refresh headers directly, with no table view around them, and checks what their
 * labels, arrow and spinner show. State reaches a header in two ways: setState sets it outright,
 * and followDrag derives it from a scroll offset and a threshold. The last-refresh line depends on
 * the virtual clock, the shell's zone and the stored user defaults, so those are set before a
 * header is built. Theme colours are read at construction and again when changeTheme is called.
 */
#include <gtest/gtest.h>

#include "Classes/timeline/RefreshTableHeaderView.h"
#include "TimelineTestSupport.h"

namespace veltrin::testing {
namespace {

using platform::foundation::UserDefaults;
using platform::graphics::AffineTransform;
using platform::ui::Rect;

// The temporary home gives each test fresh settings.
class PullHeaderTest : public ::testing::Test {
 protected:
  TempHome home;
  VirtualClock clock{1299182700};  // 3 March 2011, 20:05 UTC
  RecordingTimelineShell shell;
};

// One header runs through the whole table, so the order of the rows matters: Normal is reached
// once from Pulling, with an animated turn, and once from Loading, without one. The last row
// passes 7, which is kept as the state but looks like Normal.
TEST_F(PullHeaderTest, StatesChangeTextArrowAndSpinner) {
  RefreshTableHeaderView header(Rect(0, -911, 768, 911));
  EXPECT_EQ(header.state(), PullHeaderNormal);
  EXPECT_EQ(header.statusLabel().text(), "Pull down to refresh...");
  EXPECT_FALSE(header.arrowImage().isHidden());
  EXPECT_EQ(header.arrowImage().transform(), AffineTransform::identity());
  EXPECT_FALSE(header.activityView().isAnimating());
  // Positions count up from the bottom edge, which lies at y 0 of the list: with height 911 the
  // label starts at 846 and the arrow at 831.
  EXPECT_EQ(header.statusLabel().frame(), Rect(0, 911 - 65, 768, 30));
  EXPECT_EQ(header.arrowImage().frame(), Rect(90, 911 - 80, 40, 80));

  struct Step {
    int state;
    const char* text;
    bool arrowHidden;
    bool arrowTurned;
    bool spinning;
    bool animated;
  };
  const Step steps[] = {
      {PullHeaderPulling, "Release to refresh...", false, true, false, true},
      {PullHeaderNormal, "Pull down to refresh...", false, false, false, true},
      {PullHeaderPulling, "Release to refresh...", false, true, false, true},
      {PullHeaderLoading, "Loading...", true, true, true, false},
      {PullHeaderNormal, "Pull down to refresh...", false, false, false, false},
      {7, "Pull down to refresh...", false, false, false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.state);
    // Clears the turn left by the previous row, so an animation found below was added by this
    // setState.
    header.arrowImage().removeAllAnimations();
    header.setState(step.state);
    EXPECT_EQ(header.state(), step.state);
    EXPECT_EQ(header.statusLabel().text(), step.text);
    EXPECT_EQ(header.arrowImage().isHidden(), step.arrowHidden);
    EXPECT_EQ(header.arrowImage().transform() != AffineTransform::identity(), step.arrowTurned);
    EXPECT_EQ(header.activityView().isAnimating(), step.spinning);
    const auto* turn = header.arrowImage().animationForKey("transform");
    EXPECT_EQ(turn != nullptr, step.animated);
    if (turn) {
      EXPECT_DOUBLE_EQ(turn->duration, 0.2);
    }
  }
}

// A drag turns the arrow only across the threshold and never touches a header that is loading.
TEST_F(PullHeaderTest, DragFollowsTheThresholdBothWays) {
  // The threshold is -90 and both crossings are strict. From Normal, -90 stays and -91 pulls; from
  // Pulling, -90 stays and -89 lets go. Offsets of 0 and above leave Pulling as it is.
  struct Step {
    int from;
    double offset;
    int to;
  };
  const Step steps[] = {
      {PullHeaderNormal, -89, PullHeaderNormal},   {PullHeaderNormal, -90, PullHeaderNormal},
      {PullHeaderNormal, -91, PullHeaderPulling},  {PullHeaderPulling, -91, PullHeaderPulling},
      {PullHeaderPulling, -90, PullHeaderPulling}, {PullHeaderPulling, -89, PullHeaderNormal},
      {PullHeaderPulling, 0, PullHeaderPulling},
      {PullHeaderPulling, 15, PullHeaderPulling},  {PullHeaderLoading, -200, PullHeaderLoading},
      {PullHeaderLoading, -10, PullHeaderLoading},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.from << " at " << step.offset);
    // A new header per row keeps the result independent of the rows before it.
    PullRefreshNoTime header(Rect(0, -300, 320, 300));
    header.setState(step.from);
    header.followDrag(step.offset, -90);
    EXPECT_EQ(header.state(), step.to);
  }
}

TEST_F(PullHeaderTest, LastRefreshLineIsWrittenInTheSettingZoneAndKeptPerAccount) {
  shell.zone = "Europe/Paris";
  RefreshTableHeaderView home(Rect(0, -400, 768, 400));
  // Construction alone writes and stores the line when nothing is stored yet. 20:05 UTC is 9:05 PM
  // in Paris, one hour ahead in March.
  EXPECT_EQ(home.lastUpdatedLabel().text(), "Last Refresh: 03/03/11 9:05 PM");
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("RefreshTableView_LastRefresh_alice"),
            "Last Refresh: 03/03/11 9:05 PM");

  // A later header (the messages screen's) shows the stored home line until its own refresh.
  clock.advance(3 * 3600);
  // Three hours on it is 23:05 UTC, which is 12:05 AM on 4 March in Paris, so the later refresh
  // also checks the change of date.
  RefreshTableHeaderView messages(Rect(0, -400, 768, 400));
  EXPECT_EQ(messages.lastUpdatedLabel().text(), "Last Refresh: 03/03/11 9:05 PM");
  messages.setCurrentDateDMs();
  EXPECT_EQ(messages.lastUpdatedLabel().text(), "Last Refresh: 03/04/11 12:05 AM");
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("RefreshTableView_LastRefresh_DMs_alice"),
            "Last Refresh: 03/04/11 12:05 AM");
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("RefreshTableView_LastRefresh_alice"),
            "Last Refresh: 03/03/11 9:05 PM");
  // Twelve hours back gives 08:05 UTC, covering AM and an hour written without a leading zero.
  EXPECT_EQ(RefreshTableHeaderView::lastRefreshText(1299182700 - 12 * 3600, "UTC"), "Last Refresh: 03/03/11 8:05 AM");
}

TEST_F(PullHeaderTest, MembersDifferInSizeAndTheme) {
  shell.theme = 0;
  RefreshTableHeaderView large(Rect(0, -300, 768, 300));
  PlainPull plain(Rect(0, -300, 768, 300));
  PullRefreshNoTime small(Rect(0, -300, 320, 300));
  EXPECT_EQ(small.arrowImage().frame(), Rect(18, 300 - 60, 25, 50));
  EXPECT_EQ(small.activityView().style(), platform::ui::ActivityIndicator::Gray);
  EXPECT_EQ(plain.statusLabel().frame(), Rect(0, 300 - 50, 768, 30));
  // Taken under theme 0 as the reference for the comparisons after the switch.
  const auto dark = large.statusLabel().textColor();

  shell.theme = 1;
  large.changeTheme();
  plain.changeTheme();
  EXPECT_NE(large.statusLabel().textColor(), dark);
  EXPECT_EQ(large.lastUpdatedLabel().textColor(), large.statusLabel().textColor());
  EXPECT_EQ(plain.statusLabel().textColor(), large.statusLabel().textColor());
  // No changeTheme was called on this one, so a new shell theme alone does not recolour a header.
  EXPECT_EQ(small.statusLabel().textColor(), dark) << "the small header keeps the colours it was made with";
}

}  // namespace
}  // namespace veltrin::testing
