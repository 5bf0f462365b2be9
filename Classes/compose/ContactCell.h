#pragma once
// One row of the friends pickers: the drawn name lines under an avatar image view.
#include <memory>
#include <string>

#include "ContactCellView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

class ContactCell : public platform::ui::TableViewCell {
 public:
  // The default style whatever style is asked.
  ContactCell(Style style, const std::string& reuseIdentifier);

  void setContact(std::shared_ptr<UserAccount> contact) { cellView_->setNewUser(std::move(contact)); }
  void reDrawCell() { cellView_->setNeedsDisplay(); }
  void setHighlighted(bool highlighted, bool animated) override;

  const std::shared_ptr<ContactCellView>& cellView() const { return cellView_; }
  void setCellView(std::shared_ptr<ContactCellView> view) { cellView_ = std::move(view); }
  const std::shared_ptr<platform::ui::ImageView>& imv() const { return imv_; }
  void setImv(std::shared_ptr<platform::ui::ImageView> view) { imv_ = std::move(view); }

 private:
  std::shared_ptr<ContactCellView> cellView_;
  std::shared_ptr<platform::ui::ImageView> imv_;
};

}  // namespace veltrin
