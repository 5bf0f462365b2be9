#pragma once
// The profile editor: the avatar and the four texts of the signed-in account in a table, each text changed
// in a one-field editor pushed on top, the avatar picked from the library or the camera. Save checks the
// lengths, sends the texts, rewrites the account's stored row and then uploads the new avatar.
#include <memory>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "Classes/store/UserAccount.h"
#include "ProfileNotice.h"
#include "ProfileTableController.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ImagePickerControllerDelegate.h"
#include "platform/ui/Popover.h"

namespace veltrin {

class ShowEditProfileViewController : public ProfileTableController,
                                      public platform::ui::ImagePickerControllerDelegate,
                                      public platform::ui::ActionSheetDelegate {
 public:
  static constexpr const char* kInterfaceFile = "ShowEditProfileViewController";
  // Limits in UTF-16 units, and the largest avatar in KB.
  static constexpr std::size_t kMaxName = 20;
  static constexpr std::size_t kMaxBio = 160;
  static constexpr std::size_t kMaxLocation = 30;
  static constexpr std::size_t kMaxUrl = 100;
  static constexpr std::size_t kMaxAvatarKB = 700;
  static constexpr double kJPEGQuality = 0.8;
  static constexpr double kNoticeSeconds = 2.0;

  // initWithUserAccount:
  static std::shared_ptr<ShowEditProfileViewController> create(std::shared_ptr<UserAccount> account);
  ShowEditProfileViewController();
  ~ShowEditProfileViewController() override;
  static void registerInterfaceFile();

  const std::string& tempName() const { return tempName_; }
  void setTempName(std::string text) { tempName_ = std::move(text); }
  const std::string& tempBio() const { return tempBio_; }
  void setTempBio(std::string text) { tempBio_ = std::move(text); }
  const std::string& tempUrl() const { return tempUrl_; }
  void setTempUrl(std::string text) { tempUrl_ = std::move(text); }
  const std::string& tempLocation() const { return tempLocation_; }
  void setTempLocation(std::string text) { tempLocation_ = std::move(text); }
  const platform::graphics::Image& tempImage() const { return tempImage_; }
  void setTempImage(platform::graphics::Image image) { tempImage_ = std::move(image); }
  bool isBusy() const { return twitterClient_ != nullptr; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  // The status bar's style by the theme: default in the light one, black opaque otherwise.
  void viewDidAppear(bool animated) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;

  void updateProfile();
  void profileUpdated(TwitterClient& client, TwitterClient::Result obj);
  // Sends the chosen avatar's JPEG bytes, or refuses them at 700 KB and above.
  void uploadAvatar(const platform::foundation::Data& jpeg);
  void imageUploaded(TwitterClient& client, TwitterClient::Result obj);
  void dismissView();
  void showAlert(const std::string& text);
  void dismissAlert();

  void promptForImageOptions();
  void showPhotoLibrary() { showImagePicker(false); }
  void showCamera();
  void showImagePicker(bool camera);
  void imagePickerControllerDidFinishPickingMediaWithInfo(platform::ui::ImagePickerController& picker,
                                                          const platform::ui::PickedMedia& media) override;
  void imagePickerControllerDidCancel(platform::ui::ImagePickerController& picker) override;
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;

  int numberOfSections(platform::ui::TableView&) override { return 2; }
  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                          const platform::ui::IndexPath& indexPath) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath& indexPath) override {
    return indexPath.section == 0 ? 80 : 44;
  }
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;

 private:
  void showOKAlert(const std::string& title, const std::string& message);

  std::shared_ptr<UserAccount> theUser_;
  std::string tempName_, tempBio_, tempUrl_, tempLocation_;
  platform::graphics::Image tempImage_;
  std::shared_ptr<TwitterClient> twitterClient_;
  std::shared_ptr<platform::ui::Popover> popoverController_;
  ProfileNotice notice_;
};

}  // namespace veltrin
