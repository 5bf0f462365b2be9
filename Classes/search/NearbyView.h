/*
 * Answers a table with a fixed row count and reused default cells, and takes its rotation rule
 * from the app delegate. It keeps no data of its own, so there is nothing to hold in step.
 */
#pragma once
// A placeholder table of ten empty rows that nothing opens.
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class NearbyView : public platform::ui::ViewController,
                   public platform::ui::TableViewDataSource,
                   public platform::ui::TableViewDelegate {
 public:
  NearbyView() : ViewController(std::string()) {}
  // cellForRow ignores the index path, so this count can change without touching it.
  int numberOfRows(platform::ui::TableView&, int) override { return 10; }
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                         const platform::ui::IndexPath&) override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
};

}  // namespace veltrin
