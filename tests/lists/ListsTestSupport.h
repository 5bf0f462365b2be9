/*
 * Stands in for the app around the list screens. Building the shell registers it as the
 * ListsAppServices delegate, so what a screen asks of the app lands in plain fields that a test
 * can set or read. The JSON builders supply reply texts, a page being a join of single list
 * entries, and namesOf turns parsed lists back into strings to compare. Test classes derive from
 * ListScreenTest to get all this.
 */
#pragma once
// A recording shell for the list screens, list dictionaries as the service sends them, and the fixture
// that puts a list screen on the virtual clock with scripted replies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/lists/ListsAppServices.h"
#include "variants/VariantsTestSupport.h"

namespace veltrin::testing {

class RecordingListsShell : public ListsAppServices {
 public:
  RecordingListsShell() { ListsAppServices::setDelegate(this); }
  // Clears the delegate whoever holds it, so two shells must not overlap.
  ~RecordingListsShell() override { ListsAppServices::setDelegate(nullptr); }
  // The delegate points at this very object; a copy would go unregistered, yet clear the
  // registration when destroyed.
  RecordingListsShell(const RecordingListsShell&) = delete;
  RecordingListsShell& operator=(const RecordingListsShell&) = delete;

  ListItems& userLists() override { return lists; }
  UserListsLoads& userListsLoads() override { return loads; }
  std::optional<ListItems>& activeUserLists() override { return ownLists; }
  void pushTweet(platform::ui::ViewController&, const std::shared_ptr<MyStatusMini>& status) override {
    pushedTweets.push_back(status);
  }
  void pushProfile(platform::ui::ViewController&, const std::shared_ptr<UserAccount>& user) override {
    profiles.push_back(user->username().text());
  }
  void openComposer(platform::ui::ViewController& from) override { composersOver.push_back(&from); }

  ListItems lists;
  UserListsLoads loads;
  std::optional<ListItems> ownLists;
  std::vector<std::shared_ptr<MyStatusMini>> pushedTweets;
  std::vector<std::string> profiles;
  std::vector<platform::ui::ViewController*> composersOver;
};

// A list dictionary owned by `owner`.
inline std::string listItemJSON(long long id, const std::string& name, const std::string& owner = "alice") {
  // Values are pasted in unescaped, so a quote in a name would break the JSON.
  return "{\"id\":" + std::to_string(id) + ",\"name\":\"" + name + "\",\"full_name\":\"@" + owner + "/" + name +
         "\",\"slug\":\"" + name + "\",\"description\":null,\"mode\":\"public\",\"member_count\":3," +
         "\"subscriber_count\":1,\"user\":{\"id\":7,\"screen_name\":\"" + owner + "\",\"name\":\"" + owner + "\"}}";
}

// Ids count up from firstID, so three names get 100, 101 and 102.
inline std::string listsPageJSON(const std::vector<std::string>& names, long long nextCursor = 0,
                                 const std::string& owner = "alice", long long firstID = 100) {
  std::string out = "{\"lists\":[";
  for (std::size_t i = 0; i < names.size(); ++i)
    out += (i ? "," : "") + listItemJSON(firstID + static_cast<long long>(i), names[i], owner);
  return out + "],\"next_cursor\":" + std::to_string(nextCursor) + "}";
}

inline std::vector<std::string> namesOf(const ListItems& lists) {
  std::vector<std::string> names;
  for (const auto& list : lists) names.push_back(list->fullname().text());
  return names;
}

class ListScreenTest : public ScreenTestBase {
 protected:
  using ScreenTestBase::ScreenTestBase;

  // As a member it is registered before SetUp and until after TearDown.
  RecordingListsShell listsShell;
};

}  // namespace veltrin::testing
