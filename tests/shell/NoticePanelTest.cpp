// The one notice panel: a show while one is up is dropped unless the host of the one up has left the
// screen, a hide takes down its own host's panel and one whose host left the screen and clears the mark
// only then, a timed result closes only its own panel, and a show without a host marks nothing.
#include "ShellTestSupport.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace veltrin::testing {
namespace {

using platform::ui::Rect;
using platform::ui::View;

class NoticePanelTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    VeltrinHDAppDelegate::hideNotification(nullptr);
    first = std::make_shared<View>(Rect(0, 0, 768, 1004));
    second = std::make_shared<View>(Rect(0, 0, 1024, 748));
  }
  static std::vector<std::shared_ptr<View>> panels(View& host) {
    std::vector<std::shared_ptr<View>> found;
    for (const auto& view : host.subviews())
      if (view->tag() == VeltrinHDAppDelegate::kNoticeTag) found.push_back(view);
    return found;
  }
  static std::string textOf(View& panel) {
    for (const auto& view : panel.subviews())
      if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(view)) return label->text();
    return {};
  }
  static bool isUp(View& panel) { return panel.alpha() == 1 && panel.transform().a == 1; }
  static bool isDown(View& panel) { return panel.alpha() == 0 && std::abs(panel.transform().a - 0.1) < 1e-9; }

  std::shared_ptr<View> first;
  std::shared_ptr<View> second;
};

TEST_F(NoticePanelTest, ThePanelIsLaidOutAndZoomsIn) {
  VeltrinHDAppDelegate::showNotification("Saving...", first.get());
  auto shown = panels(*first);
  ASSERT_EQ(shown.size(), 1u);
  View& panel = *shown.front();
  EXPECT_EQ(panel.frame(), Rect(768 / 2 - 150, 1004 / 2 - 150, 300, 300));
  EXPECT_EQ(panel.autoresizingMask(), 45);
  EXPECT_FALSE(panel.autoresizesSubviews());
  EXPECT_TRUE(isUp(panel));
  EXPECT_EQ(textOf(panel), "Saving...");
  ASSERT_EQ(panel.subviews().size(), 3u);
  auto label = std::dynamic_pointer_cast<platform::ui::Label>(panel.subviews()[1]);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->frame(), Rect(40, 190, 220, 60));
  EXPECT_EQ(label->numberOfLines(), 2);
  EXPECT_EQ(label->font().pointSize(), 19);
  EXPECT_EQ(label->textColor(), platform::graphics::Color::white());
  auto spinner = std::dynamic_pointer_cast<platform::ui::ActivityIndicator>(panel.subviews()[2]);
  ASSERT_TRUE(spinner);
  EXPECT_EQ(spinner->frame(), Rect(132, 100, 37, 37));
  EXPECT_TRUE(spinner->isAnimating());
  const auto& entries = platform::ui::AnimationLog::entries();
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.back().name, "anim");
  EXPECT_DOUBLE_EQ(entries.back().duration, 0.2);

  // Turning the host keeps the panel centred and its size.
  first->setFrame(Rect(0, 0, 1024, 748));
  EXPECT_EQ(panel.frame().size, (platform::ui::Size{300, 300}));
  EXPECT_NEAR(panel.center().x, 512, 1);
}

// A text that fits the two lines keeps the 19-point type; a longer one is set smaller until it fits, so
// an error is read whole rather than cut off.
TEST_F(NoticePanelTest, AnErrorTooLongForTwoLinesIsSetSmallerToFit) {
  struct Case {
    const char* text;
    bool shrinks;
  };
  const Case cases[] = {
      {"Saving...", false},
      {"Twitter is Down or being upgraded", false},
      {"You cannot send messages to users who are not following you.", true},
      {"The text of your direct message is over 140 characters.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VeltrinHDAppDelegate::showNotification(c.text, first.get());
    auto label = std::dynamic_pointer_cast<platform::ui::Label>(panels(*first).back()->subviews()[1]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), c.text);
    EXPECT_EQ(label->font().pointSize() < 19, c.shrinks) << label->font().pointSize();
    const auto font = label->font();
    const double height = platform::graphics::StringDrawing::sizeWithFont(c.text, font, {220, 1e6}).height;
    EXPECT_LE(height, 2 * font.lineHeight() + 0.5);
    EXPECT_LE(height, 60.5);
    VeltrinHDAppDelegate::hideNotification(first.get());
  }
}

TEST_F(NoticePanelTest, SequencesOfShowsAndHides) {
  // Only the first of two shows is seen.
  VeltrinHDAppDelegate::showNotification("Saving...", first.get());
  VeltrinHDAppDelegate::showNotification("Done", first.get());
  ASSERT_EQ(panels(*first).size(), 1u);
  EXPECT_EQ(textOf(*panels(*first).front()), "Saving...");

  // Show, hide, show in the same view: the old panel is replaced by a fresh one.
  VeltrinHDAppDelegate::hideNotification(first.get());
  EXPECT_TRUE(isDown(*panels(*first).front()));
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  VeltrinHDAppDelegate::showNotification("Again", first.get());
  ASSERT_EQ(panels(*first).size(), 1u);
  EXPECT_EQ(textOf(*panels(*first).front()), "Again");
  EXPECT_TRUE(isUp(*panels(*first).front()));

  // Hiding twice leaves the panel down and nothing marked.
  VeltrinHDAppDelegate::hideNotification(first.get());
  VeltrinHDAppDelegate::hideNotification(first.get());
  EXPECT_TRUE(isDown(*panels(*first).front()));
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
}

TEST_F(NoticePanelTest, NoPanelIsStrandedAndNoNoticeDroppedForGood) {
  // A hide sent to another view takes down the panel that is up when its host is on no screen.
  VeltrinHDAppDelegate::showNotification("Loading Account", first.get());
  VeltrinHDAppDelegate::hideNotification(second.get());
  EXPECT_TRUE(isDown(*panels(*first).front()));
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());

  // A show without a host marks nothing: the next show is seen.
  VeltrinHDAppDelegate::showNotification("Nowhere", nullptr);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  VeltrinHDAppDelegate::showNotification("Seen", second.get());
  ASSERT_EQ(panels(*second).size(), 1u);
  EXPECT_EQ(textOf(*panels(*second).front()), "Seen");

  // A host that goes away takes its panel with it; later notices still show.
  second.reset();
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  VeltrinHDAppDelegate::showNotification("Later", first.get());
  EXPECT_TRUE(isUp(*panels(*first).back()));
}

// A panel on screen is taken down only by a hide of its own host: a late hide from a screen behind (its
// own notice never showed) leaves it up and marked, so no second panel goes up beside it. Once its host
// has left the screen, any hide takes it down and clears the mark.
TEST_F(NoticePanelTest, AHideFromAnotherScreenLeavesThePanelOnScreenUpAndMarked) {
  auto window = std::make_shared<platform::ui::Window>(Rect(0, 0, 1024, 768));
  window->addSubview(first);
  window->addSubview(second);
  VeltrinHDAppDelegate::showNotification("You cannot send messages", second.get());
  VeltrinHDAppDelegate::hideNotification(first.get());
  EXPECT_TRUE(isUp(*panels(*second).front()));
  EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
  VeltrinHDAppDelegate::showNotification("Loading", first.get());
  EXPECT_TRUE(panels(*first).empty()) << "a second panel went up beside the first";
  VeltrinHDAppDelegate::hideNotification(second.get());
  EXPECT_TRUE(isDown(*panels(*second).front()));
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());

  // A hide of a view holding the panel's host takes it down as its own.
  VeltrinHDAppDelegate::showNotification("Saving...", second.get());
  VeltrinHDAppDelegate::hideNotification(window.get());
  EXPECT_TRUE(isDown(*panels(*second).back()));
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());

  VeltrinHDAppDelegate::showNotification("Loading", second.get());
  second->removeFromSuperview();
  VeltrinHDAppDelegate::hideNotification(first.get());
  EXPECT_TRUE(isDown(*panels(*second).back())) << "no panel comes back on screen stranded";
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
}

// A panel whose host has left the screen (its tab left, its sheet closed) is read by nobody: the next show
// puts its own up and takes the old one down. One whose host is back on screen still drops it.
TEST_F(NoticePanelTest, APanelWhoseHostLeftTheScreenGivesWayToTheNextShow) {
  auto window = std::make_shared<platform::ui::Window>(Rect(0, 0, 1024, 768));
  window->addSubview(first);
  window->addSubview(second);
  VeltrinHDAppDelegate::showNotification("Loading...", first.get());
  first->removeFromSuperview();
  EXPECT_TRUE(VeltrinHDAppDelegate::putUpNotification("Searching", second.get()));
  ASSERT_EQ(panels(*second).size(), 1u);
  EXPECT_EQ(textOf(*panels(*second).front()), "Searching");
  EXPECT_TRUE(isUp(*panels(*second).front()));
  EXPECT_TRUE(isDown(*panels(*first).front()));
  // The late end of the first screen's work leaves the one on screen up and marked.
  VeltrinHDAppDelegate::hideNotification(first.get());
  EXPECT_TRUE(isUp(*panels(*second).front()));
  EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
  VeltrinHDAppDelegate::hideNotification(second.get());

  window->addSubview(first);
  VeltrinHDAppDelegate::showNotification("Loading...", first.get());
  first->removeFromSuperview();
  window->addSubview(first);
  EXPECT_FALSE(VeltrinHDAppDelegate::putUpNotification("Searching", second.get()));
  EXPECT_TRUE(isUp(*panels(*first).back()));
  EXPECT_EQ(textOf(*panels(*first).back()), "Loading...");
  EXPECT_TRUE(isDown(*panels(*second).back()));
}

// A result closes itself after its time, and only itself: a dropped show closes nothing, and a timer
// leaves a later notice in the same view up.
TEST_F(NoticePanelTest, ATimedResultClosesOnlyThePanelItPutUp) {
  VeltrinHDAppDelegate::showNotification("Loading", first.get());
  VeltrinHDAppDelegate::showNotificationFor("Error", first.get(), 1.0);
  clock.advance(1.1);
  EXPECT_EQ(textOf(*panels(*first).back()), "Loading");
  EXPECT_TRUE(isUp(*panels(*first).back())) << "the dropped result's timer took the work notice down";
  EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
  VeltrinHDAppDelegate::hideNotification(first.get());

  VeltrinHDAppDelegate::showNotificationFor("Saved!", first.get(), 1.0);
  clock.advance(0.5);
  VeltrinHDAppDelegate::hideNotification(first.get());
  VeltrinHDAppDelegate::showNotification("Loading", first.get());
  clock.advance(0.6);
  EXPECT_TRUE(isUp(*panels(*first).back())) << "the earlier result's timer took the later notice down";
  VeltrinHDAppDelegate::hideNotification(first.get());

  VeltrinHDAppDelegate::showNotificationFor("Saved!", first.get(), 1.0);
  clock.advance(0.9);
  EXPECT_TRUE(isUp(*panels(*first).back()));
  clock.advance(0.2);
  EXPECT_TRUE(isDown(*panels(*first).back()));
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
}

TEST_F(NoticePanelTest, AnAlertClosesItselfAfterTwoSeconds) {
  launch();
  delegate->showAlert("Hello");
  auto host = tabs().view();
  ASSERT_EQ(panels(*host).size(), 1u);
  clock.advance(1.9);
  EXPECT_TRUE(isUp(*panels(*host).front()));
  clock.advance(0.2);
  EXPECT_TRUE(isDown(*panels(*host).front()));
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
}

}  // namespace
}  // namespace veltrin::testing
