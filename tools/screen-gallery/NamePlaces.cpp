#include "NamePlaces.h"

#include <cmath>
#include <optional>
#include <set>
#include <sstream>

#include "LookChecks.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/HostileNames.h"
#include "support/InkMask.h"

namespace veltrin::gallery {

namespace ui = platform::ui;
using platform::graphics::AffineTransform;
using platform::graphics::DrawCommand;
using platform::graphics::GraphicsContext;
using platform::graphics::Rect;
using platform::graphics::TextAlignment;
using veltrin::testing::HostileNames;
using veltrin::testing::InkMask;

namespace {

// Room around a view's drawing, so ink that leaves it is seen.
constexpr double kMargin = 400;

bool shows(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview())
    if (v->isHidden() || v->alpha() < 0.05) return false;
  return true;
}

std::string described(const Rect& r) {
  std::ostringstream out;
  out << r.minX() << ".." << r.maxX();
  return out.str();
}

// The view's drawing, less the command at `leftOut` (none: all of it), with kMargin around it.
platform::graphics::Image replayed(const std::vector<DrawCommand>& commands, platform::graphics::Size size,
                                   std::size_t leftOut) {
  GraphicsContext context({size.width + 2 * kMargin, size.height + 2 * kMargin});
  context.translateCTM(kMargin, kMargin);
  for (std::size_t i = 0; i < commands.size(); ++i)
    if (i != leftOut) context.record(commands[i]);
  return context.makeImage();
}

// What is wrong with a name drawn by `text` into `frame` (the view's space) whose ink is `ink`.
std::string misplaced(const DrawCommand& text, const Rect& frame, const Rect& ink) {
  if (frame.width() <= 0) return {};  // drawn at a point, with no width to keep to
  if (ink.minX() < frame.minX() - 1 || ink.maxX() > frame.maxX() + 1)
    return "ink at " + described(ink) + " outside its frame at " + described(frame);
  const double k = NamePlaces::kSlack;
  switch (text.alignment) {
    case TextAlignment::Left:
      if (ink.minX() > frame.minX() + k) return "ink at " + described(ink) + " not at the left of its frame at " + described(frame);
      break;
    case TextAlignment::Right:
      if (ink.maxX() < frame.maxX() - k) return "ink at " + described(ink) + " not at the right of its frame at " + described(frame);
      break;
    case TextAlignment::Center:
      if (std::abs(ink.midX() - frame.midX()) > k) return "ink at " + described(ink) + " not centred in its frame at " + described(frame);
      break;
    case TextAlignment::Natural: break;
  }
  return {};
}

void readView(ui::View& view, NamePlaces::Reading& reading) {
  if (!shows(view)) return;
  if (const auto drawing = view.lastDrawing()) {
    const auto& commands = drawing->commands();
    std::vector<AffineTransform> transforms{AffineTransform()};
    std::optional<platform::graphics::Image> whole;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const DrawCommand& c = commands[i];
      if (c.kind == DrawCommand::Kind::SaveState) transforms.push_back(transforms.back());
      if (c.kind == DrawCommand::Kind::RestoreState && transforms.size() > 1) transforms.pop_back();
      if (c.kind == DrawCommand::Kind::ConcatTransform) transforms.back() = c.transform.concat(transforms.back());
      if (c.kind != DrawCommand::Kind::DrawText) continue;
      const testing::HostileName* name = HostileNames::foundIn(c.text);
      if (!name) continue;
      ++reading.names;
      if (!whole) whole = replayed(commands, drawing->size(), commands.size());
      const InkMask ink = InkMask::difference(*whole, replayed(commands, drawing->size(), i),
                                              Rect(0, 0, whole->pixelWidth(), whole->pixelHeight()));
      const std::string where = LookChecks::screenClassOf(view) + " " + LookChecks::pathOf(view);
      if (ink.inked() == 0) {
        reading.findings.push_back({where, name->what, "nothing drawn"});
        continue;
      }
      const Rect drawn = ink.inkBounds().offsetBy(-kMargin, -kMargin);
      if (const std::string fault = misplaced(c, transforms.back().apply(c.rect), drawn); !fault.empty())
        reading.findings.push_back({where, name->what, fault});
    }
  }
  for (const auto& sub : view.subviews()) readView(*sub, reading);
}

}  // namespace

NamePlaces::Reading NamePlaces::read(const std::vector<ui::Window*>& windows) {
  ui::TestDriver::layoutAndDisplayWindows();
  Reading reading;
  for (ui::Window* window : windows)
    if (window) readView(*window, reading);
  return reading;
}

}  // namespace veltrin::gallery
