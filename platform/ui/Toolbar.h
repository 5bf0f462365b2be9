#pragma once
// A toolbar: a row of bar button items laid out left to right, flexible spaces sharing what is left.
#include <memory>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace platform::ui {

class Toolbar : public View {
 public:
  static constexpr double kHeight = 44;
  // Bar styles (the platform's values), shared with navigation bars.
  enum BarStyle : int { Default = 0, Black = 1, BlackTranslucent = 2 };

  Toolbar();
  explicit Toolbar(const Rect& frame);

  const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
  int barStyle() const { return barStyle_; }
  void setBarStyle(int style) { barStyle_ = style; }
  bool hasTintColor() const { return hasTint_; }
  const Color& tintColor() const { return tintColor_; }
  void setTintColor(const Color& color) { tintColor_ = color; hasTint_ = true; }
  // Back to the platform's own tint.
  void clearTintColor() { hasTint_ = false; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }

  void layoutSubviews() override;

 private:
  std::vector<std::shared_ptr<BarButtonItem>> items_;
  std::vector<std::shared_ptr<View>> itemViews_;
  int barStyle_ = Default;
  Color tintColor_;
  bool hasTint_ = false;
  bool translucent_ = false;
};

}  // namespace platform::ui
