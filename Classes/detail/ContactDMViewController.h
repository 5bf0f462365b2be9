#pragma once
// The new-message picker: the friends picker of the composer with a Cancel button instead of "Random
// #FF", the search bar tinted only in the dark look, and a pick that hands the friend's screen name to
// the direct-message list (closing a search first). Both pickers share the stored friends and cursor.
#include <memory>
#include <string>

#include "Classes/compose/AllContacts.h"

namespace veltrin {

// The direct-message list: opens the composer for a message to the picked friend.
class ContactDMViewControllerDelegate {
 public:
  virtual ~ContactDMViewControllerDelegate() = default;
  virtual void doDM(const std::string& screenName) = 0;
};

class ContactDMViewController : public AllContacts {
 public:
  static constexpr const char* kInterfaceFile = "ContactDMViewController";

  static std::shared_ptr<ContactDMViewController> initWithDelegate(
      std::weak_ptr<ContactDMViewControllerDelegate> delegate);
  ContactDMViewController();

  // Closes the picker as a modal screen.
  void dismissView() override;
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;

  const std::weak_ptr<ContactDMViewControllerDelegate>& dmDelegate() const { return dmDelegate_; }
  void setDMDelegate(std::weak_ptr<ContactDMViewControllerDelegate> delegate) { dmDelegate_ = std::move(delegate); }

 protected:
  void setUpBarButtons() override;
  void tintSearchBar() override;
  bool tintsNavigationBar() const override;

 private:
  std::weak_ptr<ContactDMViewControllerDelegate> dmDelegate_;
};

}  // namespace veltrin
