#pragma once
// The interface file of the profile area's table screens: one view filled by a table that the screen
// serves as data source and delegate.
#include <memory>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

template <typename Screen>
platform::ui::InterfaceFile::Objects buildProfileTableInterface(platform::ui::Responder* owner,
                                                                platform::ui::TableView::Style style) {
  using namespace platform::ui;
  auto* screen = dynamic_cast<Screen*>(owner);
  if (!screen) return {};
  auto view = std::make_shared<View>(Rect(0, 0, 540, 576));
  auto table = std::make_shared<TableView>(Rect(0, 0, 540, 576), style);
  table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  if (auto self = screen->template sharedAs<Screen>()) {
    table->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<TableViewDelegate>(self));
  }
  view->addSubview(table);
  screen->tableView = table;
  screen->setView(view);
  return {};
}

}  // namespace veltrin
