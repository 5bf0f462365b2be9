#pragma once
// A sheet of buttons that asks the user to choose. On the tablet it shows beside what it was shown from
// (a rectangle of a view, a bar item, a view, the tab bar or a toolbar) and a tap outside it answers
// with the cancel index (−1 when it has no cancel button). Buttons keep the order they were added in:
// the destructive button first, then the others, then the cancel button.
//
// A visible sheet is kept alive by the system until it is dismissed; make sheets with std::make_shared.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/ButtonTitles.h"
#include "platform/ui/View.h"

namespace platform::ui {

class BarButtonItem;
class TabBar;
class Toolbar;

class ActionSheet : public View {
 public:
  enum class Anchor { None, Rect, BarButtonItem, View, TabBar, Toolbar };
  enum Style : int { Automatic = -1, Default = 0, BlackTranslucent = 1, BlackOpaque = 2 };
  static constexpr double kButtonHeight = 44;
  static constexpr double kWidth = 272;

  ActionSheet();
  // Empty titles mean no such button.
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, const std::string& cancelButtonTitle,
              const std::string& destructiveButtonTitle, const std::vector<std::string>& otherButtonTitles);
  ~ActionSheet() override;

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  ActionSheetDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
  int actionSheetStyle() const { return style_; }
  void setActionSheetStyle(int style) { style_ = style; }

  // Returns the new button's index.
  int addButtonWithTitle(const std::string& title) { return buttons_.add(title); }
  int numberOfButtons() const { return buttons_.count(); }
  // Empty for an index out of range.
  std::string buttonTitleAtIndex(int index) const { return buttons_.at(index); }
  const std::vector<std::string>& buttonTitles() const { return buttons_.all(); }
  int cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(int index) { cancelIndex_ = index; }
  int destructiveButtonIndex() const { return destructiveIndex_; }
  void setDestructiveButtonIndex(int index) { destructiveIndex_ = index; }
  // The first button that is neither the cancel nor the destructive one; −1 when none.
  int firstOtherButtonIndex() const { return buttons_.firstOther(cancelIndex_, destructiveIndex_); }

  void showFromRect(const Rect& rect, View* inView, bool animated);
  void showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated);
  void showInView(View* view);
  void showFromTabBar(TabBar* tabBar);
  void showFromToolbar(Toolbar* toolbar);
  bool isVisible() const { return visible_; }
  // Closes the sheet as though `index` had been chosen; the delegate hears of that index, −1 included.
  void dismissWithClickedButtonIndex(int index, bool animated);

  // Where the sheet was last shown from.
  Anchor anchor() const { return anchor_; }
  Rect anchorRect() const { return anchorRect_; }  // in the anchor view's coordinates
  View* anchorView() const { return anchorView_.lock().get(); }
  BarButtonItem* anchorItem() const { return anchorItem_.lock().get(); }
  // What it was shown from, in window coordinates (a bar item where its bar shows it).
  Rect anchorInWindow() const;
  // The Popover::ArrowDirection of its arrow when it shows as a popover at a control; 0 otherwise.
  int arrowDirection() const { return visible_ ? arrowDirection_ : 0; }

  // --- The person using the sheet (the test driver and the display)
  // A tap on a button; false when the sheet is not visible or there is no such button.
  bool tapButton(int index);
  bool tapButton(const std::string& title);
  // A tap outside the sheet: the cancel index is chosen.
  bool tapOutside();

  // The sheets on screen now, oldest first.
  static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();
  // Places the visible sheets again where they were shown from (after the interface turned).
  static void reposition();

 private:
  void show(Anchor anchor, const Rect& rect, View* view);
  void place(View* view);
  void finish(int index);

  std::string title_;
  std::weak_ptr<ActionSheetDelegate> delegate_;
  ButtonTitles buttons_;
  int cancelIndex_ = -1;
  int destructiveIndex_ = -1;
  int style_ = Automatic;
  bool visible_ = false;
  Anchor anchor_ = Anchor::None;
  Rect anchorRect_;
  std::weak_ptr<View> anchorView_;
  std::weak_ptr<BarButtonItem> anchorItem_;
  int arrowDirection_ = 0;
};

}  // namespace platform::ui
