#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/ui/TabBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {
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
  if (anchor != Anchor::BarButtonItem) anchorItem_.reset();
  anchor_ = anchor;
  anchorRect_ = rect;
  anchorView_ = view ? view->sharedAs<View>() : nullptr;
  if (view && (anchor == Anchor::TabBar || anchor == Anchor::Toolbar)) anchorRect_ = view->bounds();

  auto keepDelegate = delegate_.lock();
  if (keepDelegate) keepDelegate->willPresentActionSheet(*this);
  auto& shown = shownSheets();
  if (std::find(shown.begin(), shown.end(), self) == shown.end()) shown.push_back(self);
  visible_ = true;

  // The sheet sits beside its anchor in the anchor's window.
  Window* window = view ? view->window() : nullptr;
  if (!window) window = Window::keyWindow();
  double height = (title_.empty() ? 0 : kButtonHeight) + kButtonHeight * double(buttons_.count());
  Point origin = view ? view->convertPointToView(Point{anchorRect_.midX(), anchorRect_.maxY()}, nullptr) : Point{};
  setFrame(Rect(origin.x - kWidth / 2, origin.y, kWidth, height));
  if (window) window->addSubview(self);
  if (keepDelegate) keepDelegate->didPresentActionSheet(*this);
}

void ActionSheet::finish(int index) {
  auto self = sharedAs<ActionSheet>();  // the delegate may drop its reference while being told
  auto delegate = delegate_.lock();
  if (delegate) delegate->actionSheetClickedButtonAtIndex(*this, index);
  if (delegate) delegate->actionSheetWillDismissWithButtonIndex(*this, index);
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

}  // namespace platform::ui
