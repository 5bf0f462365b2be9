#pragma once
// Where a table gets its sections, rows and cells. numberOfRows and cellForRow are required; the rest
// are optional with the toolkit's defaults.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {

class TableView;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;

  virtual int numberOfSections(TableView&) { return 1; }
  virtual int numberOfRows(TableView&, int section) = 0;
  // Must not return null (the table refuses that as an inconsistency).
  virtual std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) = 0;

  // No value: no header (or footer) title.
  virtual std::optional<std::string> titleForHeader(TableView&, int /*section*/) { return std::nullopt; }
  virtual std::optional<std::string> titleForFooter(TableView&, int /*section*/) { return std::nullopt; }

  virtual bool canEditRow(TableView&, const IndexPath&) { return true; }
  virtual bool canMoveRow(TableView&, const IndexPath&) { return false; }
  virtual void commitEditingStyle(TableView&, TableViewCell::EditingStyle, const IndexPath&) {}
  virtual void moveRow(TableView&, const IndexPath& /*from*/, const IndexPath& /*to*/) {}

  // The section index shown down the side; empty: none.
  virtual std::vector<std::string> sectionIndexTitles(TableView&) { return {}; }
  virtual int sectionForSectionIndexTitle(TableView&, const std::string& /*title*/, int index) { return index; }
};

}  // namespace platform::ui
