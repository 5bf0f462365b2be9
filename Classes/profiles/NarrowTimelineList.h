#pragma once
// The narrow timeline list of the profile area: one section of compact status rows, the first page asked
// for 0.1 s after the view loads, a "Load More" row at the end, the row that stood in the middle brought
// back after a rotation, and a tap that opens the tweet. The user's tweets and favourites and the three
// retweet lists are its forms; each names its requests and where it departs from the others.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "Classes/detail/TweetViewController.h"
#include "ProfileListController.h"
#include "ProfileNotice.h"

namespace veltrin {

class NarrowTimelineList : public ProfileListController {
 public:
  using StatusList = TweetViewController::StatusList;
  static constexpr double kLoadMoreHeight = 56;
  static constexpr double kErrorSeconds = 1.0;

  const std::string& username() const { return username_; }
  void setUsername(std::string name) { username_ = std::move(name); }
  const StatusList& statuses() const { return theTweets_; }
  bool hasMore() const { return hasMore_; }
  int page() const { return page_; }
  int tweetsToLoad() const { return tweetsToLoad_; }
  // The row to bring back to the middle after a rotation; nullopt when the list stood at its top.
  const std::optional<platform::ui::IndexPath>& middleRow() const { return ip_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;

  void doRefresh() override;
  void getTimeline();
  void timelineDidReceive(TwitterClient& client, TwitterClient::Result obj);
  void getOlderTweets();
  void olderTweetsDidReceive(TwitterClient& client, TwitterClient::Result obj);
  void dismissError();
  void performRotationActions();
  void performSecond();
  std::vector<platform::ui::IndexPath> getTableIndexes();
  void reloadTable();
  void cancelConnection();
  static constexpr double kImageSide = 48;
  // A new 48×48 picture of the image drawn at its own size, clipped to corners of radius 3.
  static platform::graphics::Image convertImage(const platform::graphics::Image& image);
  // An image with a side above 48 scaled so its shorter side is 48 and centred in 48×48; others unchanged.
  static platform::graphics::Image resizeImage(const platform::graphics::Image& image);

  // Table
  int numberOfSections(platform::ui::TableView&) override { return 1; }
  int numberOfRows(platform::ui::TableView& table, int section) override;
  double heightForRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                          const platform::ui::IndexPath& indexPath) override;
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool willDecelerate) override;

 protected:
  // Where the forms differ.
  struct Form {
    const char* title;
    int firstPageSize;
    const char* loadingNotice;
    bool pullToRefresh;          // else a refresh bar button after the first reply
    bool blankButtonWhileLoading;  // the refresh button gives way to an idle spinner during a refresh
    bool spinnerOnLoadMore;
    bool insertsFirstPage;       // a short first page is inserted; else the table is reloaded
    bool olderNeedsRows;         // no older page is asked for while the list is empty
    bool detailGetsList;         // the detail screen may take a deleted status out of this list
  };
  NarrowTimelineList(const char* interfaceFile, Form form);

  // Sends the first page (older false) or the page after the oldest row.
  virtual void sendPage(TwitterClient& client, bool older) = 0;
  // A first page was accepted; false when it is to be ignored.
  virtual bool acceptsFirstPage(std::size_t count);
  // An older page arrived with `count` statuses.
  virtual void olderPageArrived(std::size_t count) { hasMore_ = count > 0; }
  // Whether the "Load More" row follows the statuses.
  virtual bool showsLoadMoreRow() const { return true; }
  // max_id (the oldest row's ID − 1), page "1", count "20"; nothing when there is no such ID.
  TwitterClient::Params olderParams() const;

  bool hasMore_ = false;
  int page_ = 1;
  int tweetsToLoad_;

 private:
  void startRequest(bool older);
  void showErrorNotice(const std::string& text);
  // The statuses of a reply; nullopt when it is not an array of status dictionaries.
  static std::optional<StatusList> statusesOf(const TwitterClient::Result& obj);
  void reportError(TwitterClient& client);
  void setRefreshButton();

  Form form_;
  std::string username_;
  StatusList theTweets_;
  // Row heights by status ID, measured on first use.
  std::unordered_map<std::uint64_t, double> portraitHeights_, landscapeHeights_;
  int midVis_ = 0;
  bool scrollToCellNotSet_ = true;
  std::optional<platform::ui::IndexPath> ip_;
  std::shared_ptr<platform::ui::ActivityIndicator> loading_;
  ProfileNotice notice_;
};

}  // namespace veltrin
