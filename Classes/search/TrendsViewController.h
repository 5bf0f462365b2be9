#pragma once
// The "Twitter Trends" picker: the service's current trend names, kept by the shell; fetched when none
// are held or on refresh. A picked name goes to the delegate.
#include <memory>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/search/SearchPickerDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class TrendsViewController : public platform::ui::ViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 44;

  static void registerInterfaceFile();
  static std::shared_ptr<TrendsViewController> initWithDelegate(std::weak_ptr<SearchPickerDelegate> delegate);
  TrendsViewController();
  ~TrendsViewController() override;
  void buildInterface();

  void viewDidLoad() override;
  void reloadTrends();
  void getCurrentTrends();
  void currentTrendsDidReceive(TwitterClient& client, TwitterClient::Result result);
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void didReceiveMemoryWarning() override;
  void viewDidUnload() override { tableView.reset(); }

  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                         const platform::ui::IndexPath& indexPath) override;
  std::optional<std::string> titleForHeader(platform::ui::TableView&, int section) override;
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override { return kRowHeight; }
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;

  std::shared_ptr<platform::ui::TableView> tableView;
  // Every request sent and not yet answered; cancelled when the picker goes away.
  std::vector<std::shared_ptr<TwitterClient>> requests;

 private:
  std::weak_ptr<SearchPickerDelegate> delegate_;
};

}  // namespace veltrin
