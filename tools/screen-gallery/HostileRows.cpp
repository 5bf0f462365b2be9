#include "HostileRows.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/store/SMTextView.h"
#include "Classes/store/TweetTextLayout.h"
#include "LookChecks.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/HostileStatuses.h"
#include "support/InkMask.h"
#include "support/controls/ClassName.h"

namespace veltrin::gallery {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Rect;
using veltrin::testing::HostileStatus;
using veltrin::testing::HostileStatuses;
using veltrin::testing::InkMask;

namespace {

// A status of the text alone, for a row's text view.
class TextOnly : public FrameSetterSource {
 public:
  explicit TextOnly(std::shared_ptr<const platform::graphics::Framesetter> framesetter)
      : framesetter_(std::move(framesetter)) {}
  std::shared_ptr<const platform::graphics::Framesetter> getFrameSetter() override { return framesetter_; }

 private:
  std::shared_ptr<const platform::graphics::Framesetter> framesetter_;
};

// The width a status label is given for each text: about a landscape row's line.
constexpr double kLabelLineWidth = 400;

// A row that draws a status's text, and how to give it another text.
struct StatusRow {
  std::string kind;
  std::function<void(const std::string&)> show;
};

bool shows(const ui::View& view) {
  for (const ui::View* v = &view; v; v = v->superview())
    if (v->isHidden() || v->alpha() <= 0) return false;
  return true;
}

SMTextView* textViewIn(ui::View& view) {
  if (auto* text = dynamic_cast<SMTextView*>(&view)) return text;
  for (const auto& sub : view.subviews())
    if (auto* text = textViewIn(*sub)) return text;
  return nullptr;
}

ui::Label* statusLabelIn(ui::View& view) {
  if (auto* label = dynamic_cast<ui::Label*>(&view); label && label->hasIsolateFinder() && !label->text().empty())
    return label;
  for (const auto& sub : view.subviews())
    if (auto* label = statusLabelIn(*sub)) return label;
  return nullptr;
}

// The colour the row's own text is drawn in, so its ink shows against the row as the status's does.
Color textColourOf(const SMTextView& text) {
  if (const auto& frame = text.tFrame())
    for (const auto& line : frame->lines())
      for (const auto& run : line.runs())
        if (run.attributes().foregroundColor) return *run.attributes().foregroundColor;
  return ModelAppServices::current().theTheme() == 1 ? Color::black() : Color::white();
}

std::optional<StatusRow> statusRowOf(ui::TableViewCell& cell, std::vector<std::shared_ptr<TextOnly>>& kept) {
  if (auto* fast = dynamic_cast<FirstLastExampleTableViewCell*>(&cell)) {
    if (fast->lastText().empty()) return std::nullopt;
    return StatusRow{testing::classNameOf(cell), [fast](const std::string& text) {
                       fast->setLastText(text);
                       fast->setNeedsDisplay();
                     }};
  }
  // A label that holds a status's or a message's text (it reads their links, names and tags as the rows do).
  // Its screen sizes it to its text, so each text gets the room a line of a row has, inside the row.
  if (ui::Label* label = statusLabelIn(cell); label && shows(*label) && label->superview()) {
    return StatusRow{testing::classNameOf(cell) + " " + testing::classNameOf(*label), [label](const std::string& text) {
                       const Rect row = label->superview()->bounds();
                       const double width = std::min(kLabelLineWidth, row.width() - 20);
                       const double x = std::min(label->frame().minX(), row.width() - 10 - width);
                       const double y = label->frame().minY();
                       label->setText(text);
                       const double fit = label->sizeThatFits({width, 1e6}).height;
                       label->setFrame(Rect(x, y, width, std::max(0.0, std::min(fit, row.height() - y))));
                     }};
  }
  SMTextView* text = textViewIn(cell);
  if (!text || !shows(*text) || !text->tFrame()) return std::nullopt;
  const Color colour = textColourOf(*text);
  return StatusRow{testing::classNameOf(cell) + " " + testing::classNameOf(*text),
                   [text, colour, &kept](const std::string& string) {
                     auto source = std::make_shared<TextOnly>(
                         TweetTextLayout::framesetter(string, int(text->fontSize()), colour));
                     kept.push_back(source);
                     text->setStatus(source);
                   }};
}

void tablesUnder(ui::View& view, std::vector<ui::TableView*>& tables) {
  if (view.isHidden()) return;
  if (auto* table = dynamic_cast<ui::TableView*>(&view)) tables.push_back(table);
  for (const auto& sub : view.subviews()) tablesUnder(*sub, tables);
}

}  // namespace

HostileRows::Reading HostileRows::read(const std::vector<ui::Window*>& windows, std::set<std::string>& read) {
  Reading reading;
  // Rows draw (and lay their text out) as they come into the window.
  ui::TestDriver::layoutAndDisplayWindows();
  std::vector<ui::TableView*> tables;
  for (ui::Window* window : windows)
    if (window && !window->isHidden()) tablesUnder(*window, tables);
  for (ui::TableView* table : tables) {
    if (!shows(*table)) continue;
    for (const auto& cell : table->visibleCells()) {
      std::vector<std::shared_ptr<TextOnly>> kept;
      std::optional<StatusRow> row = statusRowOf(*cell, kept);
      if (!row) continue;
      const std::string kind = LookChecks::screenClassOf(*table) + " " + row->kind;
      if (read.count(kind)) continue;
      Rect frame = cell->convertRectToView(cell->bounds(), table);
      frame.origin.y -= table->bounds().minY();
      const Rect seen(0, 0, table->bounds().size.width, table->bounds().size.height);
      if (frame.minY() < seen.minY() || frame.maxY() > seen.maxY()) continue;  // part of it scrolled away
      read.insert(kind);
      reading.rowKinds.push_back(kind);
      // The row's text alone: the table drawn with it, less the table drawn with an empty text.
      auto inkOf = [&](const std::string& text) {
        platform::display::ViewRenderer renderer;
        row->show(text);
        const auto with = renderer.renderToImage(*table);
        row->show("");
        const auto without = renderer.renderToImage(*table);
        return InkMask::difference(with, without, Rect(0, 0, with.pixelWidth(), with.pixelHeight()));
      };
      for (const HostileStatus& status : HostileStatuses::all()) {
        const InkMask ink = inkOf(status.hostile), alike = inkOf(status.alike);
        if (auto fault = HostileStatuses::misread(status, ink, alike, frame))
          reading.findings.push_back({kind, status.name, *fault});
      }
    }
    // The rows show their own statuses again.
    table->reloadData();
  }
  ui::TestDriver::layoutAndDisplayWindows();
  return reading;
}

}  // namespace veltrin::gallery
