// Controls found in the live view tree by what they show, and worked through the display's touch path:
// a toolbar's, navigation bar's and tab bar's items, buttons, segments, alert and sheet buttons; nothing
// hidden is found; a covered control is found but the touch goes to what covers it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <map>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Image;
using platform::graphics::Point;
using platform::graphics::Rect;
using platform::graphics::Size;
namespace ui = platform::ui;

// The tests in this fixture put controls into a fresh key window, look them up with ControlFinder
// by title, image, tag or accessibility label, and work what they get through FoundControl's tap,
// type and drag. Most controls share one ledger, hits_, in which an action adds one under its own
// name, so comparing the whole map shows both that the right action ran and that no other did. The
// driver is reset before the window is made, and the window is released before the driver is reset
// again.
class ControlFinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::TestDriver::reset();
    window_ = std::make_shared<ui::Window>();
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    window_.reset();
    ui::TestDriver::reset();
  }

  // The action captures the fixture by raw pointer, so the item must not be worked after the test
  // ends. The name is copied, so a temporary string will do.
  std::shared_ptr<ui::BarButtonItem> counted(std::shared_ptr<ui::BarButtonItem> item, const std::string& name) {
    item->setAction(std::weak_ptr<void>(), [this, name](ui::BarButtonItem&) { ++hits_[name]; });
    return item;
  }
  // The button goes in as the window's last subview: it lies over what was added before it, and
  // its place in that order is the number in its path. It has no title or image until the caller
  // sets one.
  std::shared_ptr<ui::Button> button(Rect frame, const std::string& name) {
    auto b = std::make_shared<ui::Button>(frame);
    b->addTarget(std::weak_ptr<void>(), [this, name](ui::Control&) { ++hits_[name]; }, ui::Control::TouchUpInside);
    window_->addSubview(b);
    return b;
  }

  // A screen with one of each kind of control, each counting its taps under its own name.
  void buildScreen() {
    // The order in which the views join the window fixes the numbers in the paths the tests
    // expect: navigation bar 0, toolbar 1, tab bar 2, the two buttons 3 and 4, segments 5. A new
    // view belongs at the end, or those paths change.
    auto navigation = std::make_shared<ui::NavigationBar>(Rect(0, 20, 768, 44));
    auto home = std::make_shared<ui::NavigationItem>("Home");
    auto detail = std::make_shared<ui::NavigationItem>("Detail");
    // The right item belongs to the last navigation item, the one on top, so it is the one the bar
    // shows.
    detail->setRightBarButtonItem(counted(ui::BarButtonItem::withTitle("Share"), "share"));
    navigation->setItems({home, detail});
    window_->addSubview(navigation);

    auto toolbar = std::make_shared<ui::Toolbar>(Rect(0, 900, 768, 44));
    auto tagged = counted(ui::BarButtonItem::withTitle("Later"), "later");
    tagged->setTag(7);
    // The flexible space takes a number as well: the image item is item 0, the space 1, Done 2,
    // the tagged item 3 and the Reply glyph 4.
    toolbar->setItems({counted(ui::BarButtonItem::withImage(Image::named("reply2.png")), "reply"),
                       ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::FlexibleSpace),
                       counted(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Done), "done"),
                       tagged,
                       counted(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Reply), "reply glyph")});
    window_->addSubview(toolbar);

    auto tabs = std::make_shared<ui::TabBar>(Rect(0, 975, 768, 49));
    tabs->setItems({std::make_shared<ui::TabBarItem>("Timeline", Image::named("faveicon.png"), 1),
                    std::make_shared<ui::TabBarItem>("Search", Image(), 2)});
    // The handler is given the tab's position, not the number its item was made with: Search is
    // made with 2 but counts as "tab 1".
    tabs->setTapHandler([this](int index) { ++hits_["tab " + std::to_string(index)]; });
    window_->addSubview(tabs);

    auto favourite = button(Rect(40, 200, 60, 60), "favourite");
    // Named without its extension here and looked up with it below, while the toolbar's reply2.png
    // is looked up both ways.
    favourite->setImage(Image::named("notfaveicon"), ui::Control::Normal);
    favourite->setAccessibilityLabel("Favourite");
    auto send = button(Rect(200, 200, 100, 40), "send");
    send->setTitle("Send", ui::Control::Normal);
    send->setTag(12);

    auto segments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Day", "Week"});
    segments->setFrame(Rect(400, 200, 200, 30));
    // The cast holds because this action is attached to a segmented control alone. The index is
    // read after the change, so a tap on Week counts as "segment 1".
    segments->addTarget(std::weak_ptr<void>(), [this](ui::Control& c) {
      ++hits_["segment " + std::to_string(static_cast<ui::SegmentedControl&>(c).selectedSegmentIndex())];
    }, ui::Control::ValueChanged);
    window_->addSubview(segments);
  }

  // Declared before the window, so the clock is in place before SetUp runs and outlives everything
  // the fixture holds.
  VirtualClock clock_;
  std::shared_ptr<ui::Window> window_;
  std::map<std::string, int> hits_;
};

TEST_F(ControlFinderTest, FindsEachKindOfControlByWhatItShowsAndTapsItWhereItIsDrawn) {
  buildScreen();
  using Query = ControlFinder::Query;
  struct Case {
    Query query;
    std::string runs;      // the action the tap must run
    std::string pathEnds;  // how the found control's path starts its last part
  };
  // The label "Reply" is not set anywhere in buildScreen: the system item must bring it itself,
  // and the reply2.png item must not answer to it.
  const Case cases[] = {
      {Query::image("reply2.png"), "reply", "Toolbar[1]/item 0"},
      {Query::image("reply2"), "reply", "Toolbar[1]/item 0"},
      {Query::title("Done"), "done", "Toolbar[1]/item 2"},
      {Query::withTag(7), "later", "Toolbar[1]/item 3"},
      {Query::accessibilityLabel("Reply"), "reply glyph", "Toolbar[1]/item 4"},
      {Query::title("Share"), "share", "NavigationBar[0]/right item"},
      {Query::image("faveicon.png"), "tab 0", "TabBar[2]/tab 0"},
      {Query::title("Search"), "tab 1", "TabBar[2]/tab 1"},
      {Query::image("notfaveicon.png"), "favourite", "Button[3]"},
      {Query::accessibilityLabel("Favourite"), "favourite", "Button[3]"},
      {Query::title("Send"), "send", "Button[4]"},
      {Query::withTag(12), "send", "Button[4]"},
      {Query::title("Week"), "segment 1", "SegmentedControl[5]/segment 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query.describe());
    // The cases share one screen, so the counts start empty for each; otherwise an earlier tap
    // would show up in the comparison below.
    hits_.clear();
    FoundControl found = ControlFinder::find(*window_, c.query);
    ASSERT_TRUE(found);
    // The leading slash makes the expected text start at a whole part of the path; what follows it
    // is left open.
    EXPECT_NE(found.path().find("/" + c.pathEnds), std::string::npos) << found.path();
    EXPECT_TRUE(window_->bounds().contains(found.frameInWindow().origin)) << found.path();
    EXPECT_TRUE(found.tap());
    EXPECT_EQ(hits_, (std::map<std::string, int>{{c.runs, 1}}));
  }
}

TEST_F(ControlFinderTest, TheBackButtonIsFoundByItsTitleAndGoesBack) {
  auto navigation = std::make_shared<ui::NavigationBar>(Rect(0, 20, 768, 44));
  // The last item, Friends, is on top, and the back button carries the title of the one beneath
  // it, Lists. The tap takes Friends off, leaving one item of two.
  navigation->setItems({std::make_shared<ui::NavigationItem>("Lists"), std::make_shared<ui::NavigationItem>("Friends")});
  window_->addSubview(navigation);
  FoundControl back = ControlFinder::byTitle(*window_, "Lists");
  ASSERT_TRUE(back);
  EXPECT_NE(back.path().find("/back button"), std::string::npos);
  EXPECT_TRUE(back.tap());
  ASSERT_EQ(navigation->items().size(), 1u);
  EXPECT_EQ(navigation->topItem()->title(), "Lists");
}

// One object answers for both the sheet and the alert, keeping their button indexes in separate
// lists, so a second or misdirected answer shows.
class Answers : public ui::AlertViewDelegate, public ui::ActionSheetDelegate {
 public:
  void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override { alert.push_back(index); }
  void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int index) override { sheet.push_back(index); }
  std::vector<int> alert, sheet;
};

TEST_F(ControlFinderTest, AlertAndSheetButtonsAreFoundByTitleAndAnswerWhereDrawn) {
  auto answers = std::make_shared<Answers>();
  auto sheet = std::make_shared<ui::ActionSheet>("Close", answers, "Cancel", "Delete Draft",
                                                  std::vector<std::string>{"Save as Draft"});
  auto anchor = button(Rect(300, 500, 80, 40), "anchor");
  sheet->showFromRect(anchor->bounds(), anchor.get(), false);
  ASSERT_TRUE(sheet->isVisible());
  FoundControl save = ControlFinder::byTitle(*window_, "Save as Draft");
  ASSERT_TRUE(save);
  EXPECT_TRUE(save.tap());
  // The expected index is asked of the sheet, so the test does not depend on how Cancel and Delete
  // Draft are numbered.
  EXPECT_EQ(answers->sheet, (std::vector<int>{sheet->firstOtherButtonIndex()}));
  EXPECT_FALSE(sheet->isVisible());

  auto alert = std::make_shared<ui::AlertView>("Sign in failed", "Try again?", answers, "No",
                                               std::vector<std::string>{"Retry"});
  alert->show();
  ASSERT_TRUE(ControlFinder::byTitle(*window_, "Retry").tap());
  // This must stop the test when no answer came, since front() below needs an element.
  ASSERT_EQ(answers->alert.size(), 1u);
  EXPECT_EQ(alert->buttonTitleAtIndex(answers->alert.front()), "Retry");
}

TEST_F(ControlFinderTest, NoMatchOrSeveralFailTheTestWithThePathsOfTheControls) {
  buildScreen();
  // The macro wants exactly one failure containing this text. The inner check passes on an empty
  // result, so that one failure has to be the finder's own, and it must list the controls that are
  // there.
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(ControlFinder::byTitle(*window_, "Retweet")),
                          "Toolbar[1]/item 0 image=reply2.png");
  EXPECT_NONFATAL_FAILURE(ControlFinder::byImage(*window_, "missing.png"), "Button[4] \"Send\" tag=12");
  button(Rect(200, 300, 100, 40), "second send")->setTitle("Send", ui::Control::Normal);
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(ControlFinder::byTitle(*window_, "Send")), "2 visible controls");
  // Unlike byTitle, all() takes several matches, or none, without failing the test.
  EXPECT_EQ(ControlFinder::all(*window_, ControlFinder::Query::title("Send")).size(), 2u);
  EXPECT_NONFATAL_FAILURE(ControlFinder::byTag(*window_, 0), "tag 0");
}

TEST_F(ControlFinderTest, HiddenControlsAreNotFoundAndCoveredOnesDoNotTakeTheTap) {
  auto hidden = button(Rect(10, 100, 50, 50), "hidden");
  hidden->setTitle("Hidden", ui::Control::Normal);
  hidden->setHidden(true);
  auto clear = button(Rect(70, 100, 50, 50), "clear");
  clear->setTitle("Clear", ui::Control::Normal);
  clear->setAlpha(0);
  auto holder = std::make_shared<ui::View>(Rect(130, 100, 100, 100));
  holder->setHidden(true);
  window_->addSubview(holder);
  // button() first adds this one to the window; adding it to the holder moves it there. It is
  // neither hidden nor clear itself, so only its hidden parent keeps it from being found.
  auto inside = button(Rect(0, 0, 50, 50), "inside");
  inside->setTitle("Inside", ui::Control::Normal);
  holder->addSubview(inside);
  for (const char* title : {"Hidden", "Clear", "Inside"})
    EXPECT_TRUE(ControlFinder::all(*window_, ControlFinder::Query::title(title)).empty()) << title;

  auto covered = button(Rect(300, 100, 100, 40), "covered");
  covered->setTitle("Covered", ui::Control::Normal);
  // Added later and spanning 280 to 480 by 90 to 170, it lies over the whole covered button, which
  // spans 300 to 400 by 100 to 140.
  auto cover = button(Rect(280, 90, 200, 80), "cover");
  auto outside = button(Rect(2000, 100, 100, 40), "outside");
  outside->setTitle("Outside", ui::Control::Normal);
  EXPECT_FALSE(ControlFinder::byTitle(*window_, "Covered").tap());
  EXPECT_FALSE(ControlFinder::byTitle(*window_, "Outside").tap());
  // The first tap landed on the cover, though tap() returned false for the control it was meant
  // for; the second reached no button at all.
  EXPECT_EQ(hits_, (std::map<std::string, int>{{"cover", 1}}));
}

TEST_F(ControlFinderTest, TypesIntoAFieldAndDragsAScrollViewFoundByTheirLabels) {
  auto field = std::make_shared<ui::TextField>(Rect(20, 100, 300, 31));
  field->setAccessibilityLabel("Message");
  window_->addSubview(field);
  // The accented letters take two bytes each in UTF-8, so typing byte by byte would not give the
  // same text back.
  EXPECT_TRUE(ControlFinder::byAccessibilityLabel(*window_, "Message").type("héllo wörld"));
  EXPECT_EQ(field->text(), "héllo wörld");

  auto scroll = std::make_shared<ui::ScrollView>(Rect(20, 200, 300, 400));
  // With 2000 of content in a height of 400 there are 1600 to scroll, so a drag of 150 stays well
  // clear of the end.
  scroll->setContentSize(Size{300, 2000});
  scroll->setAccessibilityLabel("Feed");
  window_->addSubview(scroll);
  EXPECT_TRUE(ControlFinder::byAccessibilityLabel(*window_, "Feed").drag(Point{0, -150}));
  // The finger moves up by 150, so the content offset grows by the same amount, with nothing lost
  // before the drag takes hold.
  EXPECT_EQ(scroll->contentOffset().y, 150);
  // Nothing glides on after the finger lifts.
  clock_.advance(2);
  EXPECT_EQ(scroll->contentOffset().y, 150);
}

}  // namespace
}  // namespace veltrin::testing
