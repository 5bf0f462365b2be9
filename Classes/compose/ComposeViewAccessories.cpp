// The composer's accessories: the one sheet handler, closing and drafts, text from the pickers, the song
// now playing and photos.
#include "Classes/api/ImageUtilities.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "AttachRecentSearchViewController.h"
#include "AttachmentsViewController.h"
#include "ComposeAppServices.h"
#include "ComposeView.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/MediaPickerController.h"
#include "platform/ui/MusicPlayerController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SavedPhotosAlbum.h"
#include "platform/ui/TextView.h"

namespace veltrin {

namespace ui = platform::ui;

namespace {

constexpr float kLargestPhotoSide = 800;
constexpr int kAnyArrow = 15;

}  // namespace

// --- Sheets

void ComposeView::showSheet(std::shared_ptr<ui::ActionSheet> sheet) {
  if (actionSheet_ && actionSheet_ != sheet && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, false);
  actionSheet_ = std::move(sheet);
}

void ComposeView::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
  const bool cancelled = buttonIndex == sheet.cancelButtonIndex() || buttonIndex < 0;
  if (forDraft_ && failureShownWithQuestion_) {
    // The failure that brought the question up goes with its answer, if its time has not run out yet.
    failureShownWithQuestion_ = false;
    stopNoticeTimer();
    if (cancelled) dismissError();
    else hideNotice();
  }
  if (cancelled) {
    if (forDraft_) answerQuit(false);
    if (forTwitLonger_) {
      forTwitLonger_ = false;
      setCloseEnabled(true);
      setBlackWindowShown(false);
      hideNotice();
      focusText();
    }
    setCloseEnabled(true);
    setSendEnabled(true);
    return;
  }
  if (forImage_) {
    if (buttonIndex == 0 && ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerController::Camera)) {
      showImagePicker(true);
    } else if (buttonIndex == 1) {
      showImagePicker(false);
    }
  } else if (forSong_) {
    if (buttonIndex == 0) {
      const auto& playing = ui::MusicPlayerController::iPodMusicPlayer().nowPlayingItem();
      if (!playing) {
        songAlert_ = std::make_shared<ui::AlertView>(
            "No Song Playing",
            "Veltrin could not find any songs playing in the background. A song must be playing for this ferature "
            "to work.",
            std::weak_ptr<ui::AlertViewDelegate>(), "OK", std::vector<std::string>{});
        songAlert_->show();
      } else {
        appendSong(playing->title, playing->artist);
      }
    } else if (buttonIndex == 1) {
      if (!songpicker_) {
        songpicker_ = std::make_shared<ui::MediaPickerController>(ui::MediaPickerController::Music);
        songpicker_->setAllowsPickingMultipleItems(false);
        songpicker_->setDelegate(std::static_pointer_cast<ui::MediaPickerControllerDelegate>(self()));
      }
      presentPopover(songpicker_, songButton_);
    }
  } else if (forTwitLonger_) {
    if (buttonIndex == 0) {
      usingTwitLonger_ = true;
      setSendEnabled(false);
      setCloseEnabled(false);
      setBlackWindowShown(true);
      giveUpKeyboard();
      showNotice("Processing");
      processTweet();
    }
  } else if (forDraft_) {
    if (buttonIndex == 0) {
      saveDraft();
    } else if (buttonIndex == 1) {
      dismissSyncView();
    }
  }
}

void ComposeView::popoverControllerDidDismissPopover(ui::Popover&) { frontAgain(); }

// --- Closing

void ComposeView::dismissModal() {
  if (savingDraft_) return;
  // A post already sent may be stored whatever the composer does: dropping it would show a sent post as
  // unsent. Close waits for it as the window's close does; uploads not yet posted are dropped below.
  if (sending()) {
    closeWaitsOnSend_ = true;
    return;
  }
  cancelClients();
  closeWaitsOnSend_ = false;
  failureShownWithQuestion_ = false;
  setSendEnabled(true);
  setBlackWindowShown(false);
  hideNotice();
  if (!holdsWork()) {
    closeComposer();
    return;
  }
  askToClose();
}

void ComposeView::askToClose() {
  forDraft_ = true;
  forImage_ = forSong_ = forTwitLonger_ = false;
  if (actionSheet_ && actionSheet_->isVisible()) {
    actionSheet_->dismissWithClickedButtonIndex(-1, true);
    return;
  }
  auto sheet = std::make_shared<ui::ActionSheet>("", std::static_pointer_cast<ui::ActionSheetDelegate>(self()), "Cancel",
                                                 "", std::vector<std::string>{"Save as Draft", "Don't Save"});
  showSheet(sheet);
  sheet->showFromBarButtonItem(closeButton_, true);
}

void ComposeView::dismissSyncView() {
  cancelClients();
  closeComposer();
}

bool ComposeView::holdsWork() {
  countCharacters();
  return cLeft_ < 140 || photoCount() > 0 || videoCount() > 0;
}

bool ComposeView::askBeforeQuitting(std::function<void(bool)> answered) {
  // Dropping a send under way would leave the person not knowing whether it was posted: it is waited for,
  // as a draft on its way to the store is.
  if (sendUnderWay() || savingDraft_) {
    closeWaitsOnSend_ = !savingDraft_;
    quitAnswer_ = std::move(answered);
    return true;
  }
  // Close's question already up is the one the close waits on: its answer answers both.
  if (forDraft_ && actionSheet_ && actionSheet_->isVisible()) {
    quitAnswer_ = std::move(answered);
    return true;
  }
  if (!holdsWork()) return false;
  // Another sheet of the composer gives way first, answered as a tap outside it would be.
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, false);
  quitAnswer_ = std::move(answered);
  dismissModal();
  return true;
}

void ComposeView::askAfterFailedSend(const std::string& failure) {
  closeWaitsOnSend_ = false;
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, false);
  // The failure's notice replaces the send's (and its timer) and goes on its own time, as any failure's
  // does; the question stays.
  startNotice(failure, kAlertSeconds, &ComposeView::hideNotice);
  failureShownWithQuestion_ = true;
  setSendEnabled(true);
  setCloseEnabled(true);
  setBlackWindowShown(false);
  askToClose();
}

void ComposeView::leaveShell() {
  closeWaitsOnSend_ = false;
  if (ComposeAppServices* app = composeShell()) app->composerClosed(*this);
  answerQuit(true);
}

void ComposeView::answerQuit(bool quit) {
  auto answer = std::move(quitAnswer_);
  quitAnswer_ = nullptr;
  if (answer) answer(quit);
}

void ComposeView::closeComposer() {
  if (ComposeAppServices* app = composeShell()) {
    app->setComposeActive(false);
    app->setTweetTextBackUp("");
    app->attachedImages().clear();
    app->attachedMovies().clear();
  }
  if (popoverController_) popoverController_->dismissPopoverAnimated(false);
  dismissComposer();
  leaveShell();
}

void ComposeView::dismissComposer() {
  // What this composer put up over itself goes with it; a composer over that (handed over while this one
  // sent) stays, with its text and its question.
  std::vector<std::shared_ptr<ui::ViewController>> own;
  auto above = modalViewController();
  for (; above && !std::dynamic_pointer_cast<ComposeView>(above); above = above->modalViewController()) own.push_back(above);
  auto below = std::dynamic_pointer_cast<ComposeView>(presentingViewController());
  if (!above) {
    // Sent to the composer while it presents a screen, the dismissal would close only that screen.
    if (auto opener = presentingViewController()) opener->dismissModalViewControllerAnimated(true);
    else dismissModalViewControllerAnimated(true);
  } else {
    for (const auto& screen : own) screen->dismissAloneAnimated(true);
    dismissAloneAnimated(true);
  }
  if (below) below->frontAgain();
}

void ComposeView::saveDraft() {
  if (savingDraft_) return;
  ComposeAppServices* app = composeShell();
  if (!app || !app->dbHandler()) {
    draftSaved(false);
    return;
  }
  const int type = isDM_ ? 2 : isReply_ ? 1 : 0;
  std::optional<std::string> recipient;
  if (replyToStatus_) recipient = replyToStatus_->screenname;
  else if ((isReply_ || isDM_) && isDraft_) recipient = toUserDraft_;
  else if ((isReply_ || isDM_) && noStatus_) recipient = textPassed_;
  const std::uint64_t inReplyTo = replyToStatus_ ? replyToStatus_->ID : draftReplyID_;
  // Nothing may close or send the composer while its draft is on the way to the store.
  savingDraft_ = true;
  sendEnabledBeforeSaving_ = sendEnabled_;
  setCloseEnabled(false);
  setSendEnabled(false);
  std::weak_ptr<ComposeView> weakSelf = self();
  DBHandlerUpdate::storeDraftForAccountInBackground(
      type, TweetText_->text(), recipient, inReplyTo, app->attachedImages(), app->attachedMovies(),
      app->activeUsername(), [weakSelf](long long draftID) {
        if (auto composer = weakSelf.lock()) composer->draftSaved(draftID != 0);
      });
}

void ComposeView::draftSaved(bool kept) {
  savingDraft_ = false;
  setCloseEnabled(true);
  if (kept) {
    dismissSyncView();
    return;
  }
  // A draft the store did not keep must not be thrown away with the composer, nor with the program.
  answerQuit(false);
  setSendEnabled(sendEnabledBeforeSaving_);
  startNotice("Error Saving Draft!", kErrorSeconds, &ComposeView::dismissError);
}

// --- Text from the pickers

void ComposeView::clearText() {
  TweetText_->setText("");
  countCharacters();
}

void ComposeView::insertAtCursor(const std::string& text) {
  const std::string& current = TweetText_->text();
  if (current.empty()) {
    TweetText_->setText(text + " ");
  } else {
    namespace t = platform::foundation::text;
    std::size_t at = t::utf8Offset(current, std::min<std::size_t>(cursorLocation_.location, t::utf16Length(current)));
    TweetText_->setText(current.substr(0, at) + text + " " + current.substr(at));
  }
  countCharacters();
}

void ComposeView::updateTextWithString(const std::optional<std::string>& text) {
  if (!text) return;
  insertAtCursor(*text);
}

void ComposeView::updateTextWithString2(const std::optional<std::string>& text) {
  if (text) insertAtCursor(*text);
  if (popoverController_) popoverController_->dismissPopoverAnimated(true);
  frontAgain();
}

ui::Rect ComposeView::frameInView(const ui::View& control) {
  return control.superview() ? control.superview()->convertRectToView(control.frame(), view().get()) : control.frame();
}

void ComposeView::presentPopover(std::shared_ptr<ui::ViewController> content, const std::shared_ptr<ui::Button>& from) {
  // A sheet answered after a memory warning took the view has no button to show a picker from.
  if (!from) return;
  cursorLocation_ = TweetText_->selectedRange();
  if (popoverController_ && popoverController_->isPopoverVisible()) popoverController_->dismissPopoverAnimated(false);
  popoverController_ = std::make_shared<ui::Popover>(std::move(content));
  popoverController_->setDelegate(std::static_pointer_cast<ui::PopoverDelegate>(self()));
  popoverController_->presentPopoverFromRect(frameInView(*from), view().get(), kAnyArrow, true);
}

void ComposeView::attachContact() {
  auto picker = AllContacts::initWithDelegate(self());
  auto navigation = std::make_shared<ui::NavigationController>(picker);
  if (composeShell() && composeShell()->theTheme() == 0)
    navigation->navigationBar()->setTintColor(composeShell()->navBarTintColor());
  presentPopover(navigation, contactButton_);
  picker->keepLoadingAlertAbove(*popoverController_);
}

void ComposeView::attachHashTag() {
  auto picker = AttachRecentSearchViewController::initWithDelegate(self());
  presentPopover(picker, hashesButton_);
  popoverController_->setPopoverContentSize({320, 480});
}

void ComposeView::showAttachments() {
  if (!composeShell()) return;
  auto list = AttachmentsViewController::initWithImagesAndVideos(composeShell()->attachedImages(),
                                                                 composeShell()->attachedMovies(), self());
  presentPopover(list, attachmentsButton_);
  popoverController_->setPopoverContentSize({320, 480});
}

// --- Song

std::string ComposeView::songLine(const std::string& title, const std::string& artist, bool leadingBlank) {
  // A song the library knows nothing about still makes a readable line.
  const std::string& t = title.empty() ? std::string("Unknown") : title;
  const std::string a = artist.empty() ? std::string("Unknown") : artist;
  return std::string(leadingBlank ? " " : "") + "#nowplaying " + t + " by " + a + ", via @Veltrin";
}

void ComposeView::appendSong(const std::string& title, const std::string& artist) {
  const std::string& current = TweetText_->text();
  TweetText_->setText(current + songLine(title, artist, !current.empty()));
  countCharacters();
}

void ComposeView::getSong() {
  forSong_ = true;
  forImage_ = forDraft_ = forTwitLonger_ = false;
  auto sheet = std::make_shared<ui::ActionSheet>("", std::static_pointer_cast<ui::ActionSheetDelegate>(self()), "", "",
                                                 std::vector<std::string>{"Tweet Playing Song", "Tweet Song from Library"});
  showSheet(sheet);
  sheet->showFromRect(frameInView(*songButton_), view().get(), true);
}

void ComposeView::mediaPickerDidPickMediaItems(ui::MediaPickerController&, const std::vector<ui::MediaItem>& items) {
  if (popoverController_) popoverController_->dismissPopoverAnimated(true);
  if (items.empty()) return;
  appendSong(items.front().title, items.front().artist);
}

void ComposeView::mediaPickerDidCancel(ui::MediaPickerController&) {
  if (popoverController_) popoverController_->dismissPopoverAnimated(true);
}

// --- Photos

void ComposeView::showImageOptions() {
  if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerController::Camera)) {
    showImagePicker(false);
    return;
  }
  forImage_ = true;
  forSong_ = forDraft_ = forTwitLonger_ = false;
  auto sheet = std::make_shared<ui::ActionSheet>("", std::static_pointer_cast<ui::ActionSheetDelegate>(self()), "Cancel",
                                                 "", std::vector<std::string>{"Camera", "Media Library"});
  showSheet(sheet);
  sheet->showInView(view().get());
}

void ComposeView::showImagePicker(bool camera) {
  if (!imagepicker_) {
    imagepicker_ = std::make_shared<ui::ImagePickerController>();
    imagepicker_->setDelegate(std::static_pointer_cast<ui::ImagePickerControllerDelegate>(self()));
    imagepicker_->setAllowsEditing(false);
  }
  if (camera) {
    imagepicker_->setSourceType(ui::ImagePickerController::Camera);
    imagepicker_->setMediaTypes({ui::ImagePickerController::kMediaTypeImage});
  } else {
    imagepicker_->setSourceType(ui::ImagePickerController::PhotoLibrary);
    imagepicker_->setMediaTypes(
        ui::ImagePickerController::availableMediaTypesForSourceType(ui::ImagePickerController::PhotoLibrary));
  }
  presentPopover(imagepicker_, photoButton_);
}

platform::graphics::Image ComposeView::resizeImage(const platform::graphics::Image& image) {
  return scaleAndRotateImage(image, kLargestPhotoSide);
}

void ComposeView::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                     const ui::PickedMedia& media) {
  if (media.mediaType == ui::ImagePickerController::kMediaTypeImage && media.originalImage && composeShell()) {
    if (picker.sourceType() == ui::ImagePickerController::Camera) ui::SavedPhotosAlbum::writeImage(*media.originalImage);
    composeShell()->attachedImages().push_back(resizeImage(*media.originalImage));
    showAttachmentNumber(static_cast<int>(photoCount() + videoCount()));
    countCharacters();
  }
  if (!isViewLoaded()) return;  // the view loaded again shows the count
  attachmentsButton_->setHidden(false);
  numberOfAttachments_->setHidden(false);
}

}  // namespace veltrin
