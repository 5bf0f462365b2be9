#pragma once
// A screen that has not been built yet: an empty view with its title across the top, so that what the
// shell opens can be seen and tested before the screen exists.
#include <string>

#include "platform/ui/ViewController.h"

namespace veltrin {

class PlaceholderScreen : public platform::ui::ViewController {
 public:
  explicit PlaceholderScreen(std::string title, std::string detail = {});
  // What the screen was opened with (a URL, a text, a name).
  const std::string& detail() const { return detail_; }
  void loadView() override;

 private:
  std::string detail_;
};

}  // namespace veltrin
