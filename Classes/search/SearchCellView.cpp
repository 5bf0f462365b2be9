/*
 * Paints a whole result row by hand, back to front: background, name, text, age, then icons. The
 * age is measured before the icons are placed, since its width decides how far left they start.
 * Setters only store state and ask for a redraw; drawRect reads the theme, font size and colours
 * from the shell each time, with fallbacks when none is installed.
 */
#include "Classes/search/SearchCellView.h"

#include <cmath>

#include "Classes/search/SearchAgeText.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "Classes/views/BundleImages.h"
#include "Classes/views/StatusTextPainter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"

namespace veltrin {

using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::GraphicsContext;
using platform::graphics::StringDrawing;
using platform::ui::Rect;

SearchCellView::SearchCellView(const Rect& frame) : View(frame) {
  // Redraw mode repaints on a size change instead of stretching the old picture, which matters
  // because positions depend on the width.
  setContentMode(ContentMode::Redraw);
  setOpaque(true);
}

void SearchCellView::setStatus(std::shared_ptr<SearchItem> item) {
  status_ = std::move(item);
  setNeedsDisplay();
}

void SearchCellView::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

std::string SearchCellView::getPostedTime(std::string_view time) { return SearchAgeText::cellForSearchTime(time); }

// Icons close up towards the age, so an absent one leaves no gap. With w = 320 and a = 50, an
// attachment sits at 240, a location at 215 beside it or 240 alone, and a favourite at 240, 215 or
// 195 after none, one or two others. An icon that is not shown keeps an empty origin.
SearchCellView::IconOrigins SearchCellView::iconOrigins(double w, double a, bool attachment, bool location,
                                                        bool favourite) {
  IconOrigins origins;
  if (attachment) origins.attachment = w - (a + 30);
  if (location) origins.location = attachment ? w - (a + 55) : w - (a + 30);
  const int others = (attachment ? 1 : 0) + (location ? 1 : 0);
  if (favourite) origins.favourite = w - (a + (others == 0 ? 30 : others == 1 ? 55 : 75));
  return origins;
}

void SearchCellView::drawRect(const Rect&) {
  auto context = GraphicsContext::currentContext();
  if (!context || !status_) return;
  auto* app = TimelineAppServices::getDelegate();
  // Without a shell the row uses the dark images and size 18.
  const bool light = app && app->theTheme() == 1;
  const int fontSize = app ? app->fontSize() : 18;
  const double w = bounds().size.width, h = bounds().size.height;
  const SearchItem& s = *status_;

  const auto stretched = [](const char* name, int top) { return BundleImages::named(name).stretchable(0, top); };
  const auto other = light ? stretched("cellBack0.png", 26) : stretched("cellBackDark2.png", 2);
  const auto own = light ? stretched("cellBack2Mention.png", 26) : stretched("cellBackDark.png", 2);
  const auto mention = light ? stretched("cellBack2.png", 26) : stretched("cellBackDark3.png", 26);
  const auto geo = BundleImages::named(light ? "isGeo.png" : "isGeo2.png");

  Color primary, secondary;
  if (highlighted_) {
    primary = Color::white();
    secondary = Color::fromWhite(0.8);
    context->drawImage(BundleImages::named("cellBackSelected.png"), Rect(0, 0, w, h));
  } else {
    primary = app ? app->CellFontColor() : Color::fromWhite(0.85);
    secondary = app ? app->CellFontColor2() : Color::white();
    // The user's own post wins over a mention when both are true.
    context->drawImage(s.isMyPost() ? own : s.isMentioned() ? mention : other, Rect(0, 0, w, h));
  }

  context->setFillColor(primary);
  // The name starts two sizes above the text and may shrink to the text size before it is cut off:
  // from 20 to 18 by default. At a width of 320 it has 170 to fill.
  StringDrawing::drawAtPoint(*context, s.screenname().text(), {102, 10}, w - 150, Font::boldSystemFont(fontSize + 2),
                             fontSize, nullptr, platform::graphics::LineBreakMode::TailTruncation,
                             platform::graphics::BaselineAdjustment::AlignBaselines);
  context->setFillColor(secondary);
  StatusTextPainter::drawInRow(*context, s.tweetText().text(), Rect(102, 40, w - 162, h - 40), h, Font::systemFont(fontSize));

  const std::string age = getPostedTime(s.sinceTime().text());
  const Font ageFont("HelveticaNeue-Bold", 15);
  double actual = 15;
  // Measuring may shrink the age from 15 towards 12 to fit 56. The size it settles on comes back
  // in actual and is passed on when drawing, so the drawn text matches the measured width.
  const auto measured = StringDrawing::sizeWithFont(age, ageFont, 12, &actual, 56,
                                                    platform::graphics::LineBreakMode::TailTruncation);
  // The width includes a right margin of 10: a text 35.4 wide gives a = 45 and starts at 275 in a
  // row of 320. The icons use the same a.
  const double a = std::floor(measured.width + 10);
  context->setFillColor(Color::fromRGBA(0.4353, 0.5020, 0.6588));
  StringDrawing::drawAtPoint(*context, age, {w - a, 10}, 56, ageFont, actual, nullptr,
                             platform::graphics::LineBreakMode::TailTruncation,
                             platform::graphics::BaselineAdjustment::AlignBaselines);

  const IconOrigins icons = iconOrigins(w, a, s.hasAttachments(), s.geoEnabled(), s.isFave());
  if (icons.attachment) context->drawImage(BundleImages::named("hasAttachment.png"), Rect(*icons.attachment, 1, 23, 18));
  if (icons.location) context->drawImage(geo, Rect(*icons.location, 0, 20, 20));
  if (icons.favourite) context->drawImage(BundleImages::named("isFave3.png"), Rect(*icons.favourite, 1, 20, 20));
}

}  // namespace veltrin
