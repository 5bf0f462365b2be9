#pragma once
// What the search screens share of a search reply and of their result tables: the paging members, the
// results, the "Load More" row, the notice of a failed search, and the memory-warning sweep of the shared
// image cache.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/store/StoreAppServices.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "platform/foundation/Timer.h"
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

  // Takes the paging members of a reply and merges its results into the list as merge does; a page asked
  // for after a "next_page" is appended. Returns true when the list was replaced.
  template <typename Item>
  bool mergeReply(const platform::foundation::Value& reply, platform::ui::TableView& table,
                  std::vector<std::shared_ptr<Item>>& list, bool& hasMore) {
    const bool appending = next_page.has_value();
    *this = of(reply);
    std::vector<std::shared_ptr<Item>> items;
    for (const platform::foundation::Value* element : results(reply)) items.push_back(std::make_shared<Item>(*element));
    return merge(table, list, std::move(items), appending, hasMore);
  }

  // The notice for a failed search: the service's text for a refusal (400, 403), else "Error Loading".
  static std::string failureText(int statusCode, const std::string& errorDetail) {
    return statusCode == 403 || statusCode == 400 ? errorDetail : "Error Loading";
  }
  // Shows that notice over the screen's view; the screen's dismissError takes it down a second later
  // (a dismissal still pending is dropped for the new one).
  template <typename Screen>
  static void showFailure(TimelineAppServices& app, const std::shared_ptr<Screen>& screen, const TwitterClient& client,
                          std::shared_ptr<platform::foundation::Timer>& dismissTimer) {
    app.showNotification(failureText(client.statusCode(), client.errorDetail()), *screen->view());
    std::weak_ptr<Screen> weak = screen;
    if (dismissTimer) dismissTimer->invalidate();
    dismissTimer = platform::foundation::Timer::schedule(1.0, false, [weak](platform::foundation::Timer&) {
      if (auto shown = weak.lock()) shown->dismissError();
    });
  }
};

}  // namespace veltrin
