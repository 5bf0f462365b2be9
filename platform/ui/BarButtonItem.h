#pragma once
// A button of a toolbar or navigation bar: a system item (0-23), a title or an image in a style (plain,
// bordered, done), or a custom view. A tap runs its action unless the item is disabled or the action's
// target is gone. In a bar the item shows as itemView(): its custom view, or a button made for it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/BarItem.h"

namespace platform::ui {

class Button;
class View;

class BarButtonItem : public BarItem {
 public:
  enum class SystemItem : int {
    Done = 0, Cancel = 1, Edit = 2, Save = 3, Add = 4, FlexibleSpace = 5, FixedSpace = 6, Compose = 7, Reply = 8,
    Action = 9, Organize = 10, Bookmarks = 11, Search = 12, Refresh = 13, Stop = 14, Camera = 15, Trash = 16,
    Play = 17, Pause = 18, Rewind = 19, FastForward = 20, Undo = 21, Redo = 22, PageCurl = 23,
  };
  enum class Style : int { Plain = 0, Bordered = 1, Done = 2 };
  using Action = std::function<void(BarButtonItem& sender)>;

  BarButtonItem() = default;
  static std::shared_ptr<BarButtonItem> withTitle(std::string title, Style style = Style::Bordered);
  static std::shared_ptr<BarButtonItem> withImage(const Image& image, Style style = Style::Plain);
  static std::shared_ptr<BarButtonItem> withSystemItem(SystemItem item);
  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);

  // Sets the action; a null target means the action always runs.
  void setAction(std::weak_ptr<void> target, Action action);
  template <typename T>
  void setAction(const std::shared_ptr<T>& target, void (T::*method)(BarButtonItem&)) {
    std::weak_ptr<T> weak = target;
    setAction(std::weak_ptr<void>(target), [weak, method](BarButtonItem& sender) {
      if (auto t = weak.lock()) ((*t).*method)(sender);
    });
  }
  bool hasAction() const { return static_cast<bool>(action_); }
  // A person's tap: runs the action when enabled and its target lives; returns whether it ran.
  bool tap();

  bool isSystemItem() const { return systemItem_.has_value(); }
  // The word a system item shows instead of a glyph ("Done", "Cancel", ...); empty for glyph items.
  static std::string systemItemTitle(SystemItem item);
  // Meaningful only when isSystemItem().
  SystemItem systemItem() const { return systemItem_.value_or(SystemItem::Done); }
  bool isSpace() const {
    return systemItem_ == SystemItem::FlexibleSpace || systemItem_ == SystemItem::FixedSpace;
  }
  Style style() const { return style_; }
  void setStyle(Style style) { style_ = style; }
  double width() const { return width_; }
  void setWidth(double width) { width_ = width; }
  const Color& tintColor() const { return tintColor_; }
  void setTintColor(const Color& color) { tintColor_ = color; }
  const std::shared_ptr<View>& customView() const { return customView_; }
  // A custom view that is a control follows the item's enabled flag.
  void setCustomView(std::shared_ptr<View> view);

  void setEnabled(bool enabled) override;
  void setTitle(std::string title) override;
  void setImage(const Image& image) override;
  // The view that shows the item in a bar (null for spaces).
  std::shared_ptr<View> itemView();

 private:
  void refreshButton();
  void applyEnabledToCustomView();

  std::optional<SystemItem> systemItem_;
  Style style_ = Style::Plain;
  double width_ = 0;
  Color tintColor_;
  std::shared_ptr<View> customView_;
  std::shared_ptr<Button> button_;
  std::weak_ptr<void> target_;
  bool hasTarget_ = false;
  Action action_;
};

}  // namespace platform::ui
