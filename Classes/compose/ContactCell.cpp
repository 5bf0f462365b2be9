/*
 * Builds a row from two layers: a ContactCellView that fills the content view and resizes with it,
 * and a 48-point image view added after it so that it lies on top.
 */
#include "ContactCell.h"

#include "Classes/views/BundleImages.h"
#include "ComposeAppServices.h"

namespace veltrin {

namespace ui = platform::ui;

ContactCell::ContactCell(Style, const std::string& reuseIdentifier) : TableViewCell(Style::Default, reuseIdentifier) {
  const ui::Rect bounds = contentView()->bounds();
  cellView_ = std::make_shared<ContactCellView>(ui::Rect(0, 0, bounds.size.width, bounds.size.height));
  cellView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  contentView()->addSubview(cellView_);

  imv_ = std::make_shared<ui::ImageView>(ui::Rect(4, 4, 48, 48));
  imv_->setOpaque(true);
  auto* app = ComposeAppServices::getDelegate();
  imv_->setImage(BundleImages::named(app ? app->pBack() : "pBack.png"));
  contentView()->addSubview(imv_);
}

void ContactCell::setHighlighted(bool highlighted, bool animated) {
  // The base class handles its own highlight, but the name is painted by cellView_, which changes
  // its color only when it gets the flag too.
  TableViewCell::setHighlighted(highlighted, animated);
  cellView_->setHighlighted(highlighted);
}

}  // namespace veltrin
