/*
 * Builds a pull-to-refresh header and switches its look between three states. The constructor
 * places the status label, arrow and spinner from a Geometry, measuring upwards from the bottom
 * edge, and enters the Normal state. While the list is dragged, followDrag compares the offset
 * with a threshold and calls setState, which changes text, arrow and spinner together. followDrag
 * never enters or leaves Loading, so that takes a direct setState call.
 */
#include "Classes/timeline/PullHeaderView.h"

#include <numbers>

#include "Classes/timeline/TimelineAppServices.h"
#include "Classes/views/BundleImages.h"
#include "platform/graphics/Font.h"
#include "platform/ui/LayerAnimation.h"

namespace veltrin {

using platform::graphics::Color;
using platform::graphics::Font;
using platform::ui::Rect;

namespace {
// Without a services object the answer is false, so both colours fall back to the non-light set.
bool lightLook() {
  auto* services = TimelineAppServices::getDelegate();
  return services && services->theTheme() == 1;
}
}  // namespace

Color PullHeaderView::lineColor() {
  return lightLook() ? Color::fromRGBA(121 / 255.0, 126 / 255.0, 148 / 255.0)
                     : Color::fromRGBA(220 / 255.0, 220 / 255.0, 220 / 255.0);
}

Color PullHeaderView::lineShadowColor() { return lightLook() ? Color::fromWhite(1, 0.8) : Color::fromWhite(0, 1); }

PullHeaderView::PullHeaderView(const Rect& frame, const Geometry& g) : View(frame) {
  setAutoresizingMask(FlexibleWidth);
  const double H = frame.size.height;
  const double Wf = bounds().size.width;
  // Tops are counted from the bottom edge: with a frame height of 400 and statusFromBottom 65, the
  // label starts at 335.
  statusLabel_ = std::make_shared<platform::ui::Label>(Rect(0, H - g.statusFromBottom, Wf, g.statusHeight));
  styleLine(*statusLabel_, Font::boldSystemFont(g.statusFontSize));
  arrowImage_ = std::make_shared<platform::ui::Layer>();
  arrowImage_->setFrame(Rect(g.arrowX, H - g.arrowFromBottom, g.arrowWidth, g.arrowHeight));
  arrowImage_->setContentsGravity("resizeAspect");
  arrowImage_->setContents(BundleImages::named(g.arrowImage));
  activityView_ = std::make_shared<platform::ui::ActivityIndicator>(
      Rect(g.spinnerX, H - g.spinnerFromBottom, g.spinnerSide, g.spinnerSide), g.spinnerStyle);
  activityView_->setHidesWhenStopped(true);
  // All three parts must exist before this call, since setState writes to each of them.
  setState(PullHeaderNormal);
  addSubview(statusLabel_);
  layer().addSublayer(arrowImage_);
  addSubview(activityView_);
}

void PullHeaderView::styleLine(platform::ui::Label& line, const Font& font) {
  line.setAutoresizingMask(FlexibleWidth);
  line.setFont(font);
  line.setTextColor(lineColor());
  line.setShadowColor(lineShadowColor());
  line.setShadowOffset({0, 1});
  line.setBackgroundColor(Color::clear());
  line.setTextAlignment(platform::graphics::TextAlignment::Center);
}

void PullHeaderView::applyThemeColors() {
  statusLabel_->setTextColor(lineColor());
  statusLabel_->setShadowColor(lineShadowColor());
}

void PullHeaderView::turnArrow(bool down, bool animated) {
  arrowImage_->setTransform(down ? platform::graphics::AffineTransform::makeRotation(std::numbers::pi)
                                 : platform::graphics::AffineTransform::identity());
  if (animated) {
    platform::ui::LayerAnimation turn;
    turn.keyPath = "transform";
    turn.duration = 0.2;
    arrowImage_->addAnimation(std::move(turn), "transform");
  }
}

// Offsets are negative while the list is pulled down. With a threshold of -65, an offset of -70
// turns Normal into Pulling and -30 turns it back; at exactly -65 nothing changes.
void PullHeaderView::followDrag(double offsetY, double threshold) {
  if (_state == PullHeaderPulling && offsetY > threshold && offsetY < 0)
    setState(PullHeaderNormal);
  else if (_state == PullHeaderNormal && offsetY < threshold)
    setState(PullHeaderPulling);
}

void PullHeaderView::setState(int state) {
  switch (state) {
    case PullHeaderPulling:
      statusLabel_->setText("Release to refresh...");
      turnArrow(true, true);
      break;
    case PullHeaderNormal:
      if (_state == PullHeaderPulling) turnArrow(false, true);
      statusLabel_->setText("Pull down to refresh...");
      activityView_->stopAnimating();
      arrowImage_->setHidden(false);
      // Coming from Loading, the arrow may still be turned the way Pulling left it, so it is set
      // back at once, without animation.
      if (_state != PullHeaderPulling) turnArrow(false, false);
      break;
    case PullHeaderLoading:
      statusLabel_->setText("Loading...");
      activityView_->startAnimating();
      arrowImage_->setHidden(true);
      break;
    default:
      break;
  }
  // Stored last because the Normal case still needs the previous state to choose between an
  // animated and an instant turn.
  _state = state;
}

}  // namespace veltrin
