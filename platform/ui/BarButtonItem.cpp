/*
 * Builds bar items, runs their tap actions and makes the view that stands for them in a bar. The
 * factories only store what they are given; a button is made on the first itemView call that needs
 * one, and from then on a new title, image or enabled flag reaches it through refreshButton. A
 * touch on that button comes back to tap, which decides whether the action runs.
 */
#include "platform/ui/BarButtonItem.h"

#include <algorithm>

#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Button.h"

namespace platform::ui {

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, Style style) {
  auto item = std::make_shared<BarButtonItem>();
  item->BarItem::setTitle(std::move(title));
  item->style_ = style;
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(const Image& image, Style style) {
  auto item = std::make_shared<BarButtonItem>();
  item->BarItem::setImage(image);
  item->style_ = style;
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(SystemItem system) {
  auto item = std::make_shared<BarButtonItem>();
  item->systemItem_ = system;
  item->style_ = system == SystemItem::Done ? Style::Done : Style::Bordered;
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->setCustomView(std::move(view));
  return item;
}

// A control shown for the item takes the item's state: a disabled item's button neither acts nor looks live.
void BarButtonItem::setCustomView(std::shared_ptr<View> view) {
  customView_ = std::move(view);
  // Only a disabled item imposes its flag here, so a control that arrives disabled stays so under
  // an enabled item until the item's setEnabled is next called.
  if (!isEnabled()) applyEnabledToCustomView();
}

void BarButtonItem::applyEnabledToCustomView() {
  if (auto* control = dynamic_cast<Control*>(customView_.get())) control->setEnabled(isEnabled());
}

void BarButtonItem::setAction(std::weak_ptr<void> target, Action action) {
  // An expired weak pointer looks the same whether a target was never given or has died since, so
  // the difference is noted now, before the move empties the parameter. tap refuses only in the
  // second case.
  hasTarget_ = !target.expired();
  target_ = std::move(target);
  action_ = std::move(action);
}

bool BarButtonItem::tap() {
  if (!isEnabled() || !action_ || isSpace()) return false;
  auto target = target_.lock();
  if (hasTarget_ && !target) return false;
  // The action may drop the last outside reference to this item or install another action, so the
  // item is kept alive and a copy of the action is run. shared_from_this requires the item to be
  // owned by a shared pointer.
  auto keep = std::static_pointer_cast<BarButtonItem>(shared_from_this());
  auto action = action_;
  action(*this);
  return true;
}

void BarButtonItem::setEnabled(bool enabled) {
  BarItem::setEnabled(enabled);
  applyEnabledToCustomView();
  refreshButton();
}

void BarButtonItem::setTitle(std::string title) {
  BarItem::setTitle(std::move(title));
  refreshButton();
}

void BarButtonItem::setImage(const Image& image) {
  BarItem::setImage(image);
  refreshButton();
}

std::string BarButtonItem::systemItemTitle(SystemItem item) {
  switch (item) {
    case SystemItem::Done: return "Done";
    case SystemItem::Cancel: return "Cancel";
    case SystemItem::Edit: return "Edit";
    case SystemItem::Save: return "Save";
    case SystemItem::Undo: return "Undo";
    case SystemItem::Redo: return "Redo";
    default: return {};
  }
}

void BarButtonItem::refreshButton() {
  if (!button_) return;
  // The title has to be set before sizeThatFits below, which measures the button's current one.
  button_->setTitle(title(), Control::Normal);
  button_->setEnabled(isEnabled());
  // The display draws the item's image itself, as a glyph in the bar's ink, dimmed while disabled.
  double natural = button_->sizeThatFits({}).width;
  if (!image().isNull()) natural = std::max(natural, image().size().width);
  // A system item's word is drawn by the display; the button is as wide as the word needs.
  if (std::string word = isSystemItem() ? systemItemTitle(systemItem()) : std::string(); !word.empty())
    natural = std::max(natural, graphics::StringDrawing::sizeWithFont(word, Font::boldSystemFont(12)).width);
  // A width set on the item wins. Otherwise a natural width of 50 gives 70, and one of 6 gives 30,
  // the minimum.
  double width = width_ > 0 ? width_ : std::max(30.0, natural + 20);
  button_->setFrame(Rect(button_->frame().origin, Size{width, 30}));
}

std::shared_ptr<View> BarButtonItem::itemView() {
  if (customView_) return customView_;
  if (isSpace()) return nullptr;
  if (!button_) {
    button_ = std::make_shared<Button>();
    button_->setTitleColor(Color::fromWhite(1, 0.4), Control::Disabled);
    // The item owns the button and the button owns this closure, so a strong pointer here would
    // keep both alive for good.
    std::weak_ptr<BarItem> weak = weak_from_this();
    button_->addTarget(std::weak_ptr<void>(), [weak](Control&) {
      if (auto item = std::static_pointer_cast<BarButtonItem>(weak.lock())) item->tap();
    }, Control::TouchUpInside);
    refreshButton();
  }
  return button_;
}

}  // namespace platform::ui
