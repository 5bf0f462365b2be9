/*
 * Builds or reuses the row that asks for another page and hands back its parts, so the caller can
 * keep the label and start or stop the spinner. Size, colour and spinner are fixed when a cell is
 * first built, while the text and backgrounds are applied on each call.
 */
#include "Classes/variants/LoadMoreCell.h"

#include "Classes/views/BundleImages.h"
#include "platform/graphics/TextOptions.h"
#include "platform/ui/ImageView.h"

namespace veltrin {

using platform::ui::Rect;
using platform::ui::View;

LoadMoreCell::Parts LoadMoreCell::dequeue(platform::ui::TableView& table, double labelHeight,
                                          const platform::graphics::Color& textColor, bool withSpinner,
                                          const std::string& background) {
  auto cell = table.dequeueReusableCell("loadcell");
  // A reused cell ignores labelHeight, textColor and withSpinner, so one table should pass the
  // same values each time.
  if (!cell) {
    cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCell::Style::Default, "loadcell");
    auto label = std::make_shared<platform::ui::Label>(Rect(0, 0, 320, labelHeight));
    label->setTextColor(textColor);
    label->setFont(platform::graphics::Font("Helvetica-Bold", 14));
    label->setBackgroundColor(platform::graphics::Color::clear());
    label->setTag(kLabelTag);
    label->setTextAlignment(platform::graphics::TextAlignment::Center);
    // Flexible side margins keep the 320-wide label centred when the row is wider.
    label->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin);
    label->setHighlightedTextColor(platform::graphics::Color::white());
    cell->contentView()->addSubview(label);
    if (withSpinner) {
      auto spinner = std::make_shared<platform::ui::ActivityIndicator>(Rect(50, 18, 20, 20),
                                                                      platform::ui::ActivityIndicator::Gray);
      spinner->setHidesWhenStopped(true);
      spinner->setTag(kSpinnerTag);
      spinner->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin);
      cell->contentView()->addSubview(spinner);
    }
  }
  // Looking up by tag serves new and reused cells alike.
  Parts parts{cell, cell->contentView()->viewWithTagAs<platform::ui::Label>(kLabelTag),
              cell->contentView()->viewWithTagAs<platform::ui::ActivityIndicator>(kSpinnerTag)};
  parts.label->setText("Load More");
  // Done outside the creation branch so a reused row follows a changed background; an empty name
  // leaves the row's present one.
  if (!background.empty()) {
    cell->setBackgroundView(std::make_shared<platform::ui::ImageView>(BundleImages::named(background)));
    cell->setSelectedBackgroundView(
        std::make_shared<platform::ui::ImageView>(BundleImages::named("cellBackSelected.png")));
  }
  cell->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::Gray);
  return parts;
}

}  // namespace veltrin
