// The friends cache: grouping by letter, searching with the typed term taken literally, and the
// Follow-Friday line of distinct random friends.
#include <set>
#include <sstream>

#include "DBHandlerTestSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "support/ResetDefaults.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Image;

// Stores a fixed set of contacts for two accounts and checks what grouping, searching and random
// picking give back for each. The helper fills in fixed counts and one image address, so callers
// vary only the id, screen name and display name. The fixture stores the people before each test,
// and the tests read them through the same handler, relying on the ids given out there.
UserAccount contact(long long id, std::string screenName, std::string name) {
  return UserAccount(Value(id), DecodedText(std::move(screenName)), DecodedText(std::move(name)), "http://img/p_normal.png",
                     DecodedText::null(), DecodedText::null(), Image(), DecodedText(), 0, DecodedText(), DecodedText::null(),
                     1, 2, 3, 4, "Mon Jan 01 00:00:00 +0000 2007", 1);
}

class DBHandlerFriendsTest : public DBHandlerTest {
 protected:
  void SetUp() override {
    DBHandlerTest::SetUp();
    const std::pair<const char*, const char*> people[] = {
        {"alice", "Alice Liddell"}, {"Albert", "Al"},          {"bob", "Robert 100% Real"},
        {"b_o_b", "Underscore"},    {"carol", "Carol_Singer"}, {"édith", "Édith"}};
    // Ids start far above 2^53, where a double no longer holds every integer, so a detour through
    // floating point would change them. The increment comes before use: alice gets
    // 9000000000000000001, the id the grouping test replaces and removes.
    long long id = 9000000000000000000LL;
    for (const auto& [screenName, name] : people) handler->storeContact(contact(++id, screenName, name), "ann");
    handler->storeContact(contact(1, "zed", "Not Ann's friend"), "bea");
  }
};

TEST_F(DBHandlerFriendsTest, ContactsAreGroupedByTheirUpperCaseFirstLetter) {
  auto groups = handler->getContacts("ann");
  std::vector<std::string> letters;
  for (const auto& [letter, contacts] : groups) letters.push_back(letter + std::to_string(contacts.size()));
  EXPECT_EQ(letters, (std::vector<std::string>{"A2", "B2", "C1", "É1"}));
  const UserAccount& alice = *groups["A"][0];
  EXPECT_EQ(alice.username().text(), "alice");
  EXPECT_EQ(alice.idValue(), 9000000000000000001LL);
  EXPECT_EQ(alice.bio().text(), "");
  // The address went in ending in p_normal.png and comes back naming the bigger picture.
  EXPECT_EQ(alice.profileImageURL().text(), "http://img/p_bigger.png");
  EXPECT_EQ(alice.statusCount(), 1);
  EXPECT_EQ(alice.favesCount(), 2);
  EXPECT_EQ(alice.verified(), 1);
  EXPECT_TRUE(handler->containsContact("alice", "ann"));
  EXPECT_FALSE(handler->containsContact("zed", "ann"));

  // Storing the same user again replaces it; removal goes by user ID.
  handler->storeContact(contact(9000000000000000001LL, "alice_renamed", "Alice"), "ann");
  EXPECT_FALSE(handler->containsContact("alice", "ann"));
  // This screen name matches no stored contact, so only the id can lead to the renamed one.
  handler->removeContact(contact(9000000000000000001LL, "whatever", ""), "ann");
  EXPECT_FALSE(handler->containsContact("alice_renamed", "ann"));
}

TEST_F(DBHandlerFriendsTest, SearchTakesPercentAndUnderscoreLiterally) {
  // As a LIKE wildcard, b_b would match bob and % would match everyone; taken literally, the first
  // finds nobody and the second only the 100% in bob's display name. For the empty term, BOB
  // precedes B_O_B because O sorts below the underscore; in lower case the underscore would come
  // first.
  const struct {
    const char* term;
    std::vector<std::string> expected;
  } cases[] = {
      {"AL", {"Albert", "alice", "bob"}},  // "Robert 100% Real" holds "al"
      {"liddell", {"alice"}},  // the display name matches
      {"_", {"b_o_b", "carol"}},
      {"%", {"bob"}},
      {"b_b", {}},
      {"' OR 1=1 --", {}},
      {"", {"Albert", "alice", "bob", "b_o_b", "carol", "édith"}},  // by upper-cased name
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (const auto& found : handler->returnFilteredContacts(c.term, "ann")) names.push_back(found->username().text());
    EXPECT_EQ(names, c.expected) << "term " << c.term;
  }
}

TEST_F(DBHandlerFriendsTest, FollowFridayPicksDistinctFriends) {
  veltrin::testing::resetStandardUserDefaults();  // the settings of this data home
  platform::foundation::UserDefaults::standardUserDefaults().setObject(Value("#FF"), "followfriday");
  // A single round could pass by luck: four picks with repeats allowed from six friends are all
  // different about 28% of the time, but twenty such rounds in a row practically never happen.
  for (int round = 0; round < 20; ++round) {
    std::string line = handler->randomContacts("ann", 4);
    ASSERT_TRUE(line.starts_with("#FF "));
    std::istringstream words(line.substr(4));
    std::set<std::string> names;
    std::string word;
    int count = 0;
    while (words >> word) {
      ++count;
      EXPECT_EQ(word[0], '@');
      names.insert(word);
    }
    EXPECT_EQ(count, 4);
    EXPECT_EQ(names.size(), 4u);
    EXPECT_FALSE(names.contains("@zed"));
  }
  EXPECT_EQ(handler->randomContacts("ann", 0), "#FF");
  EXPECT_EQ(handler->randomContacts("nobody", 3), "#FF");
  // bea has one friend, so asking for three gives that name once, without repeats.
  std::string all = handler->randomContacts("bea", 3);
  EXPECT_EQ(all, "#FF @zed");
  EXPECT_TRUE(handler->getImageFromDB("http://img/p_bigger.png").isNull());
  veltrin::testing::resetStandardUserDefaults();
}

}  // namespace
}  // namespace veltrin::testing
