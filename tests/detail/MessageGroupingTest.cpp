// The Messages tab's grouping on its own: one conversation per correspondent, newest first, unread marks
// from the read flags, messages to oneself, and messages missing what the grouping needs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/detail/MessageGrouping.h"
#include "platform/foundation/ServiceTime.h"

namespace veltrin {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::ServiceTime;
using platform::foundation::Value;

// A fixed moment handed to group() as its last argument, so the ages come out the same in each run
// without a virtual clock.
constexpr double kNow = 1'800'000'000;

// Builds a complete message sent `age` seconds before kNow; a negative age lies in the future. The
// two names stand both at the top level and inside the sender and recipient dictionaries.
Value message(const std::string& id, const std::string& from, const std::string& to, double age) {
  Dictionary d;
  d.set("id_str", Value(id));
  d.set("text", Value("text of " + id));
  d.set("created_at", Value(ServiceTime::formatCreatedAt(kNow - age)));
  d.set("sender_screen_name", Value(from));
  d.set("recipient_screen_name", Value(to));
  d.set("sender", Value(Dictionary{{"screen_name", Value(from)}}));
  d.set("recipient", Value(Dictionary{{"screen_name", Value(to)}}));
  return Value(std::move(d));
}

// Takes the message by value and returns it, so calls can be nested in the tables below. The value
// must hold a dictionary, since the pointer is used unchecked.
Value without(Value m, const char* key) {
  m.asDictionary()->remove(key);
  return m;
}

// Replaces the member, for instance by one of another type, where withRepeated() leaves the first
// in place and adds another behind it.
Value with(Value m, const char* key, Value value) {
  m.asDictionary()->set(key, std::move(value));
  return m;
}

// A second member under a key the message already has: lookups see the first.
Value withRepeated(Value m, const char* key, Value value) {
  m.asDictionary()->append(key, std::move(value));
  return m;
}

// The other party of each header in sorted order, which is the order of the rows on screen.
std::vector<std::string> rowsOf(const MessageGrouping& g, const std::string& me) {
  std::vector<std::string> rows;
  for (const Value& header : g.sortedHeaders()) rows.push_back(MessageGrouping::otherParty(header, me));
  return rows;
}

TEST(MessageGroupingTest, ConversationsByCorrespondent) {
  struct Case {
    const char* name;
    std::vector<Value> received;
    std::vector<Value> sent;
    // One flag per message by position, the received ones first; 1 means unread. The cases also
    // list zeros for the sent messages.
    std::vector<int> flags;
    std::vector<std::string> rows;           // other parties, newest conversation first
    std::vector<std::size_t> counts;         // entries per row
    // Parallel to `rows`, as `counts` is. Where received messages are skipped, the flags are not
    // moved up: in the missing-parts case dan stands fourth and gets the fourth flag, 0, and not
    // one of the three 1s before it.
    std::vector<int> unread;                 // sortedHasNew per row
  } cases[] = {
      {"one received and one sent make one row of two",
       {message("10", "ann", "me", 50)}, {message("11", "me", "ann", 20)}, {0, 0}, {"ann"}, {2}, {0}},
      {"newest conversation first; an unread received message marks its row",
       {message("20", "bob", "me", 10), message("19", "ann", "me", 500)}, {message("18", "me", "cat", 100)},
       {1, 0, 0}, {"bob", "cat", "ann"}, {1, 1, 1}, {1, 0, 0}},
      {"a message to oneself has its own row and is never unread",
       {message("30", "me", "me", 5), message("29", "ann", "me", 60)}, {message("31", "me", "me", 5)},
       {1, 1, 0}, {"me", "ann"}, {1, 1}, {0, 1}},
      {"messages missing an id, a time or a party join nothing; the flags keep their places",
       {without(message("40", "ann", "me", 5), "id_str"), without(message("41", "bob", "me", 5), "created_at"),
        without(message("42", "cat", "me", 5), "sender_screen_name"), message("43", "dan", "me", 9)},
       {}, {1, 1, 1, 0}, {"dan"}, {1}, {0}},
      {"a name, a time or an id that is not a string joins nothing",
       {with(message("50", "ann", "me", 5), "sender_screen_name", Value(7)),
        with(message("51", "bob", "me", 5), "created_at", Value(1.5)), with(message("52", "cat", "me", 5), "id_str", Value(52)),
        message("53", "dan", "me", 9)},
       {}, {1, 1, 1, 0}, {"dan"}, {1}, {0}},
      {"of a repeated key the first member counts",
       {withRepeated(message("60", "ann", "me", 5), "sender_screen_name", Value("bob")),
        withRepeated(message("61", "cat", "me", 5), "created_at", Value("not a time")),
        withRepeated(with(message("62", "dan", "me", 5), "id_str", Value("")), "id_str", Value("63"))},
       {}, {0, 0, 0}, {"ann", "cat"}, {1, 1}, {0, 0}},
      {"an id above 2^63 and a time in the future",
       {message("18446744073709551615", "eve", "me", -300)}, {}, {1}, {"eve"}, {1}, {1}},
      {"no messages", {}, {}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageGrouping g;
    // In the second case the ages are bob 10, cat 100 and ann 500, which gives the row order, and
    // only bob's flag is 1. In the third, the message to oneself is in both lists yet counts once,
    // and its flag of 1 is ignored. In the repeated-key case dan's first id is empty, so the valid
    // second one does not save the message.
    g.group(c.received, c.sent, c.flags, "me", kNow);
    EXPECT_EQ(rowsOf(g, "me"), c.rows);
    for (std::size_t i = 0; i < c.rows.size() && i < c.counts.size(); ++i) {
      // Checked before at() below, which needs the key to be there.
      ASSERT_TRUE(g.senders().contains(c.rows[i]));
      EXPECT_EQ(g.senders().at(c.rows[i])->size(), c.counts[i]) << c.rows[i];
      EXPECT_EQ(g.sortedHasNew().at(c.rows[i]), c.unread[i]) << c.rows[i];
    }
  }
}

TEST(MessageGroupingTest, EntriesCarryTheirAgeNewestFirst) {
  MessageGrouping g;
  // Two flags for three messages are enough here: they belong to the two received ones.
  g.group({message("1", "ann", "me", 3600), message("3", "ann", "me", 59)}, {message("2", "me", "ann", 600)}, {0, 0},
          "me", kNow);
  const auto& conversation = *g.senders().at("ann");
  ASSERT_EQ(conversation.size(), 3u);
  std::vector<long long> ages;
  // The test messages have no such member; grouping adds it to each entry as the age in seconds at
  // the time passed in.
  for (const Value& entry : conversation) ages.push_back(entry["thedate"].longLongValue());
  // Messages 3, 2 and 1: received and sent ones are merged into one order by age.
  EXPECT_EQ(ages, (std::vector<long long>{59, 600, 3600}));
  // A conversation's header is its newest message.
  EXPECT_EQ(g.sortedHeaders().front()["id_str"].stringValue(), "3");
}

TEST(MessageGroupingTest, TheConversationArrayIsSharedWithWhoeverHoldsIt) {
  MessageGrouping g;
  g.group({message("1", "ann", "me", 10), message("2", "ann", "me", 20)}, {}, {0, 0}, "me", kNow);
  SharedConversation held = g.senders().at("ann");
  // Erased through the held pointer and seen through the grouping, which works only if both refer
  // to one array.
  held->erase(held->begin());
  EXPECT_EQ(g.senders().at("ann")->size(), 1u);
}

// Grouping again gives what a fresh grouping gives, and a conversation someone still holds stays as it was.
TEST(MessageGroupingTest, GroupingAgainLeavesHeldConversationsAlone) {
  MessageGrouping g;
  g.group({message("1", "ann", "me", 10), message("2", "bob", "me", 20)}, {message("3", "me", "ann", 5)}, {1, 0, 0},
          "me", kNow);
  SharedConversation held = g.senders().at("ann");
  // A copy of the contents, since comparing `held` with itself later would prove nothing.
  const Conversation before = *held;

  const std::vector<Value> received = {message("7", "bob", "me", 30), without(message("8", "cat", "me", 40), "text"),
                                       message("9", "ann", "me", 1)};
  const std::vector<Value> sent = {message("10", "me", "bob", 2), message("11", "me", "me", 3)};
  // The second round repeats the same input on a grouping that already holds it, so entries left
  // over from the round before would show as doubled.
  for (int round = 0; round < 2; ++round) {
    g.group(received, sent, {0, 1, 0, 0, 0}, "me", kNow);
    MessageGrouping fresh;
    fresh.group(received, sent, {0, 1, 0, 0, 0}, "me", kNow);
    EXPECT_EQ(g.sortedHeaders(), fresh.sortedHeaders());
    EXPECT_EQ(g.sortedHasNew(), fresh.sortedHasNew());
    // Equal sizes, and each fresh key found in the other, together mean that both have the same
    // correspondents.
    ASSERT_EQ(g.senders().size(), fresh.senders().size());
    for (const auto& [party, conversation] : fresh.senders()) {
      ASSERT_TRUE(g.senders().contains(party)) << party;
      EXPECT_EQ(*g.senders().at(party), *conversation) << party;
    }
    // Compares the pointers: regrouping has to make a new array for ann. The next check compares
    // the contents of the old one.
    EXPECT_NE(g.senders().at("ann"), held);
    EXPECT_EQ(*held, before);
  }
}

TEST(MessageGroupingTest, MessageIDs) {
  // Only a string that is wholly a number of 64 bits counts. 18446744073709551615 is the largest
  // such number; one more overflows and gives 0, as do a trailing letter, an empty string and an
  // id stored as a number. So 0 stands for no valid id.
  struct Case {
    Value id;
    std::uint64_t expected;
  } cases[] = {
      {Value("18446744073709551615"), 18446744073709551615ULL},
      {Value("18446744073709551616"), 0},
      {Value("12x"), 0},
      {Value(""), 0},
      {Value(12), 0},
  };
  for (const Case& c : cases) {
    Dictionary d;
    d.set("id_str", c.id);
    EXPECT_EQ(MessageGrouping::messageID(Value(std::move(d))), c.expected) << c.id.description();
  }
}

}  // namespace
}  // namespace veltrin
