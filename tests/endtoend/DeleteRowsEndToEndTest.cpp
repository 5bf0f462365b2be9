// Deleting rows on a real window with the mouse: a drag across a row with the button held shows its red
// Delete button, and a click on it deletes the row (in edit mode the row's minus shows the button). A
// conversation and a message go at the stand-in service, a saved search there too, two drafts and an
// account from the program's accounts file, an attachment from the composer; each row is gone from the
// window as the program draws it.
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <tuple>

#include "ComposePictures.h"
#include "EndToEndFixture.h"
#include "StoredDrafts.h"

namespace veltrin::endtoend {
namespace {

std::vector<std::string> words(const std::string& text, char separator) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string word; std::getline(in, word, separator);) result.push_back(word);
  return result;
}

// The first `count` words of a child's line, then the rest of it (what the window showed, in words).
std::vector<std::string> fields(const std::string& line, std::size_t count) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (result.size() < count) {
    std::size_t space = line.find(' ', start);
    if (space == std::string::npos) break;
    result.push_back(line.substr(start, space - start));
    start = space + 1;
  }
  result.push_back(line.substr(std::min(start, line.size())));
  return result;
}

// Rows before and after, from "n>m".
std::pair<int, int> rowCounts(const std::string& text) {
  auto parts = words(text, '>');
  return parts.size() == 2 ? std::pair{std::atoi(parts[0].c_str()), std::atoi(parts[1].c_str())} : std::pair{-1, -1};
}

class DeleteRowsEndToEndTest : public WindowedEndToEndFixture {
 protected:
  std::string serviceDatabase() const { return service_.dataFolder() + "/data/service.db"; }
  const std::string& demoUserID() const { return service_.demoAccounts().at(0).userId; }
  // Whether the service has the direct message deleted for the demo account (sent or received).
  bool deletedAtService(const std::string& id) const {
    const std::string& me = demoUserID();
    return column(serviceDatabase(), "select count(*) from messages where id = " + id + " and ((sender_id = " + me +
                                         " and sender_deleted = 1) or (recipient_id = " + me +
                                         " and recipient_deleted = 1))") == std::vector<std::string>{"1"};
  }
};

TEST_F(DeleteRowsEndToEndTest, ADragAcrossARowOrItsMinusThenDeleteRemovesItFromEachList) {
  // Demo account 1 is stored first, so the accounts screen lists an account besides the active one.
  refreshAs(1);
  const std::string picture = parentHome_.path() + "/picture.jpg";
  ASSERT_TRUE(writeJPEG(makePicture(320, 240, 7), picture));

  auto environment = windowedChild();
  environment.push_back({"VELTRIN_E2E_PICTURE", picture});
  auto child = startChild("delete-rows-by-hand", std::string(kPagesOf50) + ",split=1", environment);
  EXPECT_EQ(expectLine(*child, "window"), "");

  // A conversation: every message of it the program held is deleted for the demo account at the service,
  // and its row is gone from the list.
  auto conversation = fields(expectLine(*child, "conversation deleted "), 5);
  ASSERT_EQ(conversation.size(), 6u) << ::testing::PrintToString(conversation);
  EXPECT_EQ(conversation[5], "drawn");
  EXPECT_EQ(conversation[4], "unlisted") << conversation[0];
  auto [before, after] = rowCounts(conversation[3]);
  EXPECT_EQ(after, before - 1);
  auto ids = words(conversation[1], ',');
  ASSERT_FALSE(ids.empty());
  for (const auto& id : ids) EXPECT_TRUE(deletedAtService(id)) << id;

  // A message of another conversation: deleted at the service, one row fewer on the screen.
  auto message = fields(expectLine(*child, "message deleted "), 3);
  ASSERT_EQ(message.size(), 4u) << ::testing::PrintToString(message);
  EXPECT_EQ(message[3], "drawn");
  std::tie(before, after) = rowCounts(message[2]);
  EXPECT_EQ(after, before - 1);
  EXPECT_TRUE(deletedAtService(message[0])) << message[0];

  // A saved search: gone from the service's saved searches of the demo account, and from the list.
  auto saved = fields(expectLine(*child, "saved search deleted "), 3);
  ASSERT_EQ(saved.size(), 4u) << ::testing::PrintToString(saved);
  EXPECT_EQ(saved[3], "drawn");
  auto queries = column(serviceDatabase(), "select query from saved_searches where user_id = " + demoUserID());
  EXPECT_EQ(std::count(queries.begin(), queries.end(), saved[0]), 0) << saved[0];
  EXPECT_EQ(saved[2], std::to_string(queries.size()));

  // Two drafts, one by a drag and one by the minus in edit mode: none left in the accounts file.
  EXPECT_EQ(expectLine(*child, "draft dragged away "), "rows 1 drawn");
  EXPECT_EQ(expectLine(*child, "draft minus "), "rows 0 stored 0 drawn");

  // The other account: its row gone from the accounts file; the active one stays active.
  EXPECT_EQ(expectLine(*child, "account removed "), service_.demoAccounts().at(1).screenName + " rows 1 active kept drawn");

  // An attachment, by the minus of its list that is in edit mode from the start.
  EXPECT_EQ(expectLine(*child, "attachment deleted "), "rows 1 attached 1 count 1 drawn");
  expectCleanExit(*child);

  EXPECT_EQ(column(accountsPath(), "select username from accounts"), std::vector<std::string>{screenName()});
  EXPECT_TRUE(storedDrafts(accountsPath(), cachePath()).empty());
  expectFilesWhole();
}

}  // namespace
}  // namespace veltrin::endtoend
