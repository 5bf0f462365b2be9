// The direct-message cache: received and sent messages round trip as dictionaries with their read marks.
#include "DBHandlerTestSupport.h"

namespace veltrin::testing {
namespace {

// Writes direct messages to the received and sent tables, reads them back through the delegate's
// lists or a returned result, and checks ids, nested sender and recipient fields, read marks and
// deletion. The helper builds the message dictionary; swapping its last two arguments makes ann
// the sender, as the sent messages need. A mark of 1 means unread and 0 means read, despite the
// key's name isread.
Value message(Value id, std::string text, std::string from = "sam", std::string to = "ann") {
  Dictionary sender{{"screen_name", from}, {"name", "Sam S"}, {"profile_image_url", "http://img/s.png"},
                    {"url", nullptr}, {"location", nullptr}, {"description", "it's me"}, {"friends_count", 3},
                    {"followers_count", 4}, {"statuses_count", 5}, {"verified", true}, {"favourites_count", 6},
                    {"created_at", "Mon Jan 01 00:00:00 +0000 2007"}};
  Dictionary recipient{{"screen_name", to}, {"profile_image_url", "http://img/r.png"}};
  return Value(Dictionary{{"id_str", std::move(id)}, {"text", std::move(text)}, {"created_at", "Tue Feb 02 10:00:00 +0000 2010"},
                          {"sender", std::move(sender)}, {"recipient", std::move(recipient)}});
}

TEST_F(DBHandlerTest, MessagesRoundTripWithTheirReadMarks) {
  // This is 2^64 - 1. Its bits read as a signed value are -1, so with the highest id first it
  // comes last: 30, 10, -1.
  const std::string big = "18446744073709551615";
  handler->startTransaction();
  handler->storeDM("ann", message(Value("10"), "first &amp; \"quoted\" 🎉"));
  handler->storeDM("ann", message(Value(big), "biggest id"));
  handler->storeDM("ann", message(Value("30"), "third"));
  handler->storeDM("bea", message(Value("40"), "not ann's"));
  handler->storeDMSent("ann", message(Value("11"), "reply", "ann", "sam"));
  handler->storeDMSent("ann", message(Value("12"), "again", "ann", "sam"));
  handler->commitTransaction();

  // The text is empty and the other fields are the same in each message received for ann, so the
  // id has to pick the row.
  handler->markDMAsRead(message(Value("30"), ""), "ann");
  // No read mark has the value 9, so leftovers from before the load would show in the comparison.
  delegate.readFlags = {9, 9};
  handler->getStoredDMs("ann");
  handler->getStoredDMsSent("ann");

  ASSERT_EQ(delegate.received.size(), 3u);
  ASSERT_EQ(delegate.sent.size(), 2u);
  // The first three marks follow the received messages in their order 30, 10, biggest id; the last
  // two belong to the sent messages, which are loaded second.
  EXPECT_EQ(delegate.readFlags, (std::vector<int>{0, 1, 1, 0, 0}));  // 30 read, 10 and the big id unread
  const Value& third = delegate.received[0];
  EXPECT_EQ(third["id_str"].stringValue(), "30");
  EXPECT_EQ(third["isread"].intValue(), 0);
  const Value& first = delegate.received[1];
  EXPECT_EQ(first["text"].stringValue(), "first &amp; \"quoted\" 🎉");
  EXPECT_EQ(first["isread"].intValue(), 1);
  EXPECT_EQ(first["sender"]["screen_name"].stringValue(), "sam");
  EXPECT_EQ(first["sender_screen_name"].stringValue(), "sam");
  EXPECT_EQ(first["recipient"]["profile_image_url"].stringValue(), "http://img/r.png");
  EXPECT_EQ(first["recipient_screen_name"].stringValue(), "ann");
  // The url went in as null and comes back as an empty string.
  EXPECT_EQ(first["sender"]["url"].stringValue(), "");
  EXPECT_EQ(first["sender"]["description"].stringValue(), "it's me");
  EXPECT_EQ(first["sender"]["verified"].intValue(), 1);
  EXPECT_EQ(first["sender"]["favourites_count"].intValue(), 6);
  // The biggest id keeps its bits (it orders with the signed values).
  EXPECT_EQ(delegate.received[2]["id_str"].stringValue(), big);
  EXPECT_FALSE(delegate.sent[0].asDictionary()->contains("isread"));
  EXPECT_EQ(delegate.sent[0]["id_str"].stringValue(), "12");

  // Storing again makes it unread; a null id is stored under 0.
  handler->storeDM("ann", message(Value("30"), "third"));
  handler->storeDM("ann", message(Value(), "no id"));
  auto again = handler->loadStoredDMs("ann");
  EXPECT_EQ(again.readFlags.front(), 1);
  // Found by its text, so the check does not depend on where id 0 falls in the order.
  auto noID = std::find_if(again.messages.begin(), again.messages.end(), [](const Value& m) { return m["text"].stringValue() == "no id"; });
  ASSERT_NE(noID, again.messages.end());
  EXPECT_EQ((*noID)["id_str"].stringValue(), "0");

  handler->markAllDMsRead("ann");
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedDMs WHERE readornot = 1"), 1);  // bea's
}

TEST_F(DBHandlerTest, DeletingAMessageTouchesOnlyItsOwnTable) {
  // Both tables hold id 5, so a delete that reached the wrong one would show in the counts:
  // deleteDM empties the sent table, deleteDMReceived the received one.
  handler->storeDM("ann", message(Value("5"), "received"));
  handler->storeDMSent("ann", message(Value("5"), "sent"));
  handler->deleteDM(5);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedDMs"), 1);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedDMsSent"), 0);
  // Puts the sent message back, so both tables hold id 5 again before the second delete.
  handler->storeDMSent("ann", message(Value("5"), "sent"));
  handler->deleteDMReceived(5);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedDMs"), 0);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM storedDMsSent"), 1);
}

}  // namespace
}  // namespace veltrin::testing
