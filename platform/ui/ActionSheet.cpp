/*
 * Shows button sheets, places them and reports the choice to the delegate. Each way of showing
 * records an anchor and goes through show, which lists the sheet, places it and adds it to a
 * window. Taps and dismissal from code all end in finish, which takes the sheet off the window and
 * the list again. The list is shared by all sheets, and reposition uses it to place each one anew
 * from its stored anchor.
 */
#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/ui/Popover.h"
#include "platform/ui/PopoverPlacement.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
// Holds strong references, so a sheet stays alive here until finish erases it.
std::vector<std::shared_ptr<ActionSheet>>& shownSheets() {
  static std::vector<std::shared_ptr<ActionSheet>> list;
  return list;
}
}  // namespace

ActionSheet::ActionSheet() = default;

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         const std::string& cancelButtonTitle, const std::string& destructiveButtonTitle,
                         const std::vector<std::string>& otherButtonTitles)
    : title_(std::move(title)), delegate_(std::move(delegate)) {
  // Each index is the position at which the button was added: "Delete", then "Copy" and "Move",
  // then "Cancel" get 0, 1, 2 and 3.
  if (!destructiveButtonTitle.empty()) destructiveIndex_ = addButtonWithTitle(destructiveButtonTitle);
  for (const auto& other : otherButtonTitles) addButtonWithTitle(other);
  if (!cancelButtonTitle.empty()) cancelIndex_ = addButtonWithTitle(cancelButtonTitle);
}

ActionSheet::~ActionSheet() = default;

void ActionSheet::showFromRect(const Rect& rect, View* inView, bool) { show(Anchor::Rect, rect, inView); }

void ActionSheet::showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool) {
  anchorItem_ = item;
  show(Anchor::BarButtonItem, Rect(), nullptr);
}

void ActionSheet::showInView(View* view) { show(Anchor::View, view ? view->bounds() : Rect(), view); }

void ActionSheet::showFromTabBar(TabBar* tabBar) { show(Anchor::TabBar, Rect(), tabBar); }

void ActionSheet::showFromToolbar(Toolbar* toolbar) { show(Anchor::Toolbar, Rect(), toolbar); }

void ActionSheet::show(Anchor anchor, const Rect& rect, View* view) {
  auto self = sharedAs<ActionSheet>();
  if (!self) return;  // only sheets owned by a shared_ptr can stay on screen
  // Otherwise a sheet once shown from a bar item would still report that item through anchorItem.
  if (anchor != Anchor::BarButtonItem) anchorItem_.reset();
  anchor_ = anchor;
  anchorRect_ = rect;
  anchorView_ = view ? view->sharedAs<View>() : nullptr;
  if (view && (anchor == Anchor::TabBar || anchor == Anchor::Toolbar)) anchorRect_ = view->bounds();

  // One lock covers both calls, so the delegate lives until the sheet is presented even if its
  // owner lets go in between.
  auto keepDelegate = delegate_.lock();
  if (keepDelegate) keepDelegate->willPresentActionSheet(*this);
  auto& shown = shownSheets();
  // Showing a sheet that is already up moves it to the new anchor without listing it twice.
  if (std::find(shown.begin(), shown.end(), self) == shown.end()) shown.push_back(self);
  visible_ = true;

  Window* window = view ? view->window() : nullptr;
  // A bar item comes with no view, and a view may be in no window; the key window then takes the
  // sheet.
  if (!window) window = Window::keyWindow();
  place(view);
  if (window) window->addSubview(self);
  if (keepDelegate) keepDelegate->didPresentActionSheet(*this);
}

// From a control, a bar item or a rectangle the sheet is a popover beside it; in a view it sits in the
// middle of that view, and from a tab bar or toolbar in the middle of the screen; always on the screen.
void ActionSheet::place(View* view) {
  // A title takes one row like a button: a title and three buttons make 4 * 44 = 176.
  double height = (title_.empty() ? 0 : kButtonHeight) + kButtonHeight * double(buttons_.count());
  Rect area = PopoverPlacement::screenArea();
  arrowDirection_ = 0;
  if (anchor_ == Anchor::Rect || anchor_ == Anchor::BarButtonItem) {
    Rect target = anchorInWindow();
    auto placement = PopoverPlacement::place(target, Size{kWidth, height}, Popover::ArrowAny, area);
    arrowDirection_ = placement.arrowDirection;
    setFrame(placement.frame);
    return;
  }
  Rect host = area;
  // Centres on the part of the view that lies on the screen; when none does, the whole screen area
  // stays the host.
  if (anchor_ == Anchor::View && view) {
    Rect inWindow = view->convertRectToView(view->bounds(), nullptr);
    double left = std::max(inWindow.minX(), area.minX()), top = std::max(inWindow.minY(), area.minY());
    double right = std::min(inWindow.maxX(), area.maxX()), bottom = std::min(inWindow.maxY(), area.maxY());
    if (right > left && bottom > top) host = Rect(left, top, right - left, bottom - top);
  }
  double h = std::min(height, area.height());
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires. In an area starting at 0, a host centred at 100 gives 100 - 136 = -36, which becomes
  // 0.
  double x = std::clamp(host.midX() - kWidth / 2, area.minX(), std::max(area.minX(), area.maxX() - kWidth));
  double y = std::clamp(host.midY() - h / 2, area.minY(), std::max(area.minY(), area.maxY() - h));
  setFrame(Rect(x, y, kWidth, h));
}

Rect ActionSheet::anchorInWindow() const {
  auto item = anchor_ == Anchor::BarButtonItem ? anchorItem_.lock() : nullptr;
  return PopoverPlacement::anchorInWindow(item.get(), anchorView_.lock().get(), anchorRect_);
}

void ActionSheet::finish(int index) {
  auto self = sharedAs<ActionSheet>();  // the delegate may drop its reference while being told
  auto delegate = delegate_.lock();
  if (delegate) delegate->actionSheetClickedButtonAtIndex(*this, index);
  if (delegate) delegate->actionSheetWillDismissWithButtonIndex(*this, index);
  // The sheet is off the window and the list before the last call, so a delegate can show it again
  // from there.
  visible_ = false;
  removeFromSuperview();
  auto& shown = shownSheets();
  shown.erase(std::remove(shown.begin(), shown.end(), self), shown.end());
  if (delegate) delegate->actionSheetDidDismissWithButtonIndex(*this, index);
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool) {
  if (!visible_) return;
  finish(index);
}

bool ActionSheet::tapButton(int index) {
  if (!visible_ || !buttons_.contains(index)) return false;
  finish(index);
  return true;
}

bool ActionSheet::tapButton(const std::string& title) {
  int index = buttons_.indexOf(title);
  return index >= 0 && tapButton(index);
}

bool ActionSheet::tapOutside() {
  if (!visible_) return false;
  finish(cancelIndex_);
  return true;
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() { return shownSheets(); }

void ActionSheet::reposition() {
  // An anchor view that has gone arrives as null, and a sheet shown in it then moves to the middle
  // of the screen area.
  for (auto& sheet : visibleSheets()) sheet->place(sheet->anchorView());
}

}  // namespace platform::ui
