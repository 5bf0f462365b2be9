// The drafts store: every attachment kept, IDs never reused, rows of the older layout still read.
#include "DBHandlerTestSupport.h"

namespace veltrin::testing {
namespace {

using platform::foundation::URL;
using platform::graphics::Image;

Image solid(int side, std::uint8_t red) {
  std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4, 255);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red;
  return Image::fromRGBA(side, side, rgba.data());
}

TEST_F(DBHandlerTest, ADraftKeepsEveryImageAndVideo) {
  const std::uint64_t replyTo = 18446744073709551610ull;
  long long id = handler->storeDraftForAccount(
      1, "reply with 'quotes' and 🎉", std::string("bob"), replyTo, {solid(8, 10), solid(9, 20)},
      {*URL::parse("file:///videos/clip%20one.mov")}, "ann");
  ASSERT_GT(id, 0);
  handler->storeDraftForAccount(0, "plain", std::nullopt, 0, {}, {}, "ann");
  handler->storeDraftForAccount(2, "other account", std::string("x"), 0, {}, {}, "bea");

  auto drafts = handler->getDraftsForAccount("ann");
  ASSERT_EQ(drafts.size(), 2u);
  const MyDraft& reply = *drafts[0];
  EXPECT_EQ(reply.draftID(), id);
  EXPECT_EQ(reply.tweetType(), 1);
  EXPECT_EQ(reply.tweetText(), "reply with 'quotes' and 🎉");
  EXPECT_EQ(reply.sentToUsername(), "bob");
  EXPECT_EQ(reply.inReplyToID(), replyTo);
  ASSERT_EQ(reply.imageAttachments()->size(), 2u);
  EXPECT_EQ((*reply.imageAttachments())[0].pixelWidth(), 8);
  EXPECT_EQ((*reply.imageAttachments())[1].pixel(0, 0).r, 20);
  ASSERT_EQ(reply.videoAttachments()->size(), 1u);
  EXPECT_EQ((*reply.videoAttachments())[0].absoluteString(), "file:///videos/clip%20one.mov");

  const MyDraft& plain = *drafts[1];
  EXPECT_EQ(plain.sentToUsername(), "");
  EXPECT_EQ(plain.inReplyToID(), 0u);
  EXPECT_TRUE(plain.imageAttachments()->empty());
  EXPECT_TRUE(plain.videoAttachments()->empty());

  handler->deleteDraft(id);
  EXPECT_EQ(handler->getDraftsForAccount("ann").size(), 1u);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM ImageAttachments"), 0);
  EXPECT_EQ(cacheScalar("SELECT count(*) FROM VideoAttachments"), 0);
}

TEST_F(DBHandlerTest, DraftIDsAreNotReused) {
  long long first = handler->storeDraftForAccount(0, "a", std::nullopt, 0, {solid(4, 1)}, {}, "ann");
  handler->deleteDraft(first);
  long long second = handler->storeDraftForAccount(0, "b", std::nullopt, 0, {}, {}, "ann");
  EXPECT_GT(second, first);
  EXPECT_TRUE(handler->getDraftsForAccount("ann")[0]->imageAttachments()->empty());
}

TEST_F(DBHandlerTest, AttachmentRowsOfTheOlderLayoutAreStillRead) {
  long long id = handler->storeDraftForAccount(0, "old", std::nullopt, 0, {}, {}, "ann");
  long long other = handler->storeDraftForAccount(0, "other", std::nullopt, 0, {solid(3, 3)}, {}, "ann");
  // One row per kind whose row id is the draft ID.
  auto png = solid(5, 50).encodePNG();
  ASSERT_TRUE(handler->db()->executeUpdate("INSERT INTO ImageAttachments (rowid, dID, image) VALUES (?, ?, ?)", nullptr,
                                           {Value(id + 100), Value(id), Value(png)}));
  ASSERT_TRUE(handler->db()->executeUpdate("INSERT INTO VideoAttachments (rowid, dID, videoUrl) VALUES (?, ?, ?)",
                                           nullptr, {Value(id), Value(id), Value("/var/v.mov")}));
  auto drafts = handler->getDraftsForAccount("ann");
  ASSERT_EQ(drafts.size(), 2u);
  ASSERT_EQ(drafts[0]->imageAttachments()->size(), 1u);
  EXPECT_EQ((*drafts[0]->imageAttachments())[0].pixelWidth(), 5);
  ASSERT_EQ(drafts[0]->videoAttachments()->size(), 1u);
  EXPECT_EQ((*drafts[0]->videoAttachments())[0].path(), "/var/v.mov");

  // Deleting by draft ID leaves another draft's row whose row id happens to match alone.
  handler->deleteDraft(id);
  EXPECT_EQ(handler->getDraftsForAccount("ann")[0]->draftID(), other);
  EXPECT_EQ(handler->getDraftsForAccount("ann")[0]->imageAttachments()->size(), 1u);
}

}  // namespace
}  // namespace veltrin::testing
