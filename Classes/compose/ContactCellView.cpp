/*
 * Paints a friend row by hand: setNewUser and setHighlighted store state and ask for a redraw, and
 * drawRect later turns that state into the frame image and two lines of text. Colors, the frame
 * image name and the minimum font size are read from the app delegate at each drawing, with fixed
 * fallbacks when there is none. The static image helpers stand apart from the drawing and only
 * pass a side length on to DBHandlerUpdate.
 */
#include "ContactCellView.h"

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/views/BundleImages.h"
#include "ComposeAppServices.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::GraphicsContext;
using platform::graphics::Image;
using platform::graphics::StringDrawing;

namespace {
constexpr double kAvatarSide = 72;
constexpr double kSmallAvatarSide = 26;

int theme() {
  auto* app = ComposeAppServices::getDelegate();
  return app ? app->theTheme() : 0;
}
}  // namespace

ContactCellView::ContactCellView(const ui::Rect& frame) : View(frame) {
  setOpaque(true);
  setContentMode(ContentMode::Redraw);
  // Chosen once at construction, unlike the name color, which drawRect works out again each time.
  setBackgroundColor(theme() == 0 ? Color::fromWhite(0.2) : Color::white());
}

void ContactCellView::setNewUser(std::shared_ptr<UserAccount> user) {
  newUser_ = std::move(user);
  setNeedsDisplay();
}

void ContactCellView::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void ContactCellView::drawRect(const ui::Rect&) {
  auto context = GraphicsContext::currentContext();
  if (!context) return;
  auto* app = ComposeAppServices::getDelegate();
  const double w = bounds().size.width, h = bounds().size.height;
  Image frameImage = BundleImages::named(app ? app->pBack() : "pBack.png");
  if (!frameImage.isNull()) context->drawImage(frameImage, ui::Rect(1, 2, 54, 54));
  // A row without a user still shows its empty frame; the lines below need the user.
  if (!newUser_) return;

  Color nameColor = app ? app->CellFontColor() : Color::white();
  // Highlighting overrides the delegate's color: white in theme 0, black in the others.
  if (highlighted_) nameColor = theme() == 0 ? Color::white() : Color::black();
  context->setFillColor(nameColor);
  const double minimum = app ? static_cast<double>(app->fontSize()) : 18.0;
  // The name starts at 60 and may take w - 150, so a 320-point row gives it 170 points before the
  // tail is cut. The second line gets w - 66, here 254.
  StringDrawing::drawAtPoint(*context, newUser_->name().text(), {60, 5}, w - 150, Font::boldSystemFont(17), minimum,
                             nullptr, platform::graphics::LineBreakMode::TailTruncation,
                             platform::graphics::BaselineAdjustment::AlignBaselines);
  context->setFillColor(Color::gray());
  StringDrawing::drawInRect(*context, "@" + newUser_->username().text(), ui::Rect(60, 25, w - 66, h - 20),
                            Font::systemFont(15));
}

Image ContactCellView::resizeImage(const Image& image) { return DBHandlerUpdate::resizeImage(image, kAvatarSide); }
Image ContactCellView::convertImage(const Image& image) { return DBHandlerUpdate::convertImage(image, kAvatarSide); }
Image ContactCellView::resizeImageRT(const Image& image) {
  return DBHandlerUpdate::resizeImage(image, kSmallAvatarSide);
}
Image ContactCellView::convertImageRT(const Image& image) {
  return DBHandlerUpdate::convertImage(image, kSmallAvatarSide);
}

}  // namespace veltrin
