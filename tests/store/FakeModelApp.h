#pragma once
// A stand-in application shell for the model objects: an active account, font size, theme and
// orientation a test sets, and a record of the taps routed through showURL. Installed for its lifetime.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/store/ModelAppServices.h"

namespace veltrin::testing {

class FakeModelApp : public ModelAppServices {
 public:
  explicit FakeModelApp(std::optional<std::string> active = std::string("bob")) : active_(std::move(active)) {
    ModelAppServices::setDelegate(this);
  }
  ~FakeModelApp() override { ModelAppServices::setDelegate(nullptr); }
  FakeModelApp(const FakeModelApp&) = delete;
  FakeModelApp& operator=(const FakeModelApp&) = delete;

  std::optional<std::string> activeUsername() const override { return active_; }
  std::optional<std::string> myMentionString() const override {
    if (!active_) return std::nullopt;
    return "@" + *active_;
  }
  int fontSize() const override { return fontSizeSetting; }
  int theTheme() const override { return theme; }
  int getCurrentOrientation() const override { return orientation; }
  void showURL(const std::string& text, int type) override { shown.emplace_back(text, type); }

  int fontSizeSetting = 18;
  int theme = 0;
  int orientation = 0;
  std::vector<std::pair<std::string, int>> shown;

 private:
  std::optional<std::string> active_;
};

}  // namespace veltrin::testing
