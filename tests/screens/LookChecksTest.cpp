// The look checks on small screens drawn by the real renderer: each kind of fault is found once, naming
// the view's path and its screen's class, and the same screen without the fault is clean.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "LookChecks.h"
#include "platform/display/Screenshot.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/VirtualClock.h"

namespace veltrin::gallery {
namespace {

using platform::graphics::Color;
using platform::graphics::Image;
using platform::graphics::Rect;
namespace ui = platform::ui;

// The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminances. White on black gives
// 1.05 / 0.05 = 21; pure red has luminance 0.2126, so against white it gives 1.05 / 0.2626, about
// 4.0.
TEST(LookChecks, ContrastRatiosFollowTheRelativeLuminanceFormula) {
  struct Case {
    Color a, b;
    double ratio;
  };
  const Case cases[] = {
      {Color(0, 0, 0), Color(1, 1, 1), 21.0},
      {Color(1, 1, 1), Color(0, 0, 0), 21.0},  // either order
      {Color(0.5, 0.5, 0.5), Color(0.5, 0.5, 0.5), 1.0},
      {Color(119 / 255.0, 119 / 255.0, 119 / 255.0), Color(1, 1, 1), 4.48},  // #777 on white
      {Color(1, 0, 0), Color(1, 1, 1), 4.0},
      {Color(0.2, 0.2, 0.2), Color(0, 0, 0), 1.66},  // grey text on black: the dark theme's fault
  };
  // The expected ratios are rounded to two decimals, hence the tolerance of 0.01.
  for (const auto& c : cases) EXPECT_NEAR(LookChecks::contrastRatio(c.a, c.b), c.ratio, 0.01);
}

// Puts a controller's black view into a window, lets a test add views to it, then draws the screen
// and runs the checks on the picture and the view tree together. The members are public because
// the case tables below reach them through a plain reference to this class, which protected access
// would not allow even from a derived test.
class LookChecksOnScreen : public ::testing::Test {
 public:
  // The driver is reset before the window is made, and again in TearDown after the window is let
  // go, so that no test starts with what another left behind. The root view goes in first and is
  // therefore `View[0]` in the expected paths. It begins 20 points down, so a view at y 40 in it
  // stands at y 60 in the window.
  void SetUp() override {
    ui::TestDriver::reset();
    size_ = platform::display::Screenshot::screenSize();
    controller_ = std::make_shared<ui::ViewController>();
    window_ = std::make_shared<ui::Window>();
    window_->setFrame(Rect(0, 0, size_.width, size_.height));
    window_->makeKeyAndVisible();
    root_ = controller_->view();
    root_->setFrame(Rect(0, 20, size_.width, size_.height - 20));
    window_->addSubview(root_);
    // A known black ground lets the ink colour alone decide the contrast of a label with a clear
    // background.
    root_->setBackgroundColor(Color(0, 0, 0));
  }
  void TearDown() override {
    window_.reset();
    ui::TestDriver::reset();
  }

  // The checks' findings as "check path" lines.
  std::set<std::string> findings() {
    // Layout and drawing come before the capture, since the checks compare the view tree with the
    // picture and both must show the same state.
    window_->layoutAndDisplayTree();
    Image screen = platform::display::Screenshot::capture("9:41");
    // A set drops the order of the findings and merges those with the same check and path. The
    // measured detail is left out, so tests do not depend on exact numbers.
    std::set<std::string> lines;
    for (const auto& finding : LookChecks::run("test-0-landscape", {window_.get()}, screen)) {
      EXPECT_EQ(finding.screen, "test-0-landscape");
      // The controller's view and what is in it belong to it; the overlays here are views of no controller.
      EXPECT_EQ(finding.screenClass, finding.path.rfind("View[0]", 0) == 0 ? "ViewController" : "Window")
          << finding.path;
      lines.insert(finding.check + " " + finding.path);
    }
    return lines;
  }

  // The clear background makes the text stand on whatever lies behind the label. The frame is in
  // the root view's coordinates.
  std::shared_ptr<ui::Label> label(Rect frame, Color ink) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText("Readable or not");
    l->setTextColor(ink);
    l->setBackgroundColor(Color::clear());
    root_->addSubview(l);
    return l;
  }
  std::shared_ptr<ui::Button> button(Rect frame, const std::string& title) {
    auto b = std::make_shared<ui::Button>(frame);
    // With an empty title setTitle is not called at all, which leaves a button with neither title
    // nor image.
    if (!title.empty()) b->setTitle(title, ui::Control::Normal);
    root_->addSubview(b);
    return b;
  }

  // A box on the screen with a view inside it at `inner`.
  std::shared_ptr<ui::View> boxHolding(std::shared_ptr<ui::View> inner, Rect box = Rect(20, 40, 200, 100)) {
    // The inner view's frame counts from the box's corner. In the default box, 200 wide, a view at
    // x 150 and 100 wide ends at 250 and hangs out by 50. The box returned is already in the root
    // view; handing it to a second call moves it into the new box.
    auto b = std::make_shared<ui::View>(box);
    b->addSubview(std::move(inner));
    root_->addSubview(b);
    return b;
  }
  std::shared_ptr<ui::View> opaqueView(Rect frame) {
    auto v = std::make_shared<ui::View>(frame);
    // The colour has full alpha, so this view hides what was added before it wherever the two
    // overlap.
    v->setBackgroundColor(Color(0.3, 0.3, 0.3));
    root_->addSubview(v);
    return v;
  }
  // A scroll view 300 high over content 1000 high, holding a box at `y` with a view hanging out of it.
  void scrolledBoxAt(double y) {
    // At y 20 the box lies at 20 to 120 within the visible 300 and its 50 point overhang shows; at
    // y 600 it is below the visible part. The scroll view itself is not moved, so only `y` decides
    // which of the two a case gets.
    auto scroll = std::make_shared<ui::ScrollView>(Rect(20, 40, 400, 300));
    scroll->setContentSize({400, 1000});
    auto b = std::make_shared<ui::View>(Rect(0, y, 200, 100));
    b->addSubview(std::make_shared<ui::View>(Rect(150, 10, 100, 30)));
    scroll->addSubview(b);
    root_->addSubview(scroll);
  }
  // Like label(), but the result has no superview yet, so the caller can place it in a box or a
  // page.
  std::shared_ptr<ui::Label> labelIn(Rect frame, const std::string& text) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    l->setTextColor(Color(1, 1, 1));
    l->setBackgroundColor(Color::clear());
    return l;
  }

  // As a member it is built before SetUp and destroyed after TearDown, so it is in place for the
  // whole life of the window.
  veltrin::testing::VirtualClock clock_;
  platform::graphics::Size size_;
  std::shared_ptr<ui::ViewController> controller_;
  std::shared_ptr<ui::Window> window_;
  std::shared_ptr<ui::View> root_;
};

// Each case is drawn twice. The faulty screen must give exactly the one finding named and the
// mended one none, so a check that misses its fault fails here, and so does one that reports too
// much.
TEST_F(LookChecksOnScreen, EachFaultIsFoundWhereItIsAndTheMendedScreenIsClean) {
  struct Case {
    const char* name;
    // The fixture is passed in, so the lambdas capture nothing and the table can be built before a
    // case runs.
    std::function<void(LookChecksOnScreen&)> faulty;
    std::function<void(LookChecksOnScreen&)> mended;
    std::string finding;  // "check path"
  };
  // White ink at alpha 0.2 blended over black comes out near 0.2 grey, so the first two cases have
  // about the same faulty ratio, 1.66. The mended 0.8 grey stands at about 13.
  const Case cases[] = {
      {"grey text on the dark background",
       [](auto& t) { t.label(Rect(20, 40, 300, 30), Color(0.2, 0.2, 0.2)); },
       [](auto& t) { t.label(Rect(20, 40, 300, 30), Color(0.8, 0.8, 0.8)); }, "contrast View[0]/Label[0]"},
      {"half transparent text",
       [](auto& t) { t.label(Rect(20, 40, 300, 30), Color(1, 1, 1, 0.2)); },
       [](auto& t) { t.label(Rect(20, 40, 300, 30), Color(1, 1, 1, 0.9)); }, "contrast View[0]/Label[0]"},
      {"a button that draws nothing",
       [](auto& t) { t.button(Rect(20, 40, 70, 70), ""); },
       [](auto& t) { t.button(Rect(20, 40, 70, 70), "Reply"); }, "blank-control View[0]/Button[0]"},
      {"a tap area laid over a picture is no blank button",
       [](auto& t) { t.button(Rect(20, 40, 70, 70), ""); },
       [](auto& t) {
         auto picture = std::make_shared<ui::ImageView>(Rect(20, 40, 70, 70));
         // A fresh image is fully transparent, so the button is excused because an image is set
         // behind it, not because of any ink on the screen.
         picture->setImage(Image::create(70, 70));
         t.root_->addSubview(picture);
         t.button(Rect(20, 40, 70, 70), "");
       },
       "blank-control View[0]/Button[0]"},
      {"a disabled button drawn as an enabled one",
       [](auto& t) {
         // No title colour is set for the disabled state, so the button looks just as it would
         // enabled.
         t.button(Rect(20, 40, 100, 40), "Send")->setEnabled(false);
       },
       [](auto& t) {
         auto b = t.button(Rect(20, 40, 100, 40), "Send");
         b->setTitleColor(Color(0.5, 0.5, 0.5), ui::Control::Disabled);
         b->setEnabled(false);
       },
       "disabled-not-dimmed View[0]/Button[0]"},
      {"the title of an enabled button is judged, a disabled one's recedes",
       [](auto& t) {
         auto b = t.button(Rect(20, 40, 100, 40), "Conversation");
         b->setTitleColor(Color(0.15, 0.15, 0.15), ui::Control::Normal);
       },
       [](auto& t) {
         auto b = t.button(Rect(20, 40, 100, 40), "Conversation");
         // This is the same dark ink as on the faulty side, but on a disabled button, where low
         // contrast is accepted. It also differs from the normal title colour, so the dimming
         // check has nothing to report either.
         b->setTitleColor(Color(0.15, 0.15, 0.15), ui::Control::Disabled);
         b->setEnabled(false);
       },
       "contrast View[0]/Button[0]/Label[0]"},
      {"a button off the side of the window",
       [](auto& t) { t.button(Rect(t.size_.width - 40, 40, 100, 40), "Next"); },
       [](auto& t) { t.button(Rect(t.size_.width - 120, 40, 100, 40), "Next"); },
       "control-off-screen View[0]/Button[0]"},
      {"a view hanging out of its superview",
       [](auto& t) {
         auto box = std::make_shared<ui::View>(Rect(20, 40, 200, 100));
         t.root_->addSubview(box);
         // The child ends at 150 + 100 = 250 in a box 200 wide; the mended one ends at 90 + 100 =
         // 190.
         box->addSubview(std::make_shared<ui::View>(Rect(150, 10, 100, 30)));
       },
       [](auto& t) {
         auto box = std::make_shared<ui::View>(Rect(20, 40, 200, 100));
         t.root_->addSubview(box);
         box->addSubview(std::make_shared<ui::View>(Rect(90, 10, 100, 30)));
       },
       "outside-superview View[0]/View[0]/View[0]"},
      {"two buttons on one another",
       [](auto& t) {
         t.button(Rect(20, 40, 100, 40), "One");
         // The buttons share x 60 to 120 and y 50 to 80. The pair gives one finding, under the
         // later button; the mended second button starts at 130, ten points past the first.
         t.button(Rect(60, 50, 100, 40), "Two");
       },
       [](auto& t) {
         t.button(Rect(20, 40, 100, 40), "One");
         t.button(Rect(130, 40, 100, 40), "Two");
       },
       "overlap View[0]/Button[1]"},
      {"a button over a text",
       [](auto& t) {
         // The longer text has to run past x 150, where the button begins, because a label is
         // judged by its text and not by its frame. The finding names the label, not the button.
         t.label(Rect(20, 40, 200, 30), Color(1, 1, 1))->setText("Readable or not, it runs on");
         t.button(Rect(150, 40, 100, 30), "Done");
       },
       [](auto& t) {
         t.label(Rect(20, 40, 120, 30), Color(1, 1, 1));
         t.button(Rect(150, 40, 100, 30), "Done");
       },
       "overlap View[0]/Label[0]"},
      {"a sheet that does not fit the window",
       [](auto& t) { t.window_->addSubview(std::make_shared<ui::View>(Rect(t.size_.width - 300, 100, 540, 620))); },
       [](auto& t) {
         // Centred across the window. The faulty sheet starts 300 points from the right edge and
         // is 540 wide, so 240 points of it are lost. Both are added to the window beside the root
         // view, hence `View[1]`.
         t.window_->addSubview(std::make_shared<ui::View>(Rect((t.size_.width - 540) / 2, 74, 540, 620)));
       },
       "overlay-off-screen View[1]"},
      {"a tab without a title or an image",
       [](auto& t) {
         // The root view is 20 points shorter than the window, so a bar 49 high at height - 69
         // ends exactly at its foot.
         auto tabs = std::make_shared<ui::TabBar>(Rect(0, t.size_.height - 69, t.size_.width, 49));
         tabs->setItems({std::make_shared<ui::TabBarItem>("", Image(), 1)});
         t.root_->addSubview(tabs);
       },
       [](auto& t) {
         auto tabs = std::make_shared<ui::TabBar>(Rect(0, t.size_.height - 69, t.size_.width, 49));
         // A title is enough: the image is still null here. A tab has no path of its own as a
         // view, so its finding ends in its index, "tab 0".
         tabs->setItems({std::make_shared<ui::TabBarItem>("Home", Image(), 1)});
         t.root_->addSubview(tabs);
       },
       "blank-control View[0]/TabBar[0]/tab 0"},
      // What is out of sight, or drawn elsewhere than the frame says, is no fault; the faulty side of each
      // case shows the same view where a person sees the fault.
      {"an overhang in a row scrolled out of sight",
       [](auto& t) { t.scrolledBoxAt(20); }, [](auto& t) { t.scrolledBoxAt(600); },
       "outside-superview View[0]/ScrollView[0]/View[*]/View[0]"},
      {"a pane slid under opaque views drawn after it",
       [](auto& t) {
         t.boxHolding(std::make_shared<ui::View>(Rect(150, 10, 100, 30)));
         // The pane spans y 40 to 140 and its overhang y 50 to 80. This view ends at 45, so the
         // overhang stays in sight.
         t.opaqueView(Rect(0, 20, 400, 25));  // covers the pane's top edge only
       },
       [](auto& t) {
         t.boxHolding(std::make_shared<ui::View>(Rect(150, 10, 100, 30)));
         t.opaqueView(Rect(0, 20, 400, 60));  // together they cover it all
         // The two views meet at y 80 and cover y 20 to 280 between them. Neither hides the pane
         // alone, so the check has to add up the covers.
         t.opaqueView(Rect(0, 80, 400, 200));
       },
       "outside-superview View[0]/View[0]/View[0]"},
      {"a pane behind its table, running off the screen's edge",
       [](auto& t) {
         t.boxHolding(std::make_shared<ui::View>(Rect(150, 10, 100, 30)), Rect(t.size_.width - 200, 40, 200, 100));
         t.opaqueView(Rect(0, 200, t.size_.width, 100));  // the table, below the pane
       },
       [](auto& t) {
         t.boxHolding(std::make_shared<ui::View>(Rect(150, 10, 100, 30)), Rect(t.size_.width - 200, 40, 200, 100));
         // The pane's child runs 50 points past the screen's right edge, where this view does not
         // reach. That part cannot be seen anyway, so covering the rest must be enough.
         t.opaqueView(Rect(0, 20, t.size_.width, 280));  // the table, over all of the pane the screen shows
       },
       "outside-superview View[0]/View[0]/View[0]"},
      {"a wide label whose text ends inside its superview",
       [](auto& t) { t.boxHolding(t.labelIn(Rect(120, 10, 200, 30), "Readable or not, it is long")); },
       [](auto& t) { t.boxHolding(t.labelIn(Rect(120, 10, 200, 30), "Hi")); },
       "outside-superview View[0]/View[0]/Label[0]"},
      {"a button beside a wide label's short text",
       [](auto& t) {
         t.label(Rect(20, 40, 300, 30), Color(1, 1, 1))->setText("Readable or not, it is long");
         t.button(Rect(150, 40, 100, 30), "Done");
       },
       [](auto& t) {
         // The label's frame still runs to x 320, under the button, but the short text ends before
         // x 150.
         t.label(Rect(20, 40, 300, 30), Color(1, 1, 1))->setText("Hi");
         t.button(Rect(150, 40, 100, 30), "Done");
       },
       "overlap View[0]/Label[0]"},
      {"a form cut off by the clipping sheet around it",
       [](auto& t) {
         // The child ends at x 300 in a form 200 wide. The sheet has the form's size and clips, so
         // the missing 100 points are cut off the form's content; clipping is no excuse for an
         // overhang, unlike scrolling out of sight.
         auto form = t.boxHolding(std::make_shared<ui::View>(Rect(100, 10, 200, 30)), Rect(0, 0, 200, 100));
         // The form was in the root view until now; this moves it into the sheet, which gives the
         // finding its four levels.
         auto sheet = t.boxHolding(form);
         sheet->setClipsToBounds(true);
       },
       [](auto& t) {
         // The child ends at exactly 200, the form's own width: touching the edge is not hanging
         // out.
         auto form = t.boxHolding(std::make_shared<ui::View>(Rect(0, 10, 200, 30)), Rect(0, 0, 200, 100));
         auto sheet = t.boxHolding(form);
         sheet->setClipsToBounds(true);
       },
       "outside-superview View[0]/View[0]/View[0]/View[0]"},
      {"a toolbar item's button shows the item's image",
       [](auto& t) {
         auto bar = std::make_shared<ui::Toolbar>(Rect(0, 40, 400, 44));
         // An item with an empty title still gets a button in the bar, and that button is the
         // blank one reported.
         bar->setItems({ui::BarButtonItem::withTitle("")});
         t.root_->addSubview(bar);
       },
       [](auto& t) {
         auto bar = std::make_shared<ui::Toolbar>(Rect(0, 40, 400, 44));
         bar->setItems({ui::BarButtonItem::withImage(Image::create(20, 20))});
         t.root_->addSubview(bar);
       },
       "blank-control View[0]/Toolbar[0]/Button[0]"},
      {"a tap area under an avatar view's picture",
       [](auto& t) { t.button(Rect(20, 40, 70, 70), ""); },
       [](auto& t) {
         t.button(Rect(20, 40, 70, 70), "");
         auto picture = std::make_shared<ui::ImageView>(Rect(0, 0, 70, 70));
         picture->setImage(Image::create(70, 70));
         // Here the picture is added after the button and sits one level deeper, in a box that
         // takes no touches. It must count for the button just as a picture lying directly behind
         // it does.
         t.boxHolding(picture, Rect(20, 40, 70, 70))->setUserInteractionEnabled(false);
       },
       "blank-control View[0]/Button[0]"},
      {"a highlighted row's text is judged in the colour it is drawn in",
       [](auto& t) {
         auto l = t.label(Rect(20, 40, 300, 30), Color(0.8, 0.8, 0.8));
         // The normal colour is readable and the highlighted one is not; the mended side swaps
         // them. A check that read only the normal colour would get both sides wrong.
         l->setHighlightedTextColor(Color(0.2, 0.2, 0.2));
         l->setHighlighted(true);
       },
       [](auto& t) {
         auto l = t.label(Rect(20, 40, 300, 30), Color(0.2, 0.2, 0.2));
         l->setHighlightedTextColor(Color(0.8, 0.8, 0.8));
         l->setHighlighted(true);
       },
       "contrast View[0]/Label[0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The loop walks a copy, because removing a view changes the list it is in.
    for (const auto& sub : std::vector(root_->subviews())) sub->removeFromSuperview();
    c.faulty(*this);
    EXPECT_EQ(findings(), std::set<std::string>{c.finding});
    for (const auto& sub : std::vector(root_->subviews())) sub->removeFromSuperview();
    // Sheets go straight into the window, so they are taken off from the back until just the root
    // view at index 0 is left. With one sheet the size is 2 and the loop runs once.
    for (std::size_t i = window_->subviews().size(); i > 1; --i) window_->subviews().back()->removeFromSuperview();
    c.mended(*this);
    EXPECT_EQ(findings(), std::set<std::string>{});
    for (std::size_t i = window_->subviews().size(); i > 1; --i) window_->subviews().back()->removeFromSuperview();
  }
}

// A control's frame may reach past its row and the window; what it draws may not. A row's reply button,
// 72 points square, 60 from the row's right edge and 55 above its foot, drawn with a picture that fills its
// frame and with one that keeps to the part inside the row, at the middle of the screen and at its right side.
TEST_F(LookChecksOnScreen, AControlDrawsNothingPastItsRowOrTheWindowsSide) {
  // A picture of 72 x 72 points, opaque within `w` x `h` at its top left.
  auto picture = [](int w, int h) {
    // All zero means fully transparent, so whatever the loops leave untouched draws nothing.
    std::vector<std::uint8_t> rgba(72 * 72 * 4, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Four bytes to a pixel, 72 pixels to a row: x 1, y 2 starts at (2 * 72 + 1) * 4 = 580.
        std::uint8_t* p = &rgba[(std::size_t(y) * 72 + std::size_t(x)) * 4];
        p[0] = p[1] = p[2] = 200;
        p[3] = 255;
      }
    return Image::fromRGBA(72, 72, rgba.data());
  };
  // The four rounds tell the two checks apart: mid screen the ink can only leave the row, at the
  // side it leaves the row and the window together.
  for (const bool atTheSide : {false, true}) {
    for (const bool mended : {false, true}) {
      SCOPED_TRACE(std::string(atTheSide ? "at the screen's side" : "mid screen") + (mended ? ", mended" : ""));
      for (const auto& sub : std::vector(root_->subviews())) sub->removeFromSuperview();
      // The rows stand in a list, as a table's do.
      auto list = std::make_shared<ui::ScrollView>(Rect(0, 0, size_.width, 400));
      list->setContentSize({size_.width, 1000});
      root_->addSubview(list);
      // At the side the row is as wide as the screen, so its right edge is also the window's.
      const double width = atTheSide ? size_.width : 400;
      auto row = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, "row");
      row->setFrame(Rect(0, 40, width, 102));
      list->addSubview(row);
      // The button reaches 72 - 60 = 12 points past the row's right edge and 72 - 55 = 17 below
      // its foot. The frame is the same in all rounds; only the picture changes, and the mended
      // one, 60 by 55, ends exactly at the row's edges.
      auto reply = std::make_shared<ui::Button>(Rect(width - 60, 102 - 55, 72, 72));
      reply->setImage(picture(mended ? 60 : 72, mended ? 55 : 72), ui::Control::Normal);
      row->contentView()->addSubview(reply);
      // Only the names of the ink checks are kept, without their paths. The frame still sticks out
      // on the mended side, and what other checks say of that is not this test's matter.
      std::set<std::string> found;
      for (const std::string& line : findings())
        if (line.rfind("control-ink", 0) == 0) found.insert(line.substr(0, line.find(' ')));
      std::set<std::string> expected;
      if (!mended) expected.insert("control-ink-outside-row");
      if (!mended && atTheSide) expected.insert("control-ink-off-window");
      EXPECT_EQ(found, expected);
    }
  }
}

// Text under a sheet or popover is judged where it shows, not through what covers it.
TEST_F(LookChecksOnScreen, TextUnderAnOverlayIsNotJudgedThroughIt) {
  // The label covers y 60 to 90 in the window, well inside the sheet's 20 to 420. Its 0.8 grey is
  // readable on black but stands at only about 1.1 against the sheet's 0.85 grey, so judging it by
  // the pixels now at its place would report it.
  label(Rect(20, 40, 300, 30), Color(0.8, 0.8, 0.8));
  auto sheet = std::make_shared<ui::View>(Rect(0, 20, 600, 400));
  sheet->setBackgroundColor(Color(0.85, 0.85, 0.85));
  window_->addSubview(sheet);
  EXPECT_EQ(findings(), std::set<std::string>{});
}

}  // namespace
}  // namespace veltrin::gallery

namespace veltrin::gallery {
namespace {

// An alert darkens all that lies below it, text and background alike: the text is judged as drawn.
TEST_F(LookChecksOnScreen, TextBelowAnAlertIsJudgedDarkenedWithItsBackground) {
  auto page = std::make_shared<ui::View>(Rect(20, 40, 400, 100));
  page->setBackgroundColor(Color(1, 1, 1));
  root_->addSubview(page);
  page->addSubview(labelIn(Rect(10, 10, 300, 30), "Readable on white"));
  page->addSubview(labelIn(Rect(10, 50, 300, 30), "Faint on white"));
  // labelIn() gives white ink, which would vanish on the white page. Undarkened, this blue has a
  // ratio of about 5.7 on white and the grey below about 1.8, so just the second is to be
  // reported.
  std::static_pointer_cast<ui::Label>(page->subviews()[0])->setTextColor(Color(0.32, 0.4, 0.57));
  std::static_pointer_cast<ui::Label>(page->subviews()[1])->setTextColor(Color(0.75, 0.75, 0.75));
  auto alert = std::make_shared<ui::AlertView>("Clear Cache", "Proceed?", std::weak_ptr<ui::AlertViewDelegate>(), "No",
                                               std::vector<std::string>{"Yes"});
  // Shown before findings() takes its picture, so that the capture holds the darkened page.
  alert->show();
  // Findings of other checks are dropped, so the alert's presence can matter here only through
  // contrast.
  std::set<std::string> contrast;
  for (const auto& line : findings())
    if (line.rfind("contrast ", 0) == 0) contrast.insert(line);
  EXPECT_EQ(contrast, std::set<std::string>{"contrast View[0]/View[0]/Label[1]"});
  // Dismissed without animation before TearDown lets the window go.
  alert->dismissWithClickedButtonIndex(0, false);
}

}  // namespace
}  // namespace veltrin::gallery

#include <httplib.h>

#include "platform/display/MapPane.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/MapView.h"
#include "support/LoopbackServer.h"

namespace veltrin::gallery {
namespace {

// Stands at the centre of the region the map is set to below, so the pin is in view.
class Pin : public ui::Annotation {
 public:
  ui::Coordinate coordinate() const override { return {60, 24.9}; }
};

// A tile as a tile server draws one: land with a grey line along two of its edges.
std::string edgedTile() {
  std::vector<std::uint8_t> rgba(256 * 256 * 4);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      std::uint8_t* p = &rgba[std::size_t(y * 256 + x) * 4];
      // The grey top row and left column give each tile a second colour, so a map drawn from such
      // tiles cannot pass for one flat ground.
      bool edge = x == 0 || y == 0;
      p[0] = edge ? 150 : 200;
      p[1] = edge ? 150 : 225;
      p[2] = edge ? 150 : 180;
      p[3] = 255;
    }
  auto png = Image::fromRGBA(256, 256, rgba.data()).encodePNG();
  return std::string(png.begin(), png.end());
}

// A map drawn with its tiles passes; one whose tiles never come is one colour, its pin left out.
TEST_F(LookChecksOnScreen, AMapWithoutItsTilesIsOneFlatColour) {
  veltrin::testing::LoopbackServer server;
  std::string tile = edgedTile();
  // The same picture answers for any zoom, column and row, so the test need not know which tiles
  // the map asks for.
  server.server().Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(tile, "image/png");
  });
  server.start();
  auto& defaults = platform::foundation::UserDefaults::standardUserDefaults();
  struct Case {
    const char* name;
    std::string tiles;  // the tile template; none draws the ground alone
    bool flat;
  } cases[] = {{"no tiles", "", true}, {"tiles", server.url("/tiles/{z}/{x}/{y}.png"), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The tile address lives in the shared defaults, so the case without tiles has to remove the
    // key rather than rely on its being unset.
    if (c.tiles.empty()) defaults.removeObjectForKey(platform::display::MapPane::kTileURLKey);
    else defaults.setObject(platform::foundation::Value(c.tiles), platform::display::MapPane::kTileURLKey);
    auto map = std::make_shared<ui::MapView>(Rect(20, 40, 600, 400));
    map->setRegion({{60, 24.9}, {0.5, 1}}, false);
    map->addAnnotation(std::make_shared<Pin>());
    root_->addSubview(map);
    // Runs the main loop until it reports nothing more to do, so that work the map has queued
    // there is done before the screen is captured.
    while (platform::foundation::RunLoop::main().runOnce(0)) {
    }
    // Without a pin view the flat case would not show that the check looks past the pin.
    ASSERT_FALSE(map->subviews().empty()) << "the pin has no view";
    // Only this one line is counted, so other findings about the map do not matter. In a set the
    // count is 0 or 1.
    EXPECT_EQ(findings().count("flat-map View[0]/MapView[0]"), c.flat ? 1u : 0u);
    // The next case's map must again be the first in the root view for the path `MapView[0]` to
    // fit.
    map->removeFromSuperview();
  }
  // The defaults outlast this test, while the server whose address they hold does not.
  defaults.removeObjectForKey(platform::display::MapPane::kTileURLKey);
}

}  // namespace
}  // namespace veltrin::gallery
