#pragma once
// One text of the profile editor in a single field: Save or the return key hands it back to the editor,
// the back button ("Cancel") keeps the old value.
#include <memory>
#include <string>

#include "ProfileTableController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace veltrin {

class ShowEditProfileViewController;

// Turns and purges the image cache as the editor does; it holds no popover.
class EditProfileViewController : public ProfileTableController, public platform::ui::TextFieldDelegate {
 public:
  static constexpr const char* kInterfaceFile = "EditProfileViewController";
  static constexpr int kFieldTag = 1;

  // initWithElement:eTitle:ind:; index 0 name, 1 biography, 2 web address, 3 location.
  static std::shared_ptr<EditProfileViewController> create(std::weak_ptr<ShowEditProfileViewController> editor,
                                                           std::string title, int index);
  EditProfileViewController();
  static void registerInterfaceFile();

  std::shared_ptr<platform::ui::TextField> field() const { return field_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidUnload() override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void updateProfileElement();
  bool textFieldShouldReturn(platform::ui::TextField& field) override;

  int numberOfRows(platform::ui::TableView&, int) override { return 1; }
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                          const platform::ui::IndexPath& indexPath) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override { return 50; }

 private:
  std::weak_ptr<ShowEditProfileViewController> delegate_;
  std::string theElementTitle_;
  int theElementIndex_ = 0;
  std::shared_ptr<platform::ui::TextField> field_;
};

}  // namespace veltrin
