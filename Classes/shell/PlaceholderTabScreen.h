#pragma once
// A tab whose screen has not been built yet: a titled empty screen that notes what the shell asked of it.
#include <string>
#include <vector>

#include "Classes/shell/PlaceholderScreen.h"
#include "Classes/shell/TabScreen.h"

namespace veltrin {

class PlaceholderTabScreen : public PlaceholderScreen, public TabScreen {
 public:
  PlaceholderTabScreen(std::string title, Kind kind);

  Kind tabKind() const override { return kind_; }
  void initializeFirstLoad() override { calls_.push_back("initializeFirstLoad"); }
  void getTimeline() override { calls_.push_back("getTimeline"); }
  void getMessages() override { calls_.push_back("getMessages"); }
  void changeAccounts() override { calls_.push_back("changeAccounts"); }
  void reloadTable() override { calls_.push_back("reloadTable"); }
  void setTheme() override { calls_.push_back("setTheme"); }
  void clearBadges() override { calls_.push_back("clearBadges"); }
  void markAsRead() override { calls_.push_back("markAsRead"); }
  void handleTabBarAction() override { calls_.push_back("handleTabBarAction"); }
  void firstLaunch() override { calls_.push_back("firstLaunch"); }
  void updateSearch(const std::string& query) override { calls_.push_back("updateSearch:" + query); }

  // What the shell sent, in order.
  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }

 private:
  Kind kind_;
  std::vector<std::string> calls_;
};

}  // namespace veltrin
