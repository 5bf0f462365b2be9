#pragma once
// A tab's item in a tab bar: title, image, or a system item (0-11), and a badge text (none by default).
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/BarItem.h"

namespace platform::ui {

class TabBarItem : public BarItem {
 public:
  enum class SystemItem : int {
    More = 0, Favorites = 1, Featured = 2, TopRated = 3, Recents = 4, Contacts = 5, History = 6, Bookmarks = 7,
    Search = 8, Downloads = 9, MostRecent = 10, MostViewed = 11,
  };

  TabBarItem() = default;
  TabBarItem(std::string title, const Image& image, int tag);
  TabBarItem(SystemItem item, int tag);

  bool isSystemItem() const { return systemItem_.has_value(); }
  SystemItem systemItem() const { return systemItem_.value_or(SystemItem::More); }

  // No value: no badge.
  const std::optional<std::string>& badgeValue() const { return badgeValue_; }
  void setBadgeValue(std::optional<std::string> badge) { badgeValue_ = std::move(badge); }

 private:
  std::optional<SystemItem> systemItem_;
  std::optional<std::string> badgeValue_;
};

}  // namespace platform::ui
