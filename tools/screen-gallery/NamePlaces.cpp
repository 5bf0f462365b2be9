#include "NamePlaces.h"

#include <cmath>
#include <sstream>

#include "DrawnTexts.h"
#include "LookChecks.h"
#include "platform/display/Screenshot.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/HostileNames.h"
#include "support/InkMask.h"

namespace veltrin::gallery {

namespace ui = platform::ui;
using platform::display::Screenshot;
using platform::graphics::DrawCommand;
using platform::graphics::GraphicsContext;
using platform::graphics::Image;
using platform::graphics::Rect;
using platform::graphics::TextAlignment;
using veltrin::testing::HostileNames;
using veltrin::testing::InkMask;

namespace {

constexpr const char* kStatusBarTime = "9:41";
// Room around a text's box when it is drawn on its own: a line or two more than the box holds, and glyphs
// that reach past it.
constexpr double kMargin = 120;

bool shows(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview())
    if (v->isHidden() || v->alpha() < 0.05) return false;
  return true;
}

std::string across(const Rect& r) {
  std::ostringstream out;
  out << r.minX() << ".." << r.maxX();
  return out.str();
}

std::string upDown(const Rect& r) {
  std::ostringstream out;
  out << r.minY() << ".." << r.maxY();
  return out.str();
}

// A rectangle of `view`'s bounds on the screen.
Rect onScreen(const ui::View& view, const Rect& rect) {
  const ui::Window* window = view.window();
  if (!window) return rect;
  const Rect inWindow = view.convertRectToView(rect, window);
  return inWindow.offsetBy(window->frame().minX(), window->frame().minY());
}

// A text a view draws itself: where the view stands, and where the text's box lands, on the screen.
struct OwnText {
  const ui::View* view;
  std::string text;
  Rect box;
  Rect frame;
};

void ownTexts(const ui::View& view, std::vector<OwnText>& out) {
  if (!shows(view)) return;
  if (const auto drawing = view.lastDrawing()) {
    // The drawing was made in the view's bounds, through the transforms it concatenated.
    std::vector<platform::graphics::AffineTransform> transforms{platform::graphics::AffineTransform()};
    for (const DrawCommand& c : drawing->commands()) {
      if (c.kind == DrawCommand::Kind::SaveState) transforms.push_back(transforms.back());
      if (c.kind == DrawCommand::Kind::RestoreState && transforms.size() > 1) transforms.pop_back();
      if (c.kind == DrawCommand::Kind::ConcatTransform) transforms.back() = c.transform.concat(transforms.back());
      if (c.kind == DrawCommand::Kind::DrawText && HostileNames::foundIn(c.text))
        out.push_back({&view, c.text, onScreen(view, transforms.back().apply(c.rect)), onScreen(view, view.bounds())});
    }
  }
  for (const auto& sub : view.subviews()) ownTexts(*sub, out);
}

// The deepest view shown whose frame on the screen holds `point`: what drew a painter's text there.
const ui::View* viewAt(const ui::View& view, platform::graphics::Point point) {
  if (!shows(view) || !onScreen(view, view.bounds()).contains(point)) return nullptr;
  const auto& subs = view.subviews();
  for (auto sub = subs.rbegin(); sub != subs.rend(); ++sub)
    if (const ui::View* found = viewAt(**sub, point)) return found;
  return &view;
}

bool near(const Rect& a, const Rect& b) {
  return std::abs(a.minX() - b.minX()) < 0.5 && std::abs(a.minY() - b.minY()) < 0.5 &&
         std::abs(a.width() - b.width()) < 0.5 && std::abs(a.height() - b.height()) < 0.5;
}

// The screen with its texts noted; those holding a hostile name left undrawn when `withoutNames`.
struct Screen {
  Image picture;
  std::vector<DrawnTexts::Text> texts;
};
Screen drawn(bool withoutNames) {
  DrawnTexts record([withoutNames](const DrawCommand& c) { return withoutNames && HostileNames::foundIn(c.text); });
  Image picture = Screenshot::capture(kStatusBarTime, true);
  return {std::move(picture), record.texts()};
}

// The ink of `text` drawn whole where it was drawn on the screen, over `background` (the screen without the
// names), nothing clipping it: read as the screen's ink is read.
Rect wholeInk(const DrawnTexts::Text& text, const Image& background) {
  const Rect box = text.toDevice.apply(text.command.rect);
  const double left = std::floor(box.minX() - kMargin), top = std::floor(box.minY() - kMargin);
  const platform::graphics::Size size{std::ceil(box.maxX() + kMargin) - left, std::ceil(box.maxY() + kMargin) - top};
  GraphicsContext under(size), over(size);
  for (GraphicsContext* context : {&under, &over})
    context->drawImage(background, Rect(-left, -top, background.pixelWidth(), background.pixelHeight()));
  over.translateCTM(-left, -top);
  over.concatCTM(text.toDevice);
  over.setFillColor(text.command.color);
  over.record(text.command);
  return InkMask::difference(over.makeImage(), under.makeImage(), Rect(0, 0, size.width, size.height))
      .inkBounds()
      .offsetBy(left, top);
}

// The part of the screen a text's glyphs whole take, a pixel more all round.
Rect around(const Rect& glyphs, const Rect& screen) {
  const double left = std::max(screen.minX(), std::floor(glyphs.minX() - 1));
  const double top = std::max(screen.minY(), std::floor(glyphs.minY() - 1));
  const double right = std::min(screen.maxX(), std::ceil(glyphs.maxX() + 1));
  const double bottom = std::min(screen.maxY(), std::ceil(glyphs.maxY() + 1));
  return Rect(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
}

// What is wrong with a name drawn by `text` into `frame` (on the screen) whose ink there is `ink`.
std::string misplaced(const DrawCommand& text, const Rect& frame, const Rect& ink) {
  if (frame.width() > 0) {  // one drawn at a point has no width to keep to
    if (ink.minX() < frame.minX() - 1 || ink.maxX() > frame.maxX() + 1)
      return "ink at " + across(ink) + " outside its frame at " + across(frame);
    const double k = NamePlaces::kSlack;
    switch (text.alignment) {
      case TextAlignment::Left:
        if (ink.minX() > frame.minX() + k) return "ink at " + across(ink) + " not at the left of its frame at " + across(frame);
        break;
      case TextAlignment::Right:
        if (ink.maxX() < frame.maxX() - k) return "ink at " + across(ink) + " not at the right of its frame at " + across(frame);
        break;
      case TextAlignment::Center:
        if (std::abs(ink.midX() - frame.midX()) > k) return "ink at " + across(ink) + " not centred in its frame at " + across(frame);
        break;
      case TextAlignment::Natural: break;
    }
  }
  const double reach = NamePlaces::kLineReach * text.font.lineHeight();
  if (ink.minY() < frame.minY() - reach) return "ink at " + upDown(ink) + " above its frame at " + upDown(frame);
  if (ink.maxY() > frame.maxY() + reach) return "ink at " + upDown(ink) + " below its frame at " + upDown(frame);
  return {};
}

// How the glyphs show on the screen (`ink`) against the same drawn whole (`whole`): cut at an edge of their
// frame (a fault), hidden in part elsewhere (under a sheet or popover, or scrolled out of a list's bounds:
// nothing to judge them by), or whole.
enum class Shown { Whole, Cut, Hidden };
Shown howShown(const Rect& frame, const Rect& ink, const Rect& whole, std::string& side) {
  constexpr double kEdge = 1, kLost = 1.5;
  const struct {
    const char* name;
    double shown, drawn, edge;
    bool lost;
  } sides[] = {
      {"left", ink.minX(), whole.minX(), frame.minX(), whole.minX() < ink.minX() - kLost},
      {"right", ink.maxX(), whole.maxX(), frame.maxX(), whole.maxX() > ink.maxX() + kLost},
      {"top", ink.minY(), whole.minY(), frame.minY(), whole.minY() < ink.minY() - kLost},
      {"bottom", ink.maxY(), whole.maxY(), frame.maxY(), whole.maxY() > ink.maxY() + kLost},
  };
  Shown shown = Shown::Whole;
  for (const auto& s : sides) {
    if (!s.lost) continue;
    if (std::abs(s.shown - s.edge) > kEdge) return Shown::Hidden;
    if (shown == Shown::Whole) side = s.name;
    shown = Shown::Cut;
  }
  return shown;
}

}  // namespace

NamePlaces::Reading NamePlaces::read(const std::vector<ui::Window*>& windows) {
  ui::TestDriver::layoutAndDisplayWindows();
  Reading reading;
  std::vector<OwnText> own;
  for (ui::Window* window : windows)
    if (window) ownTexts(*window, own);
  const Screen whole = drawn(false);
  const Image withoutNames = drawn(true).picture;
  const Rect screen(0, 0, whole.picture.pixelWidth(), whole.picture.pixelHeight());
  for (std::size_t i = 0; i < whole.texts.size(); ++i) {
    const DrawnTexts::Text& text = whole.texts[i];
    const testing::HostileName* name = HostileNames::foundIn(text.command.text);
    if (!name) continue;
    const Rect glyphs = wholeInk(text, withoutNames);
    // Read against what lies behind it, a text in a clear colour (a shadow not drawn) shows nothing, and one
    // dimmed under an alert too little of itself to judge: it is read where it shows.
    const Rect drawnInk = text.toDevice.apply(platform::graphics::StringDrawing::inkOf(text.command));
    if (glyphs.width() < drawnInk.width() / 2 || glyphs.height() < drawnInk.height() / 2) continue;
    // A label's text keeps to the label's frame; any other text to the box it was given.
    const Rect box = text.toDevice.apply(text.command.rect);
    Rect frame = box;
    const ui::View* view = nullptr;
    for (const OwnText& o : own) {
      if (o.text != text.command.text || !near(o.box, box)) continue;
      view = o.view;
      if (dynamic_cast<const ui::Label*>(view)) frame = o.frame;
    }
    for (auto w = windows.rbegin(); !view && w != windows.rend(); ++w)
      if (*w) view = viewAt(**w, {box.midX(), box.midY()});
    const std::string where = view ? LookChecks::screenClassOf(*view) + " " + LookChecks::pathOf(*view) : "the screen";
    // Its ink: what the names left out change where its glyphs whole would lie (another name's ink is
    // elsewhere; a shadow drawn under it with the same name reads with it).
    const Rect area = around(glyphs, screen);
    if (area.isEmpty()) continue;
    const Rect ink = InkMask::difference(whole.picture, withoutNames, area).inkBounds().offsetBy(area.minX(), area.minY());
    std::string side;
    // Nothing of it shows, or only a part away from its frame's edges: it lies under what is presented over
    // it or out of its list's sight, and is read where it shows.
    if (ink.isEmpty() || howShown(frame, ink, glyphs, side) == Shown::Hidden) continue;
    ++reading.names;
    std::string fault = misplaced(text.command, frame, ink);
    if (fault.empty() && !side.empty()) fault = "glyphs cut at the frame's " + side + " (ink at " + across(ink) + ", " +
                                                upDown(ink) + " of " + across(glyphs) + ", " + upDown(glyphs) + ")";
    if (!fault.empty()) reading.findings.push_back({where, name->what, fault});
  }
  return reading;
}

}  // namespace veltrin::gallery
