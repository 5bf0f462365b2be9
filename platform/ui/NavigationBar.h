#pragma once
// A navigation bar: a stack of navigation items, the top one shown with its title and buttons, and a
// back button made from the item below. Navigation controllers keep it in step with their screens.
#include <memory>
#include <vector>

#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace platform::ui {

class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  static constexpr double kItemHeight = 30;
  static constexpr double kItemMargin = 5;

  NavigationBar();
  explicit NavigationBar(const Rect& frame);

  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
  void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated = false);
  std::shared_ptr<NavigationItem> popNavigationItem(bool animated = false);
  std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
  std::shared_ptr<NavigationItem> backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
  }
  // The title the back button shows: the back item's own back button title, else its title.
  std::string backButtonTitle() const;
  // Where the top item's left or right button shows, in the bar's bounds; empty for any other item.
  Rect rectForBarButtonItem(const BarButtonItem& item) const;
  // How wide a button of the bar is: its own width, its custom view's, else as its word or image needs.
  static double widthOfBarButtonItem(const BarButtonItem& item);

  int barStyle() const { return barStyle_; }
  void setBarStyle(int style) { barStyle_ = style; }
  bool hasTintColor() const { return hasTint_; }
  const Color& tintColor() const { return tintColor_; }
  void setTintColor(const Color& color) { tintColor_ = color; hasTint_ = true; }
  // Back to the bar's own colour (a tint of nil).
  void resetTintColor() { hasTint_ = false; }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }

 private:
  std::vector<std::shared_ptr<NavigationItem>> items_;
  int barStyle_ = 0;
  Color tintColor_;
  bool hasTint_ = false;
  bool translucent_ = false;
};

}  // namespace platform::ui
