#pragma once
// What a table asks and tells its delegate (besides the scroll view's events). Every method is optional;
// the height defaults answer the table's own properties.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {

class TableView;

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // Row height; the default is the table's rowHeight.
  virtual double heightForRow(TableView& table, const IndexPath&);
  // No value: the table's own rule (its section header/footer height when there is a title or view).
  virtual std::optional<double> heightForHeader(TableView&, int /*section*/) { return std::nullopt; }
  virtual std::optional<double> heightForFooter(TableView&, int /*section*/) { return std::nullopt; }
  virtual std::shared_ptr<View> viewForHeader(TableView&, int /*section*/) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooter(TableView&, int /*section*/) { return nullptr; }

  virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
  // The row to select instead, or no value to refuse the selection.
  virtual std::optional<IndexPath> willSelectRow(TableView&, const IndexPath& indexPath) { return indexPath; }
  virtual void didSelectRow(TableView&, const IndexPath&) {}
  virtual std::optional<IndexPath> willDeselectRow(TableView&, const IndexPath& indexPath) { return indexPath; }
  virtual void didDeselectRow(TableView&, const IndexPath&) {}
  virtual void accessoryButtonTapped(TableView&, const IndexPath&) {}

  virtual TableViewCell::EditingStyle editingStyleForRow(TableView&, const IndexPath&) {
    return TableViewCell::EditingStyle::Delete;
  }
  virtual std::string titleForDeleteConfirmationButton(TableView&, const IndexPath&) { return "Delete"; }
  virtual void willBeginEditingRow(TableView&, const IndexPath&) {}
  virtual void didEndEditingRow(TableView&, const IndexPath&) {}
};

}  // namespace platform::ui
