/*
 * Passes the person's pick or cancel to the delegate, and at each appearance hands the picker to
 * one presenter shared by all pickers, if set.
 */
#include "platform/ui/MediaPickerController.h"

namespace platform::ui {

void MediaPickerController::pick(std::vector<MediaItem> items) {
  // Without multiple picks, three items shrink to the first; an empty pick still reaches the
  // delegate.
  if (!multiple_ && items.size() > 1) items.resize(1);
  // Keeps the picker alive if the delegate drops its last other owner during the call.
  auto keep = sharedAs<MediaPickerController>();
  if (auto delegate = delegate_.lock()) delegate->mediaPickerDidPickMediaItems(*this, items);
}

void MediaPickerController::cancel() {
  auto keep = sharedAs<MediaPickerController>();
  if (auto delegate = delegate_.lock()) delegate->mediaPickerDidCancel(*this);
}

namespace {
MediaPickerController::Presenter& mediaPickerControllerPresenter() {
  static MediaPickerController::Presenter presenter;
  return presenter;
}
}  // namespace

void MediaPickerController::setPresenter(Presenter presenter) { mediaPickerControllerPresenter() = std::move(presenter); }

void MediaPickerController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  if (auto& presenter = mediaPickerControllerPresenter()) presenter(sharedAs<MediaPickerController>());
}

}  // namespace platform::ui
