/*
 * Edits working copies of an account's four texts and its avatar, and sends them only on Save. The
 * factory fills the copies, the table shows them and reloads on each appearance, and the pushed
 * editor or the image picker changes them. Save runs in two stages: the texts go first, and only
 * an accepted answer rewrites the stored row and starts the avatar upload, if a picture was
 * picked. Both stages share twitterClient_, which also marks the screen as busy, so each callback
 * clears it before anything else can be sent.
 */
#include "ShowEditProfileViewController.h"

#include <algorithm>

#include "AsyncImageMod.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "EditProfileViewController.h"
#include "ProfileAppServices.h"
#include "ProfileTableInterface.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using namespace platform::ui;
using platform::foundation::Data;
using platform::foundation::Timer;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::Image;
namespace text = platform::foundation::text;

namespace {

// Covers only what the labels of both cell kinds share. The caller still has to set a tag, since
// cellForRow finds the labels of a reused cell by tag.
std::shared_ptr<Label> rowLabel(Rect frame, double size) {
  auto label = std::make_shared<Label>(frame);
  label->setFont(Font("HelveticaNeue-Bold", size));
  label->setBackgroundColor({});
  return label;
}

}  // namespace

void ShowEditProfileViewController::registerInterfaceFile() {
  // The function-local static is built on the first call alone, so every later screen can call
  // this again without registering twice.
  static const InterfaceFile::Registration registration(kInterfaceFile, [](Responder* owner) {
    return buildProfileTableInterface<ShowEditProfileViewController>(owner, TableView::Style::Grouped);
  });
}

ShowEditProfileViewController::ShowEditProfileViewController() : ProfileTableController(kInterfaceFile) {
  registerInterfaceFile();
}

// With a null account the four texts stay empty, and Save then stops at the empty name check.
std::shared_ptr<ShowEditProfileViewController> ShowEditProfileViewController::create(std::shared_ptr<UserAccount> account) {
  auto screen = std::make_shared<ShowEditProfileViewController>();
  if (account) {
    // A null biography, web address or location reads as the empty text.
    screen->tempName_ = account->name().text();
    screen->tempBio_ = account->bio().text();
    screen->tempUrl_ = account->website().text();
    screen->tempLocation_ = account->location().text();
  }
  // Moved last, because the reads above still need the pointer.
  screen->theUser_ = std::move(account);
  return screen;
}

// A request or a popover can still be open when the screen goes. The request is cancelled, and the
// popover closes without animation, as its owner is already being destroyed.
ShowEditProfileViewController::~ShowEditProfileViewController() {
  if (twitterClient_) twitterClient_->cancel();
  if (popoverController_) popoverController_->dismissPopoverAnimated(false);
}

void ShowEditProfileViewController::viewDidLoad() {
  setTitle("Update Profile");
  navigationItem()->setBackBarButtonItem(BarButtonItem::withTitle("Cancel", BarButtonItem::Style::Plain));
  auto save = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Save);
  save->setStyle(BarButtonItem::Style::Bordered);
  // The screen reaches this button through its navigation item, so a strong capture would form a
  // cycle and the screen would never be freed.
  std::weak_ptr<ShowEditProfileViewController> weak = sharedAs<ShowEditProfileViewController>();
  save->setAction(std::weak_ptr<void>(sharedAs<ShowEditProfileViewController>()), [weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->updateProfile();
  });
  navigationItem()->setRightBarButtonItem(save);
  // Loading the view starts with no picked picture, so a setTempImage made earlier does not
  // survive it.
  tempImage_ = Image();
}

void ShowEditProfileViewController::viewWillAppear(bool) {
  // Coming back from the one-field editor leads here, and the reload is what makes the changed
  // text visible in its row.
  if (tableView) tableView->reloadData();
}

void ShowEditProfileViewController::viewDidAppear(bool) {
  ProfileAppServices* services = ProfileAppServices::getDelegate();
  // Missing services count as not light, which gives the black style.
  const bool light = services && services->theTheme() == 1;
  constexpr int kDefaultStyle = 0, kBlackOpaqueStyle = 2;
  Application::shared().setStatusBarStyle(light ? kDefaultStyle : kBlackOpaqueStyle);
}

void ShowEditProfileViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  if (popoverController_ && popoverController_->isPopoverVisible()) popoverController_->dismissPopoverAnimated(true);
  // Recorded on the class and not on notice_, so it does not depend on whether this screen is
  // showing a notice.
  ProfileNotice::recordOrientation(orientation);
}

void ShowEditProfileViewController::showOKAlert(const std::string& title, const std::string& message) {
  // The alert has no delegate: pressing OK reports nothing back, and the calling code goes on
  // without waiting for it.
  std::make_shared<AlertView>(title, message, std::weak_ptr<AlertViewDelegate>(), "OK", std::vector<std::string>{})->show();
}

// Does nothing while a request is pending, so a second tap on Save cannot send the texts twice.
// The checks run before the client is created, and a refused input therefore leaves the screen
// free for another try.
void ShowEditProfileViewController::updateProfile() {
  if (twitterClient_) return;
  if (tempName_.empty()) {
    showOKAlert("Name Empty", "Name field can not be empty.");
    return;
  }
  // The limits are inclusive: a name of 20 units passes and one of 21 is refused. A character
  // outside the basic plane takes two units, so ten such emoji already fill the name. The alert
  // below spells the limits out as literals and has to change along with the constants.
  if (text::utf16Length(tempName_) > kMaxName || text::utf16Length(tempBio_) > kMaxBio ||
      text::utf16Length(tempLocation_) > kMaxLocation || text::utf16Length(tempUrl_) > kMaxUrl) {
    showOKAlert("Input Error", "Max lengths allowed for inputs:\nName: 20\nBio: 160\nURL: 100\nLocation: 30");
    return;
  }
  // From here until profileUpdated resets the pointer, isBusy is true and both sending methods
  // return at once.
  twitterClient_ = TwitterClient::create(sharedAs<ShowEditProfileViewController>(),
                                         &ShowEditProfileViewController::profileUpdated);
  twitterClient_->updateUserProfile(tempName_, tempBio_, tempUrl_, tempLocation_);
  if (profileShell()) profileShell()->showNotification("Updating...", *view());
}

void ShowEditProfileViewController::profileUpdated(TwitterClient& client, TwitterClient::Result obj) {
  // This has to precede the upload below, as uploadAvatar returns silently while twitterClient_ is
  // set. The client parameter is still read afterwards, so the caller must keep that object alive
  // through the callback.
  twitterClient_.reset();
  if (profileShell() && isViewLoaded()) profileShell()->hideNotification(*view());
  if (client.hasError()) {
    showAlert(client.errorDetail());
    return;
  }
  // An answer that is no dictionary ends the save quietly: nothing is stored, no picture is sent
  // and the screen stays open.
  if (!obj || !obj->isDictionary()) return;
  // The local row follows the service's acceptance, so a failed request leaves the stored texts as
  // they were.
  if (profileShell()) profileShell()->dbHandler().doProfileUpdates(tempName_, tempBio_, tempUrl_, tempLocation_);
  // Without a new picture the work is finished. Otherwise the screen stays until imageUploaded
  // closes it.
  if (tempImage_.isNull()) {
    dismissView();
    return;
  }
  uploadAvatar(tempImage_.encodeJPEG(kJPEGQuality));
}

void ShowEditProfileViewController::uploadAvatar(const Data& jpeg) {
  if (twitterClient_) return;
  // The integer division rounds down: 716,799 bytes give 699 and pass, while 716,800 give 700 and
  // are refused. When this is reached from a save, the texts have already been accepted and
  // stored, so a refusal concerns the picture alone and leaves the screen open for another choice.
  if (jpeg.size() / 1024 >= kMaxAvatarKB) {
    showOKAlert("Image too large", "Image chosen is too large. (Max = 700 KB)");
    return;
  }
  twitterClient_ = TwitterClient::create(sharedAs<ShowEditProfileViewController>(),
                                         &ShowEditProfileViewController::imageUploaded);
  twitterClient_->uploadUsingOAuth(jpeg);
  if (profileShell() && isViewLoaded()) profileShell()->showNotification("Image Uploading...", *view());
}

// Follows the same order as profileUpdated: free the client, hide the notice, then look at the
// outcome. After an error the screen stays open with the picked picture still in tempImage_, so
// Save can be pressed again, which sends the texts once more before the picture.
void ShowEditProfileViewController::imageUploaded(TwitterClient& client, TwitterClient::Result obj) {
  twitterClient_.reset();
  if (profileShell() && isViewLoaded()) profileShell()->hideNotification(*view());
  if (client.hasError()) {
    showAlert(client.errorDetail());
    return;
  }
  if (obj && obj->isDictionary()) dismissView();
}

// The common end of a save, with or without an upload. Outside a navigation controller only the
// alert appears.
void ShowEditProfileViewController::dismissView() {
  showOKAlert("Profile Update",
              "Updates may take some time before appearing on the service's web site and Veltrin. Refresh Accounts "
              "view for updates.");
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void ShowEditProfileViewController::showAlert(const std::string& message) { notice_.show(*this, message, kNoticeSeconds); }

void ShowEditProfileViewController::dismissAlert() { notice_.hide(*this); }

void ShowEditProfileViewController::promptForImageOptions() {
  // With no camera there is a single source left, so the sheet would offer no choice and is
  // skipped.
  if (!ImagePickerController::isSourceTypeAvailable(ImagePickerController::Camera)) {
    showPhotoLibrary();
    return;
  }
  auto sheet = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(sharedAs<ShowEditProfileViewController>()),
                                             "Cancel", "", std::vector<std::string>{"Take Photo", "Photo Library"});
  auto* navigation = navigationController();
  sheet->showInView(navigation ? navigation->view().get() : view().get());
}

// The positions follow the order of the titles given to the sheet: with a first other index of 1,
// button 1 opens the camera and 2 the library. Reordering the titles means reordering this too.
void ShowEditProfileViewController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  int first = sheet.firstOtherButtonIndex();
  if (buttonIndex == first) showCamera();
  else if (buttonIndex == first + 1) showPhotoLibrary();
}

void ShowEditProfileViewController::showCamera() {
  // Checked again because this method is public and can be called without going through
  // promptForImageOptions.
  if (ImagePickerController::isSourceTypeAvailable(ImagePickerController::Camera)) showImagePicker(true);
}

void ShowEditProfileViewController::showImagePicker(bool camera) {
  auto picker = std::make_shared<ImagePickerController>();
  picker->setDelegate(std::weak_ptr<ImagePickerControllerDelegate>(sharedAs<ShowEditProfileViewController>()));
  picker->setAllowsEditing(true);
  int source = camera ? ImagePickerController::Camera : ImagePickerController::PhotoLibrary;
  picker->setSourceType(source);
  // Asked for the same source that was just set, so the picker is offered only types which that
  // source can deliver.
  picker->setMediaTypes(ImagePickerController::availableMediaTypesForSourceType(source));
  // Held in a member so that the picker callbacks, a rotation and the destructor can close it
  // later.
  popoverController_ = std::make_shared<Popover>(picker);
  popoverController_->presentPopoverFromRect(Rect(0, 0, 150, 180), view().get(), 15, true);
}

void ShowEditProfileViewController::imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&,
                                                                                      const PickedMedia& media) {
  // Only an edited still image is taken. Any other media, or a pick without an edited version,
  // leaves the earlier choice in place, and the popover closes in either case.
  if (media.mediaType == "public.image" && media.editedImage) {
    tempImage_ = *media.editedImage;
    if (tableView) tableView->reloadData();
  }
  if (popoverController_) popoverController_->dismissPopoverAnimated(true);
}

void ShowEditProfileViewController::imagePickerControllerDidCancel(ImagePickerController&) {
  if (popoverController_) popoverController_->dismissPopoverAnimated(true);
}

int ShowEditProfileViewController::numberOfRows(TableView&, int section) {
  if (section == 0) return 1;
  // The four must match the caption, value and title arrays below, which are indexed by row.
  return section == 1 ? 4 : 0;
}

std::shared_ptr<TableViewCell> ShowEditProfileViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
  // The two sections use different reuse identifiers because their cells hold different subviews.
  // Subviews are built only for a new cell and found again by tag, while the content is filled in
  // on every call.
  if (indexPath.section == 0) {
    auto cell = table.dequeueReusableCell("cellID");
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "cellID");
      auto label = rowLabel(Rect(90, 0, 200, 80), 15);
      label->setTag(1);
      label->setText("Update Profile Image");
      label->setAutoresizingMask(View::FlexibleWidth);
      cell->contentView()->addSubview(label);
      auto avatar = std::make_shared<AsyncImageView>(Rect(4, 4, 72, 72));
      avatar->setTag(2);
      auto picture = std::make_shared<ImageView>(Rect(0, 0, 72, 72));
      picture->setTag(AsyncImageView::kImageViewTag);
      avatar->addSubview(picture);
      cell->contentView()->addSubview(avatar);
    }
    auto avatar = cell->contentView()->viewWithTagAs<AsyncImageView>(2);
    auto picture = avatar ? avatar->viewWithTagAs<ImageView>(AsyncImageView::kImageViewTag) : nullptr;
    Image shown;
    std::string url = theUser_ ? theUser_->profileImageURL().text() : std::string();
    // The sources are tried from the most specific on: the picture just picked, the account's own
    // image, then the image store by address. The picked one must come first, or a new choice
    // would stay hidden behind the current avatar. Only when all three fail is the address loaded,
    // and shown then stays null, so the block below leaves the image view alone.
    if (!tempImage_.isNull()) {
      shown = AsyncImageView::convertImage(AsyncImageView::resizeImage(tempImage_));
    } else if (theUser_ && !theUser_->pImage().isNull()) {
      shown = theUser_->pImage();
    } else if (profileShell() && profileShell()->imageStore().count(url)) {
      shown = AsyncImageView::convertImage(*profileShell()->imageStore().at(url));
    } else if (avatar) {
      avatar->loadImageFromURL(url);
    }
    if (!shown.isNull() && picture) {
      picture->setImage(shown);
      picture->setFrame(Rect(0, 0, 72, 72));
    }
    cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
    return cell;
  }
  auto cell = table.dequeueReusableCell("locationWebCell");
  if (!cell) {
    cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "locationWebCell");
    auto value = rowLabel(Rect(75, 0, 205, 44), 15);
    value->setTag(1);
    value->setAutoresizingMask(View::FlexibleWidth);
    auto caption = rowLabel(Rect(10, 0, 50, 44), 13);
    caption->setTag(2);
    caption->setNumberOfLines(0);
    caption->setTextAlignment(TextAlignment::Right);
    caption->setTextColor(Color(82 / 255.0, 102 / 255.0, 145 / 255.0));
    cell->contentView()->addSubview(value);
    cell->contentView()->addSubview(caption);
  }
  // Row order is a contract between this array, the values beside it and kTitles in didSelectRow:
  // row 2 is "url", tempUrl_ and "URL". A field inserted in one has to go into the others at the
  // same place.
  static const char* const kCaptions[] = {"name", "bio", "url", "location"};
  const std::string* values[] = {&tempName_, &tempBio_, &tempUrl_, &tempLocation_};
  // Keeps the array reads in bounds: a row of 7 would be drawn as row 3. didSelectRow refuses such
  // a row instead.
  int row = std::clamp(indexPath.row, 0, 3);
  if (auto caption = cell->contentView()->viewWithTagAs<Label>(2)) caption->setText(kCaptions[row]);
  if (auto value = cell->contentView()->viewWithTagAs<Label>(1)) value->setText(*values[row]);
  cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
  cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
  return cell;
}

void ShowEditProfileViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
  // Done before the branches, so the highlight is cleared on every path, including those that open
  // nothing.
  table.deselectRow(indexPath, true);
  if (indexPath.section == 0) {
    promptForImageOptions();
    return;
  }
  static const char* const kTitles[] = {"Name", "Bio", "URL", "Location"};
  if (indexPath.row < 0 || indexPath.row > 3) return;
  auto* navigation = navigationController();
  if (!navigation) return;
  // The editor gets this screen, a title and the row number, so tapping row 1 passes "Bio" and 1.
  // The number tells it which of the four texts is meant.
  navigation->pushViewController(
      EditProfileViewController::create(sharedAs<ShowEditProfileViewController>(), kTitles[indexPath.row], indexPath.row),
      true);
}

}  // namespace veltrin
