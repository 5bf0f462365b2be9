/*
 * Reads drafts and their attachments straight from two SQLite files, and fetches a URL's body in
 * one blocking call. Both draft readers go through one helper that opens and closes the file on
 * each call, so no connection outlives its query. A file that won't open, or a statement that
 * won't prepare, yields no rows, as an empty table does.
 */
#include "StoredDrafts.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>

#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"

namespace veltrin::endtoend {

namespace {

// Runs `sql` on the file (opened read-write, so a killed run's journal is rolled back as the program's
// next open would), one call per row.
void eachRow(const std::string& path, const char* sql, const std::function<void(sqlite3_stmt*)>& row,
             const std::function<void(sqlite3_stmt*)>& bind = {}) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
      if (bind) bind(statement);
      while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
    }
    sqlite3_finalize(statement);
  }
  // Closed even after a failed open, since SQLite usually hands back a handle then too; closing
  // null does nothing.
  sqlite3_close(db);
}

std::string textAt(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  // A NULL column gives a null pointer, which std::string must not be built from. The result is a
  // copy, as SQLite's text does not outlast the next step.
  return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

std::vector<StoredDraft> storedDrafts(const std::string& accountsPath, const std::string& cachePath) {
  std::vector<StoredDraft> drafts;
  eachRow(accountsPath, "SELECT dID, tweetType, tweetText, account FROM drafts ORDER BY dID", [&](sqlite3_stmt* row) {
    drafts.push_back({sqlite3_column_int64(row, 0), sqlite3_column_int(row, 1), textAt(row, 2), textAt(row, 3), {}, 0});
  });
  for (auto& draft : drafts) {
    auto byID = [&](sqlite3_stmt* statement) { sqlite3_bind_int64(statement, 1, draft.id); };
    eachRow(
        cachePath, "SELECT image FROM ImageAttachments WHERE dID = ? ORDER BY rowid",
        [&](sqlite3_stmt* row) {
          const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(row, 0));
          const int length = sqlite3_column_bytes(row, 0);
          // A NULL or empty blob still adds a null image, keeping one entry per row: three rows
          // with the second empty give three entries, the middle one null.
          draft.images.push_back(bytes && length > 0 ? platform::graphics::Image::decode(bytes, static_cast<std::size_t>(length))
                                                     : platform::graphics::Image());
        },
        byID);
    eachRow(cachePath, "SELECT count(*) FROM VideoAttachments WHERE dID = ?",
            [&](sqlite3_stmt* row) { draft.videos = sqlite3_column_int(row, 0); }, byID);
  }
  return drafts;
}

std::vector<long long> orphanAttachmentIDs(const std::string& accountsPath, const std::string& cachePath) {
  std::vector<long long> owned, orphans;
  eachRow(accountsPath, "SELECT dID FROM drafts", [&](sqlite3_stmt* row) { owned.push_back(sqlite3_column_int64(row, 0)); });
  // UNION ALL keeps repeats, so an ID is listed once per attachment row: two images and a video
  // under a missing draft 7 give 7, 7, 7.
  eachRow(cachePath, "SELECT dID FROM ImageAttachments UNION ALL SELECT dID FROM VideoAttachments", [&](sqlite3_stmt* row) {
    long long id = sqlite3_column_int64(row, 0);
    if (std::find(owned.begin(), owned.end(), id) == owned.end()) orphans.push_back(id);
  });
  return orphans;
}

std::string fetch(const std::string& url, int* status) {
  // Zeroed first, so a rejected URL or a load without a response does not leave the caller's old
  // value.
  if (status) *status = 0;
  auto request = platform::net::URLRequest::create(url);
  if (!request) return {};
  std::optional<platform::net::HTTPURLResponse> response;
  std::optional<platform::foundation::Error> error;
  auto body = platform::net::URLConnection::sendSynchronousRequest(*request, &response, &error);
  if (status && response) *status = response->statusCode();
  return body ? std::string(body->begin(), body->end()) : std::string();
}

}  // namespace veltrin::endtoend
