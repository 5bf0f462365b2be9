/*
 * Keeps the one pointer through which the timeline screens reach the application shell, and
 * supplies the default screens for a shell that does not override their factories. Each default
 * ignores its arguments and returns a new, bare view controller with only a title, so a caller
 * gets a screen it can present and not null.
 */
#include "Classes/timeline/TimelineAppServices.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

namespace {
// Not owned, and null until a shell is installed, so callers test it before use.
TimelineAppServices* installed = nullptr;
}

TimelineAppServices* TimelineAppServices::getDelegate() { return installed; }
// Replaces the previous shell without telling it. A shell that is going away must be removed here
// first, or the pointer would dangle.
void TimelineAppServices::setDelegate(TimelineAppServices* delegate) { installed = delegate; }

TimelineAppServices::Screen TimelineAppServices::placeholder(const std::string& title) {
  auto screen = std::make_shared<platform::ui::ViewController>();
  screen->setTitle(title);
  return screen;
}

TimelineAppServices::Screen TimelineAppServices::makeDrafts(DraftChoice) { return placeholder("DraftsViewController"); }
TimelineAppServices::Screen TimelineAppServices::makeDraftComposer(const std::shared_ptr<MyDraft>&) {
  return placeholder("ComposeView");
}
TimelineAppServices::Screen TimelineAppServices::makeComposer(ComposeKind, const std::shared_ptr<MyStatus>&,
                                                              platform::ui::ViewController&) {
  return placeholder("ComposeView");
}
TimelineAppServices::Screen TimelineAppServices::makeComposer(ComposeKind, const std::shared_ptr<SearchItem>&) {
  return placeholder("ComposeView");
}
TimelineAppServices::Screen TimelineAppServices::makeProfile(const std::shared_ptr<UserAccount>&, std::weak_ptr<void>) {
  return placeholder("ProfileLarge");
}
TimelineAppServices::Screen TimelineAppServices::makeProfileNamed(const std::string&) {
  return placeholder("ProfileLarge");
}
TimelineAppServices::Screen TimelineAppServices::makeMyProfile(const std::shared_ptr<UserAccount>&) {
  return placeholder("MyProfileLarge");
}
TimelineAppServices::Screen TimelineAppServices::makeConversation(
    const std::shared_ptr<MyStatus>&, std::function<void(const std::shared_ptr<MyStatus>&)>) {
  return placeholder("RepliesViewController");
}
TimelineAppServices::Screen TimelineAppServices::makeMap(const std::string&) { return placeholder("MapViewController"); }
TimelineAppServices::Screen TimelineAppServices::makeImagePreview(
    const std::string&, std::function<void(const platform::graphics::Image*)>) {
  return placeholder("ImagePreviewViewController");
}
TimelineAppServices::Screen TimelineAppServices::makeBrowser(const std::string&) {
  return placeholder("WebViewController");
}

// Read from the settings at each call, so a changed value takes effect at once. An empty one gives
// the built-in address.
std::string TimelineAppServices::productAddress() const {
  std::string address = platform::foundation::UserDefaults::standardUserDefaults().stringForKey(kProductAddressKey);
  return address.empty() ? "http://veltrin.example/" : address;
}

}  // namespace veltrin
