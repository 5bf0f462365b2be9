#pragma once
// The pull-to-refresh header of the profile area's lists: a header above the table's content that turns
// to "release" past −65 pt while the user drags, and holds a 60 pt top inset while the refresh it started
// loads. The screen decides whether a release may refresh (it sends nothing while a request runs).
#include <memory>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace veltrin {

class ProfilePullHeader {
 public:
  enum State : int { Pulling = 0, Normal = 1, Loading = 2 };
  static constexpr double kThreshold = -65;
  static constexpr double kLoadingInset = 60;
  static constexpr double kReplyResetSeconds = 0.2;

  // Adds the header (the shell's, else a plain view) above the table's content, once per table.
  void attach(platform::ui::TableView& table);
  void detach() { header_.reset(); }
  const std::shared_ptr<platform::ui::View>& view() const { return header_; }
  int state() const { return state_; }
  bool isReloading() const { return reloading_; }
  void setReloading(bool reloading) { reloading_ = reloading; }

  void didScroll(platform::ui::ScrollView& scrollView);
  // A release far enough up while no pull refresh runs and the screen is idle.
  bool releaseStartsRefresh(platform::ui::ScrollView& scrollView, bool busy) const;
  // The refresh started: the loading look and the inset that keeps the header in view.
  void startLoading(platform::ui::ScrollView& scrollView);
  // The first page answered: the inset goes back and the header rests.
  void finishLoading(platform::ui::ScrollView* scrollView, double duration = kReplyResetSeconds);

 private:
  void setState(int state);

  std::shared_ptr<platform::ui::View> header_;
  int state_ = Normal;
  bool reloading_ = false;
};

}  // namespace veltrin
