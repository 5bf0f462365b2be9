/*
 * Turns drawing calls into a list of commands and draws nothing until replay() hands that list to
 * the renderer. The state setters also update the top of state_, so the getters can answer without
 * a replay, while the path and the clip exist only as commands. makeImage() replays the list into
 * a new bitmap and keeps it, so drawing can go on afterwards. The stack of current contexts and
 * the replay observer belong to the thread.
 */
#include "platform/graphics/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/graphics/CairoRenderer.h"
#include "platform/graphics/ImageRaster.h"

namespace platform::graphics {

namespace {
// Shared ownership keeps a context alive while it is on the stack, even if its creator lets go of
// it.
thread_local std::vector<std::shared_ptr<GraphicsContext>> tContextStack;
// Not owned: an observer must stay alive until another, or null, is installed, since replay()
// calls it through this pointer.
thread_local GraphicsContext::ReplayObserver* tReplayObserver = nullptr;
}

GraphicsContext::GraphicsContext(Size size, double scale)
    : size_(size), scale_(std::isfinite(scale) && scale > 0 ? scale : 1.0) {}

void GraphicsContext::add(DrawCommand::Kind kind) {
  DrawCommand c;
  c.kind = kind;
  commands_.push_back(std::move(c));
}


void GraphicsContext::record(DrawCommand command) { commands_.push_back(std::move(command)); }

void GraphicsContext::saveGState() {
  // The copy lets later changes start from the current values, while the entry beneath keeps those
  // to return to.
  state_.push_back(state_.back());
  add(DrawCommand::Kind::SaveState);
}

void GraphicsContext::restoreGState() {
  // The bottom state must stay, because getters and setters use back() without a check. Returning
  // here also keeps the unmatched restore out of the list.
  if (state_.size() < 2) return;
  state_.pop_back();
  add(DrawCommand::Kind::RestoreState);
}

namespace {

DrawCommand command(DrawCommand::Kind kind) {
  DrawCommand c;
  c.kind = kind;
  return c;
}

DrawCommand pointsCommand(DrawCommand::Kind kind, std::vector<Point> points, double radius = 0) {
  DrawCommand c = command(kind);
  c.points = std::move(points);
  c.radius = radius;
  return c;
}

DrawCommand valueCommand(DrawCommand::Kind kind, double value) {
  DrawCommand c = command(kind);
  c.value = value;
  return c;
}

DrawCommand colorCommand(DrawCommand::Kind kind, const Color& color) {
  DrawCommand c = command(kind);
  c.color = color;
  return c;
}

}  // namespace

void GraphicsContext::concatCTM(const AffineTransform& transform) {
  // The new transform applies before the one in force: after a translation by 10, a scale by 2
  // takes x = 3 to 6 and then to 16.
  state_.back().ctm = transform.concat(state_.back().ctm);
  DrawCommand c = command(DrawCommand::Kind::ConcatTransform);
  // The list takes the step alone, not the product, so it can be replayed on a Cairo context that
  // already has a transform.
  c.transform = transform;
  record(std::move(c));
}

void GraphicsContext::setAlpha(double alpha) {
  // A NaN fails the comparison and becomes 0, as a negative value does; 1.7 becomes 1. The limited
  // value is also the one recorded.
  state_.back().alpha = alpha >= 0 ? std::min(alpha, 1.0) : 0.0;
  record(valueCommand(DrawCommand::Kind::SetAlpha, state_.back().alpha));
}

void GraphicsContext::setFillColor(const Color& color) {
  state_.back().fill = color;
  record(colorCommand(DrawCommand::Kind::SetFillColor, color));
}

void GraphicsContext::setStrokeColor(const Color& color) {
  state_.back().stroke = color;
  record(colorCommand(DrawCommand::Kind::SetStrokeColor, color));
}

void GraphicsContext::setLineWidth(double width) {
  state_.back().lineWidth = width;
  record(valueCommand(DrawCommand::Kind::SetLineWidth, width));
}

void GraphicsContext::beginPath() { add(DrawCommand::Kind::BeginPath); }

void GraphicsContext::moveToPoint(double x, double y) { record(pointsCommand(DrawCommand::Kind::MoveTo, {{x, y}})); }

void GraphicsContext::addLineToPoint(double x, double y) { record(pointsCommand(DrawCommand::Kind::LineTo, {{x, y}})); }

void GraphicsContext::addCurveToPoint(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y) {
  record(pointsCommand(DrawCommand::Kind::CurveTo, {{cp1x, cp1y}, {cp2x, cp2y}, {x, y}}));
}

void GraphicsContext::addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise) {
  DrawCommand c = pointsCommand(DrawCommand::Kind::AddArc, {{x, y}}, radius);
  c.startAngle = startAngle;
  c.endAngle = endAngle;
  c.clockwise = clockwise;
  record(std::move(c));
}

void GraphicsContext::addArcToPoint(double x1, double y1, double x2, double y2, double radius) {
  record(pointsCommand(DrawCommand::Kind::AddArcToPoint, {{x1, y1}, {x2, y2}}, radius));
}

void GraphicsContext::addRect(const Rect& rect) {
  DrawCommand c = command(DrawCommand::Kind::AddRect);
  c.rect = rect;
  record(std::move(c));
}

void GraphicsContext::closePath() { add(DrawCommand::Kind::ClosePath); }
void GraphicsContext::fillPath() { add(DrawCommand::Kind::FillPath); }
void GraphicsContext::eoFillPath() { add(DrawCommand::Kind::EOFillPath); }
void GraphicsContext::strokePath() { add(DrawCommand::Kind::StrokePath); }
void GraphicsContext::clip() { add(DrawCommand::Kind::Clip); }
void GraphicsContext::eoClip() { add(DrawCommand::Kind::EOClip); }

namespace {
DrawCommand rectCommand(DrawCommand::Kind kind, const Rect& rect) {
  DrawCommand c;
  c.kind = kind;
  c.rect = rect;
  return c;
}
}  // namespace

void GraphicsContext::clipToRect(const Rect& rect) { record(rectCommand(DrawCommand::Kind::ClipToRect, rect)); }
void GraphicsContext::fillRect(const Rect& rect) { record(rectCommand(DrawCommand::Kind::FillRect, rect)); }
void GraphicsContext::strokeRect(const Rect& rect) { record(rectCommand(DrawCommand::Kind::StrokeRect, rect)); }
void GraphicsContext::clearRect(const Rect& rect) { record(rectCommand(DrawCommand::Kind::ClearRect, rect)); }

void GraphicsContext::drawImage(const Image& image, const Rect& rect) {
  if (image.isNull()) return;
  DrawCommand c = rectCommand(DrawCommand::Kind::DrawImage, rect);
  c.image = image;
  record(std::move(c));
}

void GraphicsContext::drawImage(const Image& image, Point point) {
  drawImage(image, Rect(point, image.size()));
}

void GraphicsContext::drawRawImage(const Image& image, const Rect& rect) {
  if (image.isNull()) return;
  DrawCommand c = rectCommand(DrawCommand::Kind::DrawRawImage, rect);
  c.image = image;
  record(std::move(c));
}

void GraphicsContext::drawTextLayout(const std::shared_ptr<const TextLayout>& layout) {
  if (!layout) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::DrawTextLayout;
  c.layout = layout;
  // Repeats the layout's frame, so a reader of the list finds the bounds in rect as for the
  // rectangle commands.
  c.rect = layout->frameRect();
  record(std::move(c));
}

Image GraphicsContext::makeImage(foundation::Error* error) const {
  // The small subtraction absorbs rounding error: 100 points at scale 1.1 multiply to just over
  // 110, which ceil alone would turn into 111 pixels.
  long long w = static_cast<long long>(std::ceil(size_.width * scale_ - 1e-9));
  long long h = static_cast<long long>(std::ceil(size_.height * scale_ - 1e-9));
  // One side without extent empties both: a width of -5 with a height of 10 asks for 0 by 0
  // pixels.
  if (!(size_.width > 0) || !(size_.height > 0)) w = h = 0;
  // Each count is capped at 1048576 before it is narrowed to int, so a larger one cannot wrap
  // round.
  Image image = Image::create(int(std::min(w, 1LL << 20)), int(std::min(h, 1LL << 20)), error);
  if (image.isNull()) return image;
  cairo_surface_t* surface = image.surface();
  cairo_t* cr = cairo_create(surface);
  // One point then covers scale_ pixels, so the recorded coordinates need no conversion.
  cairo_scale(cr, scale_, scale_);
  replay(cr);
  cairo_destroy(cr);
  // Cairo may hold drawing back; the flush completes it before the pixels are read directly.
  cairo_surface_flush(surface);
  return image;
}

void GraphicsContext::replay(cairo_t* cr) const {
  // A returned list replaces the recorded one even when it is empty; only an empty optional falls
  // through. The replacement is not shown to the observer again.
  if (tReplayObserver)
    if (auto instead = tReplayObserver->replaying(commands_, cr)) return CairoRenderer::render(*instead, cr);
  CairoRenderer::render(commands_, cr);
}

// Returning the old observer allows nesting: keep the result and install it again when done.
GraphicsContext::ReplayObserver* GraphicsContext::observeReplays(ReplayObserver* observer) {
  return std::exchange(tReplayObserver, observer);
}

void GraphicsContext::pushContext(std::shared_ptr<GraphicsContext> context) {
  tContextStack.push_back(std::move(context));
}

void GraphicsContext::popContext() {
  if (!tContextStack.empty()) tContextStack.pop_back();
}

std::shared_ptr<GraphicsContext> GraphicsContext::currentContext() {
  return tContextStack.empty() ? nullptr : tContextStack.back();
}

void GraphicsContext::beginImageContext(Size size) { pushContext(std::make_shared<GraphicsContext>(size)); }

// Leaves the context on the stack, so more can be drawn and another image made before
// endImageContext(). Without a context the result is the null image.
Image GraphicsContext::imageFromCurrentImageContext() {
  auto context = currentContext();
  return context ? context->makeImage() : Image();
}

// Pops whatever is on top, so contexts pushed since beginImageContext() must be popped first.
void GraphicsContext::endImageContext() { popContext(); }

}  // namespace platform::graphics
