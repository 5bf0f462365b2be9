#pragma once
// The parent's own view of the stand-in service, through its API as the demo accounts: posting statuses as
// a followed account and reading an account's home timeline; and of the files a child leaves behind.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/ServiceFixture.h"

namespace veltrin::testing {
class FakeAppShell;
}

namespace veltrin::endtoend {

class ServiceAccounts {
 public:
  explicit ServiceAccounts(const testing::ServiceFixture& service) : service_(service) {}

  // Signs the demo accounts in by xAuth (once); false with a reason.
  bool signIn(std::string* error);
  // Posts `count` statuses as demo account `index`; their IDs, oldest first.
  std::vector<std::uint64_t> post(int index, int count, const std::string& prefix, std::string* error);
  // Makes `url` demo account `index`'s web address (its name and bio stay); false with a reason.
  bool setWebAddress(int index, const std::string& url, std::string* error);
  // The newest `count` IDs of demo account `index`'s home timeline, newest first.
  std::vector<std::uint64_t> homeTimeline(int index, int count, std::string* error, std::uint64_t maxID = 0);

  const std::string& screenName(int index) const;

 private:
  // The account `index` made the active one for requests (while the result lives).
  std::unique_ptr<testing::FakeAppShell> actAs(int index, std::string* error);

  const testing::ServiceFixture& service_;
  std::vector<std::string> tokens_;
};

// A cached home row: its ID and whether it is a gap row.
struct CachedRow {
  std::uint64_t id = 0;
  bool gap = false;
  bool operator==(const CachedRow&) const = default;
};

// Both read the file as the program's next run would, rolling back what a killed run left half done.
// The first column of every row `query` gives, one text per row; "error: …" when it cannot be read.
std::vector<std::string> column(const std::string& path, const std::string& query);
// What `PRAGMA integrity_check` says of a database file ("ok" when whole).
std::string integrityOf(const std::string& path);
// The home rows the cache file holds for `account`, newest first.
std::vector<CachedRow> cachedHomeRows(const std::string& cachePath, const std::string& account);
// "id,gap:id,…" as the children report lists.
std::string rowsText(const std::vector<CachedRow>& rows);
// Parses a child's "id,gap:id,…".
std::vector<CachedRow> parseRows(const std::string& text);

}  // namespace veltrin::endtoend
