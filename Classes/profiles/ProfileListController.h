#pragma once
// The paged lists of the profile area (the users a name follows or who follow it, the timeline lists):
// one request at a time, the first page asked for 0.1 s after the view loads, a pull-to-refresh header
// under a Close button, and a "Load More" row at the end.
#include <memory>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "ProfileLoadMoreRow.h"
#include "ProfilePullHeader.h"
#include "ProfileTableController.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"

namespace veltrin {

class ProfileListController : public ProfileTableController {
 public:
  static constexpr double kFirstPageDelay = 0.1;

  ~ProfileListController() override;

  bool isBusy() const { return twitterClient_ != nullptr; }
  bool isReloading() const { return pullHeader_.isReloading(); }
  void setReloading(bool reloading) { pullHeader_.setReloading(reloading); }
  int pullHeaderState() const { return pullHeader_.state(); }
  const std::shared_ptr<platform::ui::View>& pullRefreshHeader() const { return pullHeader_.view(); }
  const std::shared_ptr<platform::ui::ActivityIndicator>& loadingmore() const { return loadingmore_; }

  void viewDidUnload() override;
  // Starts the list again from its first page; nothing while a request runs.
  virtual void doRefresh() = 0;
  void dismissView();
  // A new composer presented over the navigation controller, for a new tweet.
  void composeMessage();
  static constexpr double kFinishedLoadingSeconds = 5.0;
  // Ends a refresh: the inset back to zero over 5.0 s. The replies end theirs over 0.2 s (endPullRefresh).
  void dataSourceDidFinishLoadingNewData();

 protected:
  explicit ProfileListController(std::string interfaceFile);

  // The Close button and the pull-to-refresh header.
  void installCloseAndPullHeader();
  void scheduleFirstPage();
  // A reply's end of a refresh: the header normal again and the inset back to zero over 0.2 s.
  void endPullRefresh() { pullHeader_.finishLoading(tableView.get()); }
  // A drag released far enough up while idle starts a refresh under the header.
  void refreshOnRelease(platform::ui::ScrollView& scrollView);
  // The "Load More" row just made, kept for the next page.
  std::shared_ptr<platform::ui::TableViewCell> keepLoadMoreRow(const ProfileLoadMoreRow& row);

  std::shared_ptr<TwitterClient> twitterClient_;
  std::shared_ptr<platform::ui::ActivityIndicator> loadingmore_;
  ProfilePullHeader pullHeader_;

 private:
  std::shared_ptr<platform::ui::TableViewCell> loadMoreCell_;
  std::shared_ptr<platform::ui::Label> lm_;
  std::shared_ptr<platform::foundation::Timer> firstPageTimer_;
};

}  // namespace veltrin
