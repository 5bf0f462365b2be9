#pragma once
// The composer's side of the application shell: what ComposeAppServices asks for, answered from the
// delegate, and the openers of the composer and of the drafts popover that the tab screens use.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/compose/ComposeAppServices.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class MyDraft;
class VeltrinHDAppDelegate;

class ComposeServices : public ComposeAppServices {
 public:
  explicit ComposeServices(VeltrinHDAppDelegate& owner);
  ~ComposeServices() override;

  // A composer for a new tweet, prefilled with `text` when it is not empty.
  static std::shared_ptr<platform::ui::ViewController> makeComposer(const std::string& text);
  // The drafts list in its navigation controller, with no delegate.
  static std::shared_ptr<platform::ui::ViewController> makeDrafts();
  // A composer on a stored draft, as a page sheet.
  static std::shared_ptr<platform::ui::ViewController> makeDraftComposer(const std::shared_ptr<MyDraft>& draft);
  // A direct-message composer to `screenName`; a sent message calls `refreshContent`.
  static std::shared_ptr<platform::ui::ViewController> makeDirectMessageComposer(
      const std::string& screenName, std::function<void()> refreshContent);

  // A new tweet over `from`, with no delegate: the home timeline shows the post at its next refresh.
  void openComposer(platform::ui::ViewController& from);
  // The drafts list for a screen's popover; `picked` hears of the draft the user taps there. The list
  // made last is the one that answers.
  std::shared_ptr<platform::ui::ViewController> makeDraftsList(std::function<void(const std::shared_ptr<MyDraft>&)> picked);

  ImageList& attachedImages() override { return attachedImages_; }
  URLList& attachedMovies() override { return attachedMovies_; }
  const std::string& tweetTextBackUp() const override;
  void setTweetTextBackUp(const std::string& text) override;
  void setComposeActive(bool active) override;
  void composerAppeared(const std::shared_ptr<ComposeView>& composer) override;
  void composerClosed(const ComposeView& composer) override;
  // The composers on screen, the one that came last (the topmost) first.
  std::vector<std::shared_ptr<ComposeView>> openComposers() const;
  int snippetExpansion() const override;
  int theTheme() const override;
  int rotateMode() const override;
  int imageService() const override;
  int videoService() const override;
  platform::graphics::Color navBarTintColor() const override;
  platform::graphics::Color CellSep() const override;
  platform::graphics::Color CellFontColor() const override;
  std::string CellBackGround() const override;
  platform::graphics::Color barTintColor() const override;
  platform::graphics::Color tBackGround() const override;
  std::string pBack() const override;
  int fontSize() const override;
  std::string activeUsername() const override;
  DBHandlerUpdate* dbHandler() override;
  ImageStore& imageStore() override;
  void showNotification(const std::string& message, platform::ui::View& host) override;
  void hideNotification(platform::ui::View& host) override;
  void setcurrentOrientation(int orientation) override;
  void uploadVideoData(const URLList& movies, const std::vector<std::string>& putUrls) override;
  void uploadTVVideoData(const URLList& movies, const std::vector<std::string>& putUrls,
                         const std::string& message) override;

 private:
  class DraftChoiceRelay;

  VeltrinHDAppDelegate& owner_;
  ImageList attachedImages_;
  URLList attachedMovies_;
  std::shared_ptr<DraftChoiceRelay> draftChoice_;
  // In the order they came on screen; a composer coming back on screen keeps its place.
  std::vector<std::weak_ptr<ComposeView>> openComposers_;
};

}  // namespace veltrin
