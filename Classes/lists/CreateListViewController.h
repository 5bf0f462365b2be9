#pragma once
#include "Classes/lists/ListFormScreen.h"

namespace veltrin {

// The new-list form, pushed from the lists overview and the own profile.
class CreateListViewController : public ListFormScreen {
 protected:
  std::string screenTitle() const override { return "New List"; }
  std::string buttonTitle() const override { return "Create List"; }
  platform::graphics::Color buttonColor() const override {
    return platform::graphics::Color::fromRGBA(0.317647, 0.4, 0.568627, 1);
  }
  void submit(const Form& form) override;
  void saved(const platform::foundation::Value& list) override;
};

}  // namespace veltrin
