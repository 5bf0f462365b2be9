/*
 * Keeps the app's state in public fields that a test sets or reads directly, while the getters and
 * setters give the compose code the same values. The two attachment lists are handed out by
 * reference, so a change made by either side is seen by the other. Colors, images, notices and
 * orientation go on to FakeMediaApp, which leaves one record for both interfaces. Uploads of
 * movies are only noted, not carried out. Use one instance at a time and let it outlive the
 * screens that call it.
 */
#pragma once
// A recording stand-in for the shell's side of ComposeAppServices (and of MediaAppServices and
// AppShellServices, which the host and API clients read): the attachments, the text backup, the
// settings, the notices shown. Installs itself for its lifetime.
#include <string>
#include <vector>

#include "Classes/compose/ComposeAppServices.h"
#include "Classes/store/UserAccount.h"
#include "services/FakeMediaApp.h"

namespace veltrin::testing {

class FakeComposeApp : public FakeMediaApp, public ComposeAppServices {
 public:
  FakeComposeApp() { ComposeAppServices::setDelegate(this); }
  // Clears the delegate without checking whose it is, so destroying a second instance would also
  // unhook the first.
  ~FakeComposeApp() override { ComposeAppServices::setDelegate(nullptr); }

  ImageList& attachedImages() override { return images_; }
  URLList& attachedMovies() override { return movies_; }
  const std::string& tweetTextBackUp() const override { return backUp; }
  void setTweetTextBackUp(const std::string& text) override { backUp = text; }
  void setComposeActive(bool active) override { composeActive = active; }
  int snippetExpansion() const override { return snippets; }
  int theTheme() const override { return theme; }
  int rotateMode() const override { return rotate; }
  int imageService() const override { return imageHost; }
  int videoService() const override { return videoHost; }
  // FakeMediaApp has a function of the same name, so the call is qualified; without that it would
  // call itself without end.
  platform::graphics::Color navBarTintColor() const override { return FakeMediaApp::navBarTintColor(); }
  platform::graphics::Color CellSep() const override { return platform::graphics::Color(0.3, 0.3, 0.3); }
  platform::graphics::Color CellFontColor() const override { return platform::graphics::Color::white(); }
  std::string CellBackGround() const override { return "cellBack.png"; }
  std::string activeUsername() const override { return username; }
  std::shared_ptr<UserAccount> activeAccount() const override { return account; }
  DBHandlerUpdate* dbHandler() override { return store; }
  ImageStore& imageStore() override { return FakeMediaApp::imageStore(); }
  void showNotification(const std::string& message, platform::ui::View& host) override {
    FakeMediaApp::showNotification(message, host);
  }
  void hideNotification(platform::ui::View& host) override { FakeMediaApp::hideNotification(host); }
  void setcurrentOrientation(int orientation) override { FakeMediaApp::setcurrentOrientation(orientation); }
  // Notes the arguments of the latest call, replacing those of an earlier one.
  void uploadVideoData(const URLList& movies, const std::vector<std::string>& putUrls) override {
    handedMovies = movies;
    handedTargets = putUrls;
  }
  void uploadTVVideoData(const URLList& movies, const std::vector<std::string>& putUrls, const std::string&) override {
    handedMovies = movies;
    handedTargets = putUrls;
  }

  // Not owned: whoever sets it keeps the object alive. Null stands for an app without a store.
  DBHandlerUpdate* store = nullptr;
  std::shared_ptr<UserAccount> account;
  std::string backUp;
  bool composeActive = false;
  int snippets = 0;
  int theme = 0;
  int imageHost = 0;
  int videoHost = 0;
  URLList handedMovies;
  std::vector<std::string> handedTargets;

 private:
  ImageList images_;
  URLList movies_;
};

}  // namespace veltrin::testing
