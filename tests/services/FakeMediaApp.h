#pragma once
// A recording stand-in for the shell's side of MediaAppServices: notices shown and hidden, the
// orientation flag, the composer asked for. Installs itself for its lifetime.
#include <memory>
#include <string>
#include <vector>

#include "Classes/services/MediaAppServices.h"
#include "platform/ui/ViewController.h"

namespace veltrin::testing {

class FakeMediaApp : public MediaAppServices {
 public:
  FakeMediaApp() { MediaAppServices::setDelegate(this); }
  ~FakeMediaApp() override { MediaAppServices::setDelegate(nullptr); }

  void showNotification(const std::string& message, platform::ui::View&) override {
    events.push_back("show " + message);
    if (!notice.empty()) return;  // one panel at a time
    notice = message;
  }
  void hideNotification(platform::ui::View&) override {
    events.push_back("hide");
    notice.clear();
  }
  void setcurrentOrientation(int orientation) override { orientations.push_back(orientation); }
  int rotateMode() const override { return rotate; }
  ImageStore& imageStore() override { return images; }
  platform::graphics::Color navBarTintColor() const override { return platform::graphics::Color(0.1, 0.2, 0.3); }
  std::shared_ptr<platform::ui::ViewController> makeComposeView(const std::string& text) override {
    composedTexts.push_back(text);
    auto composer = std::make_shared<platform::ui::ViewController>();
    composers.push_back(composer);
    return composer;
  }

  std::vector<std::string> events;
  std::string notice;  // the text on screen, empty when none
  std::vector<int> orientations;
  int rotate = 0;
  ImageStore images;
  std::vector<std::string> composedTexts;
  std::vector<std::shared_ptr<platform::ui::ViewController>> composers;
};

}  // namespace veltrin::testing
