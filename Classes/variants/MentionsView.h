#pragma once
// The mentions tab: the home timeline over the shell's mentions, the service's mentions timeline and the
// storedmentions cache. Its own: a float scroll key synchronised at once, no move to the first row after a
// refresh, no mention background, a composer that refreshes it, and deletions applied once confirmed.
#include <memory>

#include "Classes/compose/ComposeView.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/variants/VariantsAppServices.h"

namespace veltrin {

class MentionsView : public TimeLineView, public ComposeViewDelegate {
 public:
  static std::shared_ptr<MentionsView> create();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                          const IndexPath& indexPath) override;
  void saveScrollPosition() override;
  void scrollToSavedPosition() override;
  void refreshContent() override { getTimeline(); }
  void newTweet() override;
  // Asks the service to delete the pane's status; the row and its cache row go once it confirms.
  void deleteTweet() override;
  void wasDeleted(TwitterClient& client, TwitterClient::Result result);

 protected:
  TimelineList& timelineList() override;
  int timelineKind() const override { return 1; }
  void storeStatus(DBHandlerUpdate& db, const std::string& account, const MyStatus& status) override;
  void markAllStoredRead(DBHandlerUpdate& db, const std::string& account) override;
  void markStoredRead(DBHandlerUpdate& db, const MyStatus& status, const std::string& account) override;
  void markStoredReadByID(DBHandlerUpdate& db, const std::string& statusID) override;
  void deleteStoredGap(DBHandlerUpdate& db, const MyStatus& gap) override;
  std::string lastVisitedKey() const override;
  bool followsScrollToTop() const override { return false; }

  VariantsAppServices& variants() const { return *VariantsAppServices::getDelegate(); }

 private:
  std::uint64_t deletingID_ = 0;
};

}  // namespace veltrin
