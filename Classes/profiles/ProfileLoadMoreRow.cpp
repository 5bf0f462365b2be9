/*
 * Builds or reuses the last row of a paged list and hands back its cell, label and spinner
 * together. Subviews are created just for a new cell, while text and backgrounds are set on each
 * call.
 */
#include "ProfileLoadMoreRow.h"

#include "Classes/views/BundleImages.h"
#include "ProfileAppServices.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"

namespace veltrin {

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::Font;

ProfileLoadMoreRow ProfileLoadMoreRow::make(TableView& table, double height, double spinnerY) {
  ProfileLoadMoreRow row;
  // A reused cell already has its subviews, so height and spinnerY count only when a new cell is
  // made.
  row.cell = table.dequeueReusableCell("loadcell");
  if (!row.cell) {
    row.cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "loadcell");
    auto label = std::make_shared<Label>(Rect(0, 0, 320, height));
    label->setTag(kLabelTag);
    label->setFont(Font("Helvetica-Bold", 14));
    label->setTextColor(Color::fromWhite(1.0 / 3.0));
    label->setHighlightedTextColor(Color::white());
    label->setBackgroundColor({});
    label->setTextAlignment(TextAlignment::Center);
    label->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin);
    row.cell->contentView()->addSubview(label);
    auto spinner = std::make_shared<ActivityIndicator>(Rect(50, spinnerY, 20, 20), ActivityIndicator::Gray);
    spinner->setTag(kSpinnerTag);
    spinner->setHidesWhenStopped(true);
    spinner->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin);
    row.cell->contentView()->addSubview(spinner);
  }
  // Looking both views up by tag serves new and reused cells alike; the locals above exist just
  // for new ones.
  row.label = row.cell->contentView()->viewWithTagAs<Label>(kLabelTag);
  row.spinner = row.cell->contentView()->viewWithTagAs<ActivityIndicator>(kSpinnerTag);
  // A reused cell may still show another text, so the caption is set again.
  if (row.label) row.label->setText("Load More");
  ProfileAppServices* app = ProfileAppServices::getDelegate();
  // The background is looked up on each call, so a reused cell follows a changed theme.
  row.cell->setBackgroundView(std::make_shared<ImageView>(BundleImages::named(app ? app->CellBackGround() : "")));
  row.cell->setSelectedBackgroundView(std::make_shared<ImageView>(BundleImages::named("cellBackSelected.png")));
  return row;
}

}  // namespace veltrin
