/*
 * Answers the composer's requests by passing them to the application delegate, through the stored
 * reference or the class's static functions, with fallbacks where the theme supplies no colour or
 * image name. It also makes the composer and drafts screens; openComposer() and makeDraftsList()
 * get theirs through ShellScreens::current() instead of calling the static makers here. Composers
 * on screen are tracked weakly: composerAppeared() adds them at the end, composerClosed() takes
 * them out, and openComposers() reads the list backwards.
 */
#include "Classes/shell/ComposeServices.h"

#include <fstream>
#include <iterator>

#include "Classes/compose/ComposeView.h"
#include "Classes/compose/DraftsViewController.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::graphics::Color;

namespace {

// A composer's opener that is not itself a composer delegate: the composer keeps it.
class RefreshAction : public ComposeViewDelegate {
 public:
  explicit RefreshAction(std::function<void()> action) : action_(std::move(action)) {}
  void refreshContent() override {
    // An empty function is allowed and makes the refresh a no-op.
    if (action_) action_();
  }

 private:
  std::function<void()> action_;
};

// Reads the whole file into memory, in binary mode so that no byte is translated. A file that
// can't be opened gives empty data, not an error.
platform::foundation::Data readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return platform::foundation::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The drafts list holds its delegate weakly: the shell keeps this one, which hands the picked draft on.
class ComposeServices::DraftChoiceRelay : public DraftsViewControllerDelegate {
 public:
  explicit DraftChoiceRelay(std::function<void(const std::shared_ptr<MyDraft>&)> picked) : picked_(std::move(picked)) {}
  void composeDraft(const std::shared_ptr<MyDraft>& draft) override {
    if (picked_) picked_(draft);
  }

 private:
  std::function<void(const std::shared_ptr<MyDraft>&)> picked_;
};

// Keeps only a reference, so the delegate has to outlive this object.
ComposeServices::ComposeServices(VeltrinHDAppDelegate& owner) : owner_(owner) {}

ComposeServices::~ComposeServices() = default;

std::shared_ptr<ui::ViewController> ComposeServices::makeComposer(const std::string& text) {
  // Only a truly empty string opens a blank composer; a single space already counts as text.
  auto composer = text.empty() ? ComposeView::initWithDelegate({}) : ComposeView::initWithText(text);
  composer->setModalPresentationStyle(ui::ViewController::PageSheet);
  return composer;
}

std::shared_ptr<ui::ViewController> ComposeServices::makeDrafts() {
  // The list is the navigation controller's root; makeDraftsList() relies on finding it on top
  // there to connect its delegate.
  return std::make_shared<ui::NavigationController>(DraftsViewController::initWithDelegate({}));
}

std::shared_ptr<ui::ViewController> ComposeServices::makeDraftComposer(const std::shared_ptr<MyDraft>& draft) {
  // A null draft gives a null screen, so callers have to check before presenting it.
  if (!draft) return nullptr;
  auto composer = ComposeView::initWithDraft(*draft);
  composer->setModalPresentationStyle(ui::ViewController::PageSheet);
  return composer;
}

std::shared_ptr<ui::ViewController> ComposeServices::makeDirectMessageComposer(const std::string& screenName,
                                                                               std::function<void()> refreshContent) {
  auto composer = ComposeView::initWithDMandText(screenName);
  // Nothing else owns the new RefreshAction after this line, so the composer has to keep it.
  // Without a callable no delegate is set.
  if (refreshContent) composer->keepDelegate(std::make_shared<RefreshAction>(std::move(refreshContent)));
  composer->setModalPresentationStyle(ui::ViewController::PageSheet);
  return composer;
}

void ComposeServices::openComposer(ui::ViewController& from) {
  auto screen = ShellScreens::current().makeComposer("");
  from.presentModalViewController(screen, true);
}

std::shared_ptr<ui::ViewController> ComposeServices::makeDraftsList(
    std::function<void(const std::shared_ptr<MyDraft>&)> picked) {
  auto screen = ShellScreens::current().makeDrafts();
  auto* navigation = dynamic_cast<ui::NavigationController*>(screen.get());
  // The screen comes from ShellScreens, so its type is checked. If it is not a navigation
  // controller with a drafts list on top, it is returned as it is and `picked` is dropped.
  if (auto list = navigation ? std::dynamic_pointer_cast<DraftsViewController>(navigation->topViewController()) : nullptr) {
    // Replacing the relay releases the previous one, so an earlier list's weak delegate expires
    // and its taps no longer reach the old `picked`.
    draftChoice_ = std::make_shared<DraftChoiceRelay>(std::move(picked));
    list->setDelegate(draftChoice_);
  }
  return screen;
}

const std::string& ComposeServices::tweetTextBackUp() const { return owner_.tweetTextBackUp(); }
void ComposeServices::setTweetTextBackUp(const std::string& text) { owner_.setTweetTextBackUp(text); }
void ComposeServices::setComposeActive(bool active) { owner_.setComposeActive(active ? 1 : 0); }

// Expired entries are cleared at each appearance, which keeps the list from filling with dead
// ones. If A and B appear and then A again, the order stays A, B and openComposers() gives B
// before A.
void ComposeServices::composerAppeared(const std::shared_ptr<ComposeView>& composer) {
  if (!composer) return;
  std::erase_if(openComposers_, [](const std::weak_ptr<ComposeView>& known) { return known.expired(); });
  for (const auto& known : openComposers_)
    if (known.lock() == composer) return;
  openComposers_.push_back(composer);
}

// Compares addresses because the caller passes a plain reference. If the composer is already being
// destroyed, its weak pointer no longer locks, and the `!held` test removes the entry instead.
void ComposeServices::composerClosed(const ComposeView& composer) {
  std::erase_if(openComposers_, [&composer](const std::weak_ptr<ComposeView>& known) {
    auto held = known.lock();
    return !held || held.get() == &composer;
  });
}

// From A, B, C, where B has no presenter, the result is C, A. B is only skipped, not removed, so
// it counts again if it is presented again. The returned shared pointers keep the composers alive
// while the caller holds them.
std::vector<std::shared_ptr<ComposeView>> ComposeServices::openComposers() const {
  std::vector<std::shared_ptr<ComposeView>> open;
  for (auto known = openComposers_.rbegin(); known != openComposers_.rend(); ++known) {
    // One that another screen took off with it (closing what it presented) is no longer there to ask.
    if (auto composer = known->lock(); composer && composer->presentingViewController()) open.push_back(composer);
  }
  return open;
}

// This and the getters below ask the delegate at each call and cache nothing, so a changed setting
// or theme shows at the next call.
int ComposeServices::snippetExpansion() const { return owner_.SnippetExpansion; }
int ComposeServices::theTheme() const { return VeltrinHDAppDelegate::theTheme(); }
int ComposeServices::rotateMode() const { return owner_.rotateMode; }
int ComposeServices::imageService() const { return owner_.imageService; }
int ComposeServices::videoService() const { return owner_.videoService; }
Color ComposeServices::navBarTintColor() const { return VeltrinHDAppDelegate::navBarTintColor().value_or(Color::black()); }
Color ComposeServices::CellSep() const {
  return VeltrinHDAppDelegate::CellSep().value_or(Color::fromWhite(0.2));
}
Color ComposeServices::CellFontColor() const {
  return VeltrinHDAppDelegate::CellFontColor().value_or(Color::fromWhite(0.85));
}
// The delegate gives a plain string here, so an empty name, not a missing optional, is what
// selects the fallback image.
std::string ComposeServices::CellBackGround() const {
  std::string name = VeltrinHDAppDelegate::CellBackGround();
  return name.empty() ? "cellBackDark2.png" : name;
}
Color ComposeServices::barTintColor() const {
  // The qualified call reaches the base class's own default; without the qualifier this function
  // would call itself. tBackGround() and pBack() do the same.
  return VeltrinHDAppDelegate::barTintColor().value_or(ComposeAppServices::barTintColor());
}
Color ComposeServices::tBackGround() const {
  return VeltrinHDAppDelegate::tBackGround().value_or(ComposeAppServices::tBackGround());
}
std::string ComposeServices::pBack() const {
  std::string name = VeltrinHDAppDelegate::pBack();
  return name.empty() ? ComposeAppServices::pBack() : name;
}
int ComposeServices::fontSize() const { return VeltrinHDAppDelegate::fontSize(); }
// No active user becomes an empty string, so callers test for empty.
std::string ComposeServices::activeUsername() const { return owner_.activeUsername().value_or(""); }
DBHandlerUpdate* ComposeServices::dbHandler() { return owner_.dbHandler(); }
ImageStore& ComposeServices::imageStore() { return owner_.imageStore(); }
void ComposeServices::showNotification(const std::string& message, ui::View& host) {
  VeltrinHDAppDelegate::showNotification(message, &host);
}
void ComposeServices::hideNotification(ui::View& host) { VeltrinHDAppDelegate::hideNotification(&host); }
void ComposeServices::setcurrentOrientation(int orientation) { VeltrinHDAppDelegate::setcurrentOrientation(orientation); }

// Data is added in the order of `movies`, one entry for each. An unreadable file still adds an
// empty entry, so later positions don't shift. All files are in memory together before the upload
// is handed over.
void ComposeServices::uploadVideoData(const URLList& movies, const std::vector<std::string>& putUrls) {
  std::vector<platform::foundation::Data> videos;
  for (const auto& movie : movies) videos.push_back(readFile(filePath(movie)));
  owner_.uploadVideoData(videos, putUrls);
}

// Loads the files as uploadVideoData() does, with the same order and the same empty entry for an
// unreadable file.
void ComposeServices::uploadTVVideoData(const URLList& movies, const std::vector<std::string>& putUrls,
                                        const std::string& message) {
  std::vector<platform::foundation::Data> videos;
  for (const auto& movie : movies) videos.push_back(readFile(filePath(movie)));
  owner_.uploadTVVideoData(videos, putUrls, message);
}

}  // namespace veltrin
