#pragma once
// The composer's side of the application shell: what ComposeAppServices asks for, answered from the
// delegate, and the openers of the composer and of the drafts popover that the tab screens use.
#include <functional>
#include <memory>
#include <string>

#include "Classes/compose/ComposeAppServices.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class VeltrinHDAppDelegate;

class ComposeServices : public ComposeAppServices {
 public:
  explicit ComposeServices(VeltrinHDAppDelegate& owner);
  ~ComposeServices() override;

  // A composer for a new tweet, prefilled with `text` when it is not empty.
  static std::shared_ptr<platform::ui::ViewController> makeComposer(const std::string& text);
  // The drafts list in its navigation controller; the opener becomes its delegate.
  static std::shared_ptr<platform::ui::ViewController> makeDrafts();
  // A direct-message composer to `screenName`; a sent message calls `refreshContent`.
  static std::shared_ptr<platform::ui::ViewController> makeDirectMessageComposer(
      const std::string& screenName, std::function<void()> refreshContent);

  // A new tweet over `from`, with no delegate: the home timeline shows the post at its next refresh.
  void openComposer(platform::ui::ViewController& from);
  // The drafts popover from `from`'s drafts button: a second call while it shows closes it; a picked
  // draft opens in the composer (no delegate either) as a page sheet over `from`.
  void openDrafts(platform::ui::ViewController& from);
  bool draftsShowing() const;

  ImageList& attachedImages() override { return attachedImages_; }
  URLList& attachedMovies() override { return attachedMovies_; }
  const std::string& tweetTextBackUp() const override;
  void setTweetTextBackUp(const std::string& text) override;
  void setComposeActive(bool active) override;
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
  class DraftsOpener;

  VeltrinHDAppDelegate& owner_;
  ImageList attachedImages_;
  URLList attachedMovies_;
  std::shared_ptr<DraftsOpener> drafts_;
};

}  // namespace veltrin
