#pragma once
// The active account's drafts: one row each with its kind, recipient, text and attachment count. A
// tapped draft goes to the screen that opened the list; editing deletes drafts from the store.
#include <memory>
#include <vector>

#include "Classes/store/MyDraft.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class TableView;
}

namespace veltrin {

class DraftsViewControllerDelegate {
 public:
  virtual ~DraftsViewControllerDelegate() = default;
  virtual void composeDraft(const std::shared_ptr<MyDraft>& draft) = 0;
};

class DraftsViewController : public platform::ui::ViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate {
 public:
  static constexpr const char* kCellIdentifier = "Cell";
  // The alert of a list whose drafts could not be read.
  static constexpr const char* kUnreadableTitle = "Notice";
  static constexpr const char* kUnreadableMessage = "Your drafts could not be read.";

  static std::shared_ptr<DraftsViewController> initWithDelegate(std::weak_ptr<DraftsViewControllerDelegate> delegate);
  DraftsViewController();

  // The views of the interface file named after the class.
  void buildInterface();
  void viewDidLoad() override;
  // Says when the drafts could not be read: over the list, once it is up.
  void viewDidAppear(bool animated) override;
  // Reads the active account's drafts again.
  void changeAccounts() { updateDrafts(); }
  void updateDrafts();
  // Opens an empty composer from this screen.
  void newTweet();
  void startOrStopEditing();

  int numberOfRows(platform::ui::TableView&, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                         const platform::ui::IndexPath& indexPath) override;
  double heightForRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
  void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& indexPath) override;
  void commitEditingStyle(platform::ui::TableView& table, platform::ui::TableViewCell::EditingStyle style,
                          const platform::ui::IndexPath& indexPath) override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  // Gives back the cached images nothing else holds.
  void didReceiveMemoryWarning() override;
  void viewDidUnload() override { tableView_.reset(); }
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int fromOrientation) override;

  // The header of a row: the kind, then the recipient when there is one.
  static std::string header(const MyDraft& draft);
  const std::vector<std::shared_ptr<MyDraft>>& drafts() const { return drafts_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  void setDelegate(std::weak_ptr<DraftsViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

 private:
  double textHeight(const MyDraft& draft) const;
  void readDrafts();
  // Shows the alert of drafts that could not be read, once per such read.
  void sayIfUnreadable();

  std::shared_ptr<platform::ui::TableView> tableView_;
  std::vector<std::shared_ptr<MyDraft>> drafts_;
  std::weak_ptr<DraftsViewControllerDelegate> delegate_;
  bool unreadable_ = false;  // the last read failed and the person has not heard of it yet
};

}  // namespace veltrin
