/*
 * Lets a test drive code that asks the app for its account or its screen, with no app running. The
 * test sets the public token, name and rotation fields, the code under test reads them through the
 * two delegates, and what it requests collects in the public lists. Only one object should exist
 * at a time: a second takes over both delegates, and whichever is destroyed first clears them for
 * both.
 */
#pragma once
// A recording stand-in for the shell's side of MediaAppServices and AppShellServices: the active account,
// notices shown and hidden, the orientation flag, the composer asked for. Installs itself for its lifetime.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/AppShellServices.h"
#include "Classes/services/MediaAppServices.h"
#include "platform/ui/ViewController.h"
#include "support/NoticePanelRecorder.h"

namespace veltrin::testing {

class FakeMediaApp : public MediaAppServices, public AppShellServices, public NoticePanelRecorder {
 public:
  FakeMediaApp() {
    MediaAppServices::setDelegate(this);
    AppShellServices::setDelegate(this);
  }
  ~FakeMediaApp() override {
    MediaAppServices::setDelegate(nullptr);
    AppShellServices::setDelegate(nullptr);
  }
  // A copy would not be installed as a delegate, yet its destructor would clear the delegates of
  // the original.
  FakeMediaApp(const FakeMediaApp&) = delete;
  FakeMediaApp& operator=(const FakeMediaApp&) = delete;

  std::string activeTokenInfo() const override { return tokenInfo; }
  std::string activeUsername() const override { return username; }
  std::optional<ActiveAccount> activeUser() const override {
    // An empty token stands for nobody being signed in.
    if (tokenInfo.empty()) return std::nullopt;
    return ActiveAccount{true, tokenInfo};
  }
  std::string activePassword() const override { return " "; }
  void showNotification(const std::string& message, platform::ui::View&) override {
    // The notice is tried first, because the answer decides whether the event is logged as shown
    // or dropped.
    events.push_back((putUpNotice(message) ? "show " : "drop ") + message);
  }
  void hideNotification(platform::ui::View&) override {
    events.push_back("hide");
    takeDownNotice();
  }
  void setcurrentOrientation(int orientation) override { orientations.push_back(orientation); }
  int rotateMode() const override { return rotate; }
  ImageStore& imageStore() override { return images; }
  platform::graphics::Color navBarTintColor() const override { return platform::graphics::Color(0.1, 0.2, 0.3); }
  std::shared_ptr<platform::ui::ViewController> makeComposeView(const std::string& text) override {
    composedTexts.push_back(text);
    auto composer = std::make_shared<platform::ui::ViewController>();
    // Keeps the composer alive for the test after the caller lets go of it.
    composers.push_back(composer);
    return composer;
  }

  std::string tokenInfo;
  std::string username;
  int rotate = 0;
  std::vector<std::string> events;  // "show …", "drop …" (refused while one was up) and "hide", in order
  std::vector<int> orientations;
  ImageStore images;
  std::vector<std::string> composedTexts;
  std::vector<std::shared_ptr<platform::ui::ViewController>> composers;
};

}  // namespace veltrin::testing
