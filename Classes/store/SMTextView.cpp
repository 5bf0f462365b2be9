/*
 * Draws the text of a status from its framesetter and finds which piece of it a touch lands on.
 * Each draw flips the context, lays the text out again if needed and draws the kept frame. Touch
 * handling reads that same frame, so touches open nothing until a layout exists. The status is
 * held weakly, and once it is gone a draw does nothing.
 */
#include "Classes/store/SMTextView.h"

#include "Classes/store/ModelAppServices.h"
#include "Classes/store/TweetTextLayout.h"
#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"

namespace veltrin {

using platform::graphics::GraphicsContext;
using platform::graphics::TextLayout;
using platform::ui::Rect;

namespace {

// Text is laid out in a frame this high and drawn through a context flipped to match.
constexpr double kFrameHeight = 1000;

}  // namespace

SMTextView::SMTextView(const Rect& frame) : View(frame) {
  setBackgroundColor(platform::ui::Color::clear());
  layer().setNullActions({"onOrderOut", "sublayers", "contents", "bounds", "opacity", "position"});
  // What a status draws beyond its frame (a pile of accents, a cluster wider than the row) would land on
  // the row's other parts or the next row.
  setClipsToBounds(true);
}

SMTextView::SMTextView(const Rect& frame, std::string string, std::weak_ptr<FrameSetterSource> status,
                       std::string font, float fontSize)
    : SMTextView(frame) {
  setString(std::move(string));
  st_ = std::move(status);
  font_ = std::move(font);
  fontSize_ = fontSize;
}

void SMTextView::setFontWithName(std::string font, float size) {
  font_ = std::move(font);
  fontSize_ = size;
  setNeedsDisplay();
}

void SMTextView::setFont(std::string font) {
  font_ = std::move(font);
  setNeedsDisplay();
}

void SMTextView::setFontSize(float size) {
  fontSize_ = size;
  setNeedsDisplay();
}

void SMTextView::setStatus(std::weak_ptr<FrameSetterSource> status) {
  st_ = std::move(status);
  setNeedsDisplay();
}

// The string, font and size serve here only as conditions for drawing; the text and its look come
// from the status's framesetter.
void SMTextView::drawRect(const Rect&) {
  if (!hasString_ || st_.expired() || font_.empty() || fontSize_ == 0) return;
  recalculateFrameSize();
  drawFrame(tFrame_);
}

void SMTextView::recalculateFrameSize() {
  std::shared_ptr<GraphicsContext> context = GraphicsContext::currentContext();
  if (context) {
    // The flip maps y to 1000 - y and is needed on every draw, even when the old frame is reused.
    // A second call in the same context would cancel it.
    context->translateCTM(0, kFrameHeight);
    context->scaleCTM(1, -1);
    setContext(context);
  }
  std::shared_ptr<FrameSetterSource> status = st_.lock();
  if (!status) return;
  std::shared_ptr<const platform::graphics::Framesetter> framesetter = status->getFrameSetter();
  if (!framesetter) {
    // Without a framesetter the old frame must go too, or drawing and touches would still use the
    // former text.
    tFrame_.reset();
    laidOutFrom_.reset();
    return;
  }
  // The height is fixed, so a change of the view's height alone causes no new layout.
  const Rect path(bounds().origin.x, bounds().origin.y, bounds().size.width, kFrameHeight);
  // Framesetters are compared by address. Holding the last one in laidOutFrom_ keeps it alive, so
  // a new one cannot turn up at the same address and pass for it.
  if (framesetter == laidOutFrom_ && path == laidOutIn_ && tFrame_) return;
  tFrame_ = framesetter->createFrame({0, 0}, path);
  laidOutFrom_ = std::move(framesetter);
  laidOutIn_ = path;
  ++layoutCount_;
}

void SMTextView::drawFrame(const std::shared_ptr<const TextLayout>& frame) {
  std::shared_ptr<GraphicsContext> context = GraphicsContext::currentContext();
  if (context && frame) context->drawTextLayout(frame);
}

void SMTextView::setContext(std::shared_ptr<GraphicsContext> context) {
  if (!context_) context_ = std::move(context);
}

void SMTextView::touchesBegan(const std::vector<platform::ui::Touch>& touches, const platform::ui::Event& event) {
  View::touchesBegan(touches, event);
  if (touches.empty() || !tFrame_) return;
  // Keep the frame alive while the delegate may redraw this view.
  const std::shared_ptr<const TextLayout> frame = tFrame_;
  const platform::ui::Point touch = touches.front().locationInView(this);
  double top = 0;
  for (std::size_t l = 0; l < frame->lines().size(); ++l) {
    const auto& line = frame->lines()[l];
    // A right-to-left paragraph's line stands against the right edge; each run lies where its glyphs do.
    const double lineX = frame->lineOrigins()[l].x;
    // `top` runs down the view line by line. With an image origin y of -3 and a height of 15, the
    // first line covers 3 to 18 and a second line like it 21 to 36.
    top -= line.imageBounds().origin.y;
    double ascent = 0, descent = 0, leading = 0;
    line.typographicBounds(&ascent, &descent, &leading);
    const double height = ascent + descent + leading;
    for (const auto& run : line.runs()) {
      const Rect runRect(lineX + run.x(), top, run.imageBounds().size.width, height);
      if (!runRect.contains(touch)) continue;
      const auto& attributes = run.attributes();
      // The attributes are tried in this order and the first one present decides, so a run
      // carrying both a link and a name opens the link.
      if (const std::string* link = attributes.value(TweetTextLayout::kIsLink)) {
        ModelAppServices::current().showURL(*link, 0);
      } else if (const std::string* name = attributes.value(TweetTextLayout::kIsUsername)) {
        ModelAppServices::current().showURL(*name, 1);
      } else if (const std::string* tag = attributes.value(TweetTextLayout::kIsHashtag)) {
        ModelAppServices::current().showURL(*tag, 2);
      }
    }
    top += height;
  }
}

}  // namespace veltrin
