#pragma once
// Where the parts of views that draw their own insides sit: a navigation bar's back button, title and
// items, a tab bar's items, an alert's and an action sheet's buttons, a segmented control's segments, a
// search bar's field and buttons. The painters draw there and the window host hits there, so a click
// lands on what was drawn under it.
#include <vector>

#include "platform/display/DrawingKit.h"

namespace platform::ui {
class ActionSheet;
class AlertView;
class NavigationBar;
class SearchBar;
class SegmentedControl;
class TabBar;
class View;
}  // namespace platform::ui

namespace platform::display {

class ChromeLayout {
 public:
  struct NavigationBarParts {
    Rect back, left, title, right;  // empty rectangles for parts not shown
  };
  static NavigationBarParts navigationBar(const ui::NavigationBar& bar);
  static std::vector<Rect> tabBarItems(const ui::TabBar& bar);

  struct AlertParts {
    Rect title, message;
    std::vector<Rect> inputs;
    std::vector<Rect> buttons;  // by button index
  };
  static AlertParts alert(const ui::AlertView& alert);
  struct SheetParts {
    Rect title;
    std::vector<Rect> buttons;  // by button index
  };
  static SheetParts actionSheet(const ui::ActionSheet& sheet);
  static std::vector<Rect> segments(const ui::SegmentedControl& control);

  struct SearchBarParts {
    // `clear`: the circled x at the field's end, there while the field holds text.
    Rect field, cancel, clear;
    std::vector<Rect> scopes;
  };
  static SearchBarParts searchBar(const ui::SearchBar& bar);

  // A person's tap at `point` (the view's own coordinates) on a drawn part of `view`: runs what that
  // part does and returns true; false when the point holds no such part (the view takes the touch).
  static bool tap(ui::View& view, Point point);
  // The back button `bar` draws (its top item has no left item and keeps the back button), pressed as a tap
  // on it presses it; false when the bar draws none.
  static bool tapBackButton(ui::NavigationBar& bar);

  // The bold 12 pt type of bar items and scope buttons: the layout measures in it, the painters draw in it.
  static const Font& barItemFont();

  static constexpr double kBarItemHeight = 30;
  static constexpr double kTabItemWidth = 76;
  static constexpr double kTabItemGap = 34;
  static constexpr double kAlertButtonHeight = 43;
  static constexpr double kSearchScopeHeight = 44;
};

}  // namespace platform::display
