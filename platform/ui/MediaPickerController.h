#pragma once
// The picker of songs from the media library; the person's pick (injected) or cancel goes to the
// delegate.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MediaPickerControllerDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

class MediaPickerController : public ViewController {
 public:
  enum MediaType : int { Music = 1, Podcast = 2, AudioBook = 4, AnyAudio = 0xff };

  explicit MediaPickerController(int mediaTypes = AnyAudio) : mediaTypes_(mediaTypes) {}

  int mediaTypes() const { return mediaTypes_; }
  bool allowsPickingMultipleItems() const { return multiple_; }
  void setAllowsPickingMultipleItems(bool allows) { multiple_ = allows; }
  const std::string& prompt() const { return prompt_; }
  void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }
  MediaPickerControllerDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<MediaPickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  // --- The person using the picker. One item only unless multiple picks are allowed.
  void pick(std::vector<MediaItem> items);
  void cancel();

  // The display shows the desktop's own picker (or sheet) when one appears; it answers through the
  // calls above. None is set in tests, which answer themselves.
  using Presenter = std::function<void(const std::shared_ptr<MediaPickerController>&)>;
  static void setPresenter(Presenter presenter);
  void viewDidAppear(bool animated) override;

 private:
  int mediaTypes_;
  bool multiple_ = false;
  std::string prompt_;
  std::weak_ptr<MediaPickerControllerDelegate> delegate_;
};

}  // namespace platform::ui
