#pragma once
// What the shell asks of a screen in its tab bar. Each tab screen implements it; the shell finds it on
// the tab's controller and sends the refresh, account, theme and badge changes through it. Every call is
// optional for a screen.
#include <cstdint>
#include <string>

namespace veltrin {

class TabScreen {
 public:
  // The kinds the tab bar treats apart (the mark-all sheet, the list picker).
  enum class Kind { Home, Mentions, Messages, Lists, Other };

  virtual ~TabScreen() = default;

  virtual Kind tabKind() const { return Kind::Other; }
  virtual void initializeFirstLoad() {}
  virtual void getTimeline() {}
  virtual void getMessages() {}
  virtual void changeAccounts() {}
  virtual void reloadTable() {}
  virtual void setTheme() {}
  virtual void clearBadges() {}
  virtual void markAsRead() {}
  virtual void handleTabBarAction() {}
  virtual void firstLaunch() {}
  virtual void updateSearch(const std::string& /*query*/) {}
  // A status of the list was deleted on another screen.
  virtual void statusDeleted(std::uint64_t /*statusID*/) {}
};

}  // namespace veltrin
