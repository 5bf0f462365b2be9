#pragma once
// The list editor, pushed from a list's details. The shared list changes only once the service has
// saved it, and then takes the reply's name, slug, full name, description and mode.
#include <memory>

#include "Classes/lists/ListFormScreen.h"

namespace veltrin {

class ListDetailsViewController;

class EditCreateListViewController : public ListFormScreen {
 public:
  static std::shared_ptr<EditCreateListViewController> initDetailsWithList(
      std::shared_ptr<ListItem> list, std::weak_ptr<ListDetailsViewController> delegate);

  const std::shared_ptr<ListItem>& theList() const { return theList_; }
  std::weak_ptr<ListDetailsViewController> delegate;

 protected:
  std::string screenTitle() const override { return "Edit List"; }
  std::string buttonTitle() const override { return "Save List"; }
  void fill() override;
  void submit(const Form& form) override;
  void saved(const platform::foundation::Value& list) override;

 private:
  std::shared_ptr<ListItem> theList_;
  bool filled_ = false;
};

}  // namespace veltrin
