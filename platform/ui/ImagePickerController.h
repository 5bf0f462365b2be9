#pragma once
// The photo picker: the library, the saved-photos album or the camera. Nothing is browsed here: the
// person's pick (an image or a movie, injected by tests or the display) or cancel goes to the delegate.
// Which sources exist is set by tests (the camera is absent by default, as on a device without one).
// Its own screen, titled after the source, says where the choosing happens and offers to choose again.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ImagePickerControllerDelegate.h"
#include "platform/ui/NavigationController.h"

namespace platform::ui {

class Button;
class Label;

class ImagePickerController : public NavigationController {
 public:
  enum SourceType : int { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
  static constexpr const char* kMediaTypeImage = "public.image";
  static constexpr const char* kMediaTypeMovie = "public.movie";
  static constexpr const char* kChoosingText = "Choose in the file chooser that opened.";

  ImagePickerController();

  static bool isSourceTypeAvailable(int sourceType);
  static void setSourceTypeAvailable(int sourceType, bool available);
  static std::vector<std::string> availableMediaTypesForSourceType(int sourceType);

  int sourceType() const { return sourceType_; }
  // An unavailable source is refused (the platform raises; here the source stays as it was).
  bool setSourceType(int sourceType);
  const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
  void setMediaTypes(std::vector<std::string> types) {
    mediaTypes_ = std::move(types);
    showState();
  }
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
  ImagePickerControllerDelegate* delegate() const { return pickerDelegate_.lock().get(); }
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { pickerDelegate_ = std::move(delegate); }

  // --- The person using the picker
  // Picks an image; with editing allowed the edited image is `edited`, or the image itself when none.
  void pickImage(const Image& image, const std::optional<Image>& edited = std::nullopt);
  void pickMovie(const foundation::URL& fileURL);
  void cancel();

  // The display shows the desktop's own picker (or sheet) when one appears; it answers through the
  // calls above. None is set in tests, which answer themselves.
  using Presenter = std::function<void(const std::shared_ptr<ImagePickerController>&)>;
  static void setPresenter(Presenter presenter);
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  // The desktop's picker is open and has not answered yet.
  bool isChoosing() const { return choosing_; }
  // Opens the desktop's picker again (the button on the picker's screen); nothing while one is open.
  void chooseAgain();

  // The picker's own screen.
  const std::shared_ptr<Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<Button>& chooseButton() const { return chooseButton_; }

 private:
  static std::set<int>& availableSources();
  void answered();
  void showState();

  int sourceType_ = PhotoLibrary;
  std::vector<std::string> mediaTypes_{kMediaTypeImage};
  bool allowsEditing_ = false;
  std::weak_ptr<ImagePickerControllerDelegate> pickerDelegate_;
  bool choosing_ = false;
  bool buttonWired_ = false;
  std::shared_ptr<Label> statusLabel_;
  std::shared_ptr<Button> chooseButton_;
};

}  // namespace platform::ui
