#pragma once
// The profile area's table screens other than the profiles themselves (the user lists, the timeline lists,
// the profile editor): a view controller serving its one table, which it drops with its view, the image
// cache purged on a memory warning, and the area's orientations.
#include <memory>
#include <string>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class ProfileTableController : public platform::ui::ViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate {
 public:
  std::shared_ptr<platform::ui::TableView> tableView;  // outlet

  void viewDidUnload() override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;

 protected:
  explicit ProfileTableController(std::string interfaceFile);
};

}  // namespace veltrin
