#pragma once
// The favourites tab: the home timeline over the shell's favourites, paged by page number with a
// Load More row, every tweet read, the first page kept in storedfaves, and a tweet un-favourited here
// leaving the list, the table and the cache once the service confirms.
#include <memory>
#include <optional>

#include "Classes/compose/ComposeView.h"
#include "Classes/variants/LoadMoreTimelineView.h"
#include "Classes/variants/VariantsAppServices.h"
#include "platform/ui/PopoverDelegate.h"

namespace veltrin {

class FavoritesView : public LoadMoreTimelineView, public ComposeViewDelegate {
 public:
  static std::shared_ptr<FavoritesView> create();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // The template's look; the accounts button takes the other look's icon.
  void setTheme() override;
  void changeAccounts() override;
  void refreshContent() override { getTimeline(); }
  void newTweet() override;
  // The settings button stays disabled while its popover is open.
  void showSettings() override;
  void popoverControllerDidDismissPopover(platform::ui::Popover&) override;
  // No filter bar, no deletion of the user's own tweets, no drafts, no mark-all.
  Controls controls() const override { return {false, false, false, false}; }

  // --- pages
  void getTimeline() override;
  void timelineDidReceive(TwitterClient& client, TwitterClient::Result result);
  void getOlderTweets() override;
  void olderTweetsDidReceive(TwitterClient& client, TwitterClient::Result result);

  // --- rows
  int numberOfRows(platform::ui::TableView&, int section) override;
  void didSelectRow(platform::ui::TableView&, const IndexPath&) override;
  void saveScrollPosition() override;
  void scrollToSavedPosition() override;
  void goToPreviousTweet() override;
  void goToNextTweet() override;

  // --- favourite marks: from the pane (its status) and from a row
  void toggleFave() override;
  void wasFaved(TwitterClient& client, TwitterClient::Result result);
  void toggleFave(const std::shared_ptr<MyStatus>& status) override;
  void wasFaved2(TwitterClient& client, TwitterClient::Result result);

  int oldPage = 0;
  int lastRowVisited = 0;

 protected:
  TimelineList& timelineList() override;
  std::string lastVisitedKey() const override;
  void loadNewest() override { getTimeline(); }
  bool routesTweetPhoto() const override { return false; }
  bool hasUnreadState() const override { return false; }
  // The position is kept only when the screen disappears.
  void dragCameToRest() override {}
  int photoOrientation() const override { return 0; }

  VariantsAppServices& variants() const { return *VariantsAppServices::getDelegate(); }

 private:
  std::shared_ptr<FavoritesView> me() { return std::static_pointer_cast<FavoritesView>(shared_from_this()); }
  void showAlert(const std::string& text);
  // Removes the first favourite with the ID (list, cache, row); with movePane the pane then shows the
  // first favourite (or hides when none is left).
  void dropFavourite(std::uint64_t id, bool movePane = true);
  std::vector<std::shared_ptr<MyStatus>> readStatusesOf(const TwitterClient::Result& result, bool* isList);

  // The position restored as the view loaded, while the header stands open over the empty list in its
  // place: the first page's answer puts the list there.
  std::optional<double> restoredOffset_;
};

}  // namespace veltrin
