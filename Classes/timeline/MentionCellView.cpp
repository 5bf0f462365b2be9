/*
 * Paints a whole status row in drawRect(), from the background up, so later steps lie over earlier
 * ones. The layout is worked out from the current bounds, and the age's width decides where the
 * state marks go. Subclasses alter it only through three small virtual methods, while setters just
 * mark the view for redrawing. Static helpers scale and round avatar images separately from the
 * row's drawing.
 */
#include "Classes/timeline/MentionCellView.h"

#include <algorithm>
#include <cmath>

#include "Classes/store/RelativeAge.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "Classes/views/BundleImages.h"
#include "Classes/views/StatusTextPainter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"

namespace veltrin {

using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::GraphicsContext;
using platform::graphics::Image;
using platform::graphics::LineBreakMode;
using platform::graphics::StringDrawing;
using platform::ui::Rect;

namespace {

// In seconds: 4 × 7 × 86,400.
constexpr double kFourWeeks = 2419200;
const Color kAgeColour = Color::fromRGBA(0.435294, 0.501961, 0.658824, 1.0);

Image stretched(const char* name, int topCap) { return BundleImages::named(name).stretchable(0, topCap); }

// The image scaled to cover a square of `side`, cut about the centre.
Image resized(const Image& image, double side) {
  const double w = image.size().width, h = image.size().height;
  // An image that already fits the square is returned at its own size, not enlarged; an empty one
  // is returned before it could cause a division by zero.
  if (w <= 0 || h <= 0 || (w <= side && h <= side)) return image;
  // Scaling by the shorter side makes the image cover the square. A 144×96 image with side 72 gets
  // scale 0.75, becomes 108×72 and is drawn at x = -18, losing 18 on the left and on the right.
  const double scale = side / std::min(w, h);
  GraphicsContext::beginImageContext({side, side});
  auto context = GraphicsContext::currentContext();
  context->drawImage(image, Rect((side - w * scale) / 2, (side - h * scale) / 2, w * scale, h * scale));
  Image result = GraphicsContext::imageFromCurrentImageContext();
  GraphicsContext::endImageContext();
  return result;
}

// The image at the origin of a square of `side`, clipped to a rounded rectangle of radius 3.
Image rounded(const Image& image, double side) {
  constexpr double r = 3;
  GraphicsContext::beginImageContext({side, side});
  auto context = GraphicsContext::currentContext();
  context->beginPath();
  // The path starts just past the top left corner, and each arc call rounds one corner and draws
  // the edge leading to it. The clip has to be set before the image is drawn to have an effect on
  // it.
  context->moveToPoint(r, 0);
  context->addArcToPoint(side, 0, side, side, r);
  context->addArcToPoint(side, side, 0, side, r);
  context->addArcToPoint(0, side, 0, 0, r);
  context->addArcToPoint(0, 0, side, 0, r);
  context->closePath();
  context->clip();
  context->drawImage(image, Rect(0, 0, image.size().width, image.size().height));
  Image result = GraphicsContext::imageFromCurrentImageContext();
  GraphicsContext::endImageContext();
  return result;
}

}  // namespace

MentionCellView::MentionCellView(const Rect& frame) : View(frame) {
  // Positions depend on the width and height, so a change of bounds needs a fresh drawing rather
  // than a stretched old one.
  setContentMode(ContentMode::Redraw);
  setOpaque(true);
}

void MentionCellView::setStatus(std::shared_ptr<MyStatus> status) {
  if (status != status_) status_ = std::move(status);
  // Asked for even when the same object is set again, so changes made inside it are drawn too.
  setNeedsDisplay();
}

void MentionCellView::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

std::string MentionCellView::getPostedTime(std::string_view createdAt) {
  // A date that cannot be read counts as exactly four weeks old and so shows "months". An age of
  // 2,419,199 seconds still goes to RelativeAge::letters().
  const long long age = RelativeAge::ageOfCreatedAt(createdAt).value_or(static_cast<long long>(kFourWeeks));
  return age >= kFourWeeks ? "months" : RelativeAge::letters(age);
}

void MentionCellView::drawRect(const Rect&) {
  auto context = GraphicsContext::currentContext();
  if (!context || !status_) return;
  GraphicsContext& c = *context;
  const MyStatus& s = *status_;
  auto* app = timelineShell();
  // Without app services the row falls back to the dark images, size 18 and white text.
  const bool light = app && app->theTheme() == 1;
  const int fontSize = app ? app->fontSize() : 18;
  const double W = bounds().size.width, H = bounds().size.height;

  // 1. Background.
  if (highlighted_)
    c.drawImage(BundleImages::named("cellBackSelected.png"), bounds());
  else if (s.isMyPost())
    c.drawImage(light ? stretched("cellBack2Mention.png", 26) : stretched("cellBackDark.png", 2), bounds());
  else if (marksMentions() && s.isMentioned())
    c.drawImage(light ? stretched("cellBack2.png", 26) : stretched("cellBackDark3.png", 26), bounds());
  else
    c.drawImage(light ? stretched("cellBack0.png", 26) : stretched("cellBackDark2.png", 2), bounds());

  const Color primary = highlighted_ ? Color::white() : (app ? app->CellFontColor() : Color::white());
  const Color secondary = highlighted_ ? highlightedSecondary() : (app ? app->CellFontColor2() : Color::white());

  // 2. Name and 3. text.
  c.setFillColor(primary);
  const std::string& name = app && app->showNameOption() == 1 ? s.screenname().text() : s.name().text();
  StringDrawing::drawAtPoint(c, name, {102, 10}, W - 150, Font::boldSystemFont(fontSize + 2), fontSize, nullptr,
                             LineBreakMode::TailTruncation, platform::graphics::BaselineAdjustment::AlignBaselines);
  c.setFillColor(secondary);
  // The text starts to the right of the avatar, which ends at 87, and stops at W - 60, since 102 +
  // (W - 162) = W - 60. That is where MentionCell puts the left edge of its reply button.
  StatusTextPainter::drawInRow(c, s.tweetText().text(), Rect(102, 40, W - 162, H - 40), H, Font::systemFont(fontSize));

  // 4. Age width, 5. unread mark.
  const std::string age = getPostedTime(s.sinceTime().text());
  const Font ageFont("HelveticaNeue-Bold", 15);
  double ageSize = 15;
  const double measured = StringDrawing::sizeWithFont(age, ageFont, 12, &ageSize, 56, LineBreakMode::TailTruncation).width;
  // A is the distance from the right edge to the start of the age, and the marks are placed from
  // it as well. A measured width of 27.6 gives 27, or 36 with the unread mark; in TweetCellView,
  // which adds 10, it gives 37 or 46.
  double A = std::floor(measured + ageExtraWidth());
  if (!s.isRead()) {
    c.drawImage(BundleImages::named(light ? "isUnread.png" : "isUnread2.png"), Rect(W - 17, 0, 17, 17));
    A += 9;
  }

  // 6. The avatar's back, 7. the age.
  c.setFillColor(kAgeColour);
  c.drawImage(BundleImages::named(app ? app->pBack() : "pBack2.png"), Rect(15, 15, 72, 72));
  StringDrawing::drawAtPoint(c, age, {W - A, 10}, 56, ageFont, ageSize, nullptr, LineBreakMode::TailTruncation,
                             platform::graphics::BaselineAdjustment::AlignBaselines);

  // 8. Marks, right to left before the age.
  const bool attachment = s.hasAttachments();
  const bool reply = s.isReply();
  const bool place = s.geoEnabled() != 0;
  if (attachment) c.drawImage(BundleImages::named("hasAttachment.png"), Rect(W - (A + 30), 1, 23, 18));
  if (reply) c.drawImage(BundleImages::named("isReply.png"), Rect(W - (A + (attachment ? 55 : 30)), 0, 20, 20));
  if (place) {
    // Each mark moves left by the number of marks already placed. With attachment, reply and place
    // all present the offsets are 30, 55 and 75, and a favourite takes 95; a place mark alone sits
    // at 30.
    const int before = int(attachment) + int(reply);
    const double offset = before == 2 ? 75 : before == 1 ? 55 : 30;
    c.drawImage(BundleImages::named(light ? "isGeo.png" : "isGeo2.png"), Rect(W - (A + offset), 0, 20, 20));
  }
  if (s.isFave() != 0) {
    static constexpr double kOffsets[] = {30, 55, 75, 95};
    // Three flags add up to 0 to 3, which matches the four offsets; another mark before this one
    // would need a fifth entry.
    const int before = int(attachment) + int(reply) + int(place);
    c.drawImage(BundleImages::named("isFave3.png"), Rect(W - (A + kOffsets[before]), 1, 20, 20));
  }

  // 9. Retweet line.
  if (s.isRT()) {
    c.drawImage(BundleImages::named("retweeted2.png"), Rect(102, H - 22, 25, 18));
    StringDrawing::drawInRect(c, "Retweeted by @" + s.retweetedBy().text(), Rect(132, H - 22, W - 84, 24),
                              Font("Helvetica", 15));
  }
}

Image MentionCellView::resizeImage(const Image& image) { return resized(image, 72); }
// Rounding does not scale: a larger image loses what lies beyond 72 to the right and below, so
// pass it through resizeImage() first.
Image MentionCellView::convertImage(const Image& image) { return rounded(image, 72); }
Image MentionCellView::resizeImageRT(const Image& image) { return resized(image, 36); }
Image MentionCellView::convertImageRT(const Image& image) { return rounded(image, 36); }

}  // namespace veltrin
