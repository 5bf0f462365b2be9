#pragma once
// What the search screens share of a search reply and of their result tables: the paging members, the
// results, the "Load More" row, and the memory-warning sweep of the shared image cache.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/store/StoreAppServices.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"

namespace veltrin {

struct SearchPaging {
  std::shared_ptr<platform::foundation::Value> sinceID, maxID, page;
  std::optional<std::string> refresh_url, next_page, query;

  void clear() { *this = SearchPaging(); }
  // The members of a reply dictionary; a missing one leaves its field empty.
  static SearchPaging of(const platform::foundation::Value& reply);
  // The dictionaries of the reply's "results", anything else skipped.
  static std::vector<const platform::foundation::Value*> results(const platform::foundation::Value& reply);
  // The body of the next page's request: the service's text less its leading "?".
  std::optional<std::string> nextPageBody() const;

  // The "Load More" row (reuse identifier "loadcell", label tag 33, spinner tag 34), its background the
  // named image.
  static std::shared_ptr<platform::ui::TableViewCell> loadMoreCell(platform::ui::TableView& table,
                                                                  const std::string& background);
  // Merges a page of results into a table's list: an empty page while rows show removes the "Load More"
  // row; otherwise the row stays (or comes) and the results are appended with their rows inserted, or
  // replace the list. Returns true when the list was replaced.
  template <typename Item>
  static bool merge(platform::ui::TableView& table, std::vector<std::shared_ptr<Item>>& list,
                    std::vector<std::shared_ptr<Item>> items, bool appending, bool& hasMore) {
    using platform::ui::IndexPath;
    if (table.numberOfRowsInSection(0) > 0 && hasMore && items.empty()) {
      hasMore = false;
      table.beginUpdates();
      table.deleteRows({IndexPath::forRow(static_cast<int>(list.size()), 0)}, platform::ui::TableView::RowAnimation::Left);
      table.endUpdates();
      return false;
    }
    const bool hadLoadMoreRow = !list.empty() && hasMore;
    hasMore = true;
    if (!items.empty() && appending) {
      std::vector<IndexPath> rows;
      for (auto& item : items) {
        rows.push_back(IndexPath::forRow(static_cast<int>(list.size()), 0));
        list.push_back(std::move(item));
      }
      if (!hadLoadMoreRow) rows.push_back(IndexPath::forRow(static_cast<int>(list.size()), 0));
      table.beginUpdates();
      table.insertRows(rows, platform::ui::TableView::RowAnimation::Bottom);
      table.endUpdates();
      table.reloadData();
      return false;
    }
    if (!items.empty()) {
      list = std::move(items);
      table.reloadData();
      return true;
    }
    if (!hadLoadMoreRow && !list.empty()) table.reloadData();
    return false;
  }

  // The notice for a failed search: the service's text for a refusal (400, 403), else "Error Loading".
  static std::string failureText(int statusCode, const std::string& errorDetail) {
    return statusCode == 403 || statusCode == 400 ? errorDetail : "Error Loading";
  }

  // Removes from the cache every image nothing else holds.
  static void sweep(ImageStore& images);
};

}  // namespace veltrin
