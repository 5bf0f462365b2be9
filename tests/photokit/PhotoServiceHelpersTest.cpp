// The photo service client's Base64, entity decoding and date helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "Base64EncodeBytes.h"
#include "TweetPhoto.h"
#include "platform/foundation/TimeZone.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using platform::foundation::Date;
using platform::foundation::TimeZone;

TEST(PhotoServiceHelpersTest, Base64MatchesTheStandardVectors) {
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const auto& [input, expected] : vectors) {
    EXPECT_EQ(base64EncodedText(input), expected) << input;
    // Zeroed, so that the text read back from it ends after the characters written. The longest
    // vector here gives 8 of them.
    char buffer[32] = {};
    EXPECT_EQ(base64EncodeBytes(static_cast<std::uint32_t>(input.size()), reinterpret_cast<const std::uint8_t*>(input.data()),
                                sizeof buffer, buffer),
              0);
    EXPECT_EQ(std::string(buffer), expected);
  }
}

TEST(PhotoServiceHelpersTest, FixedBufferStopsAtItsCapacityWhileWholeEncodingsNeverCut) {
  struct Case {
    size_t inputBytes;
    std::uint32_t capacity;
    int result;
    size_t written;
  };
  // Every 3 input bytes, or a shorter rest, become 4 characters. 381 bytes are 127 groups, 508
  // characters; 382 bytes need one group more, 512. With one byte less of room that last group is
  // left out whole and the result is 1, as it is for 3 bytes in 3 characters.
  const std::vector<Case> cases = {
      {381, 512, 0, 508},  // fits with its terminator
      {382, 512, 0, 512},  // fills the buffer exactly
      {382, 511, 1, 508},  // the last group does not fit: the earlier groups stay
      {3, 3, 1, 0},
  };
  for (const Case& c : cases) {
    std::string input(c.inputBytes, 'a');
    // The extra zero byte ends the string for strlen when the encoding fills the capacity exactly.
    std::vector<char> buffer(c.capacity + 1, '\0');
    EXPECT_EQ(base64EncodeBytes(static_cast<std::uint32_t>(input.size()), reinterpret_cast<const std::uint8_t*>(input.data()),
                                c.capacity, buffer.data()),
              c.result)
        << c.inputBytes;
    EXPECT_EQ(std::strlen(buffer.data()), c.written) << c.inputBytes;
  }
  // Credentials of 2,000 bytes are sent whole.
  TweetPhoto client(std::string(1000, 'u'), std::string(999, 'p'), std::nullopt, std::nullopt, false);
  // The name, the colon and the password make 1000 + 1 + 999 bytes, so the header far exceeds the
  // 512 characters used above. 666 full groups and a padded one give 2668 characters after the
  // prefix.
  EXPECT_EQ(client.basicAuthorization(), "Basic " + base64EncodedText(std::string(1000, 'u') + ":" + std::string(999, 'p')));
  EXPECT_EQ(client.basicAuthorization().size(), 6u + 2000 / 3 * 4 + 4);
  EXPECT_EQ(TweetPhoto().basicAuthorization(), "Basic Og==");
}

TEST(PhotoServiceHelpersTest, EntitiesAreDecodedInTheirFixedOrder) {
  // Each entity gets one replacement pass, so a doubly escaped ampersand loses one layer. Numeric
  // references are left as they are.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain text", "plain text"},
      {"&lt;b&gt; &apos;q&apos; &quot;d&quot;", "<b> 'q' \"d\""},
      {"&amp;lt;", "<"},  // the ampersand goes first
      {"&#65; &amp;#65;", "&#65; &#65;"},
      {"&&amp;amp;", "&&amp;"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(TweetPhoto::xmlDecode(input), expected) << input;
}

class PhotoServiceDatesTest : public ::testing::Test {
 protected:
  void SetUp() override { TimeZone::setDefault(TimeZone::gmt()); }
  void TearDown() override { TimeZone::resetDefault(); }
  testing::VirtualClock clock_{1.3e9};
};

TEST_F(PhotoServiceDatesTest, AgesReadAsShortEnglish) {
  // Minutes, hours and days are rounded down, so 119 seconds is 1 minute. Weeks are rounded to the
  // nearest: 6 days give 1, 13 give 2 and 29 give 4. At 30 days the text becomes a date, and a
  // time in the future reads like a very recent one.
  const std::vector<std::pair<double, std::string>> cases = {
      {1, "just now."}, {0, "a few seconds ago"}, {9, "a few seconds ago"}, {10, "10 seconds ago"}, {59, "59 seconds ago"},
      {60, "1 minute ago"}, {119, "1 minute ago"}, {120, "2 minutes ago"}, {3599, "59 minutes ago"}, {3600, "1 hour ago"},
      {7199, "1 hour ago"}, {7200, "2 hours ago"}, {86399, "23 hours ago"}, {86400, "1 day ago"},
      {5 * 86400 + 23 * 3600, "5 days ago"}, {6 * 86400, "1 week ago"}, {13 * 86400, "2 weeks ago"}, {29 * 86400, "4 weeks ago"},
      {-30, "a few seconds ago"}, {30 * 86400, "on 02/11/2011"},
  };
  for (const auto& [age, expected] : cases) {
    EXPECT_EQ(TweetPhoto::describeEventTimeStamp(Date(clock_.now() - age)), expected) << age;
  }
}

TEST_F(PhotoServiceDatesTest, TimeZoneOffsetCountsIntoTheAge) {
  // The event is 3720 seconds old, and the zone's offset of 3600 is taken off, which leaves 120.
  TimeZone::setDefault(*TimeZone::forSecondsFromGMT(3600));
  EXPECT_EQ(TweetPhoto::describeEventTimeStamp(Date(clock_.now() - 3600 - 120)), "2 minutes ago");
}

TEST_F(PhotoServiceDatesTest, IsoTimesDropTheirLastTwoCharacters) {
  EXPECT_EQ(TweetPhoto::dateFromISO8601(std::nullopt), Date(clock_.now()));
  EXPECT_EQ(TweetPhoto::dateFromISO8601(std::string("2010-05-04T10:20:30Zz")), Date(1272968430));
  // The time without a suffix fails because its last two characters are cut as well, which leaves
  // it without seconds. Text shorter than two characters must also give nothing.
  for (const char* unreadable : {"", "a", "ab", "2010-05-04T10:20:30", "2010-05-04 10:20:30Zz", "yesterday"}) {
    EXPECT_FALSE(TweetPhoto::dateFromISO8601(std::string(unreadable))) << unreadable;
  }
}

}  // namespace
}  // namespace veltrin
