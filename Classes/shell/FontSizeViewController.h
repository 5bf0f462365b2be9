#pragma once
// The text size of the timelines, 15 to 28 points. It takes effect at the next start, which an alert
// explains after every choice; the screen shows its own last choice meanwhile.
#include <string>
#include <vector>

#include "Classes/shell/SingleChoiceViewController.h"

namespace veltrin {

class FontSizeViewController : public SingleChoiceViewController {
 public:
  static constexpr int kSmallest = 15;
  static constexpr const char* kRestartTitle = "Notice!";
  static const char* const kRestartMessage;

  FontSizeViewController();

  void viewDidLoad() override;

  const std::vector<std::string>& sizes() const { return sizes_; }
  int fontSet() const { return fontSet_; }

 protected:
  int currentValue() const override { return fontSet_; }
  void choose(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;

 private:
  std::vector<std::string> sizes_;
  int fontSet_ = 0;
};

}  // namespace veltrin
