// Every view class of the view gallery that draws text (labels, fields, text views), given the finder of a
// status's tags, names and links as the screens give it where a status's or a message's text shows, draws
// the hostile statuses as Home's rows do: read back from the renderer, each against its faultless twin.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/store/TweetTextLayout.h"
#include "Gallery.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "support/HostileStatuses.h"
#include "support/InkMask.h"
#include "support/controls/ClassName.h"

namespace veltrin::testing {
namespace {

using platform::ui::Rect;
using platform::ui::View;

// A view that draws text, and how to hand it a status's text with the finder.
struct TextDrawer {
  View* view;
  std::function<void(const std::string&)> show;
};

std::optional<TextDrawer> textDrawerOf(View& view) {
  if (auto* label = dynamic_cast<platform::ui::Label*>(&view)) {
    label->setIsolateFinder(&TweetTextLayout::isolatedStretches);
    label->setNumberOfLines(0);
    return TextDrawer{&view, [label](const std::string& text) { label->setText(text); }};
  }
  if (auto* field = dynamic_cast<platform::ui::TextField*>(&view)) {
    field->setIsolateFinder(&TweetTextLayout::isolatedStretches);
    return TextDrawer{&view, [field](const std::string& text) { field->setText(text); }};
  }
  if (auto* textView = dynamic_cast<platform::ui::TextView*>(&view)) {
    textView->setIsolateFinder(&TweetTextLayout::isolatedStretches);
    return TextDrawer{&view, [textView](const std::string& text) { textView->setText(text); }};
  }
  return std::nullopt;
}

// One view of each text-drawing class on the gallery's page.
void collect(View& view, std::set<std::string>& classes, std::vector<std::shared_ptr<View>>& kept,
             std::vector<TextDrawer>& drawers) {
  for (const auto& sub : view.subviews()) {
    if (!classes.count(classNameOf(*sub))) {
      if (auto drawer = textDrawerOf(*sub)) {
        classes.insert(classNameOf(*sub));
        kept.push_back(sub);
        drawers.push_back(*drawer);
        continue;
      }
    }
    collect(*sub, classes, kept, drawers);
  }
}

TEST(StatusTextViewsTest, EveryTextClassOfTheGalleryDrawsHostileStatusesAsHomesRows) {
  auto page = gallery::Gallery::page(0, false);
  std::set<std::string> classes;
  std::vector<std::shared_ptr<View>> kept;
  std::vector<TextDrawer> drawers;
  collect(*page, classes, kept, drawers);
  // The gallery shows every view class; these draw a status's text where the screens show one.
  for (const char* kind : {"Label", "TextField", "TextView"}) EXPECT_TRUE(classes.count(kind)) << kind;
  for (const TextDrawer& drawer : drawers) {
    // Each alone on a box of a row's size, its text in black on nothing.
    drawer.view->removeFromSuperview();
    drawer.view->setFrame(Rect(0, 0, 600, 120));
    auto inkOf = [&](const std::string& text) {
      platform::display::ViewRenderer renderer;
      drawer.show(text);
      const auto with = renderer.renderToImage(*drawer.view);
      drawer.show("");
      const auto without = renderer.renderToImage(*drawer.view);
      return InkMask::difference(with, without, Rect(0, 0, with.pixelWidth(), with.pixelHeight()), 32);
    };
    for (const HostileStatus& status : HostileStatuses::all()) {
      SCOPED_TRACE(classNameOf(*drawer.view) + ": " + status.name);
      const InkMask ink = inkOf(status.hostile), alike = inkOf(status.alike);
      const auto fault = HostileStatuses::misread(status, ink, alike, drawer.view->bounds());
      EXPECT_FALSE(fault.has_value()) << *fault;
    }
  }
}

}  // namespace
}  // namespace veltrin::testing
