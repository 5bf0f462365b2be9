// The names check on a small screen drawn by the real renderer: a navigation bar's title, which the
// display's painter draws, is read as a label's text is; a label showing a second line under its one-line
// frame is found below it, and the same name kept to one line is clean.
#include <gtest/gtest.h>

#include "NamePlaces.h"
#include "platform/display/Screenshot.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/HostileNames.h"

namespace veltrin::gallery {
namespace {

using platform::graphics::Color;
using platform::graphics::Rect;
namespace ui = platform::ui;

// A label that lays its text out over as many lines as three times its height holds: what does not fit
// its one-line frame stands below it.
class OverflowingLabel : public ui::Label {
 public:
  using ui::Label::Label;
  Rect textRectForBounds(const Rect& bounds, int) const override {
    return ui::Label::textRectForBounds(Rect(bounds.origin, {bounds.width(), bounds.height() * 3}), 0);
  }
};

TEST(NamePlaces, ReadsBarTitlesAndTheInkAboveAndBelowAFrame) {
  ui::TestDriver::reset();
  const auto size = platform::display::Screenshot::screenSize();
  auto window = std::make_shared<ui::Window>();
  window->setFrame(Rect(0, 0, size.width, size.height));
  window->makeKeyAndVisible();
  auto page = std::make_shared<ui::View>(Rect(0, 20, size.width, size.height - 20));
  page->setBackgroundColor(Color::white());
  window->addSubview(page);
  const auto& names = testing::HostileNames::all();
  const testing::HostileName& shortName = names.at(1);
  const testing::HostileName& longName = names.at(4);

  auto bar = std::make_shared<ui::NavigationBar>(Rect(0, 0, size.width, 44));
  auto item = std::make_shared<ui::NavigationItem>();
  item->setTitle(shortName.name);
  bar->pushNavigationItem(item);
  page->addSubview(bar);
  const NamePlaces::Reading barOnly = NamePlaces::read({window.get()});
  EXPECT_EQ(barOnly.names, 1) << "the bar's title is not read";
  EXPECT_TRUE(barOnly.findings.empty());

  for (bool overflowing : {true, false}) {
    SCOPED_TRACE(overflowing ? "a second line under the frame" : "one line");
    auto label = overflowing ? std::make_shared<OverflowingLabel>(Rect(40, 200, 300, 22))
                             : std::make_shared<ui::Label>(Rect(40, 200, 300, 22));
    label->setNumberOfLines(overflowing ? 0 : 1);
    label->setLineBreakMode(overflowing ? ui::LineBreakMode::WordWrap : ui::LineBreakMode::TailTruncation);
    label->setText(longName.name);
    page->addSubview(label);
    const NamePlaces::Reading reading = NamePlaces::read({window.get()});
    EXPECT_EQ(reading.names, 2);
    if (overflowing) {
      ASSERT_EQ(reading.findings.size(), 1u);
      EXPECT_EQ(reading.findings[0].name, longName.what);
      EXPECT_NE(reading.findings[0].where.find("OverflowingLabel"), std::string::npos) << reading.findings[0].where;
      EXPECT_NE(reading.findings[0].detail.find("below its frame"), std::string::npos) << reading.findings[0].detail;
    } else {
      EXPECT_TRUE(reading.findings.empty()) << reading.findings.front().detail;
    }
    label->removeFromSuperview();
  }
  window.reset();
  ui::TestDriver::reset();
}

}  // namespace
}  // namespace veltrin::gallery
