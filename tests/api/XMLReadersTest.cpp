/*
 * Feeds stored and inline XML replies to the LibXML readers and compares the dictionaries that
 * come out, including the number type each field is stored as. Most tests go through the read
 * helper, which parses with a local Recorder as delegate and returns it once the single report has
 * arrived. The request type passed in comes back inside statuses and messages as
 * source_api_request_type, while the response type comes back as an argument of the report. The
 * later tests cover replies that must fail as a whole, input too empty to give a reader, and
 * entities that must stay out of the values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/api/ZTTwitterMessagesLibXMLParser.h"
#include "Classes/api/ZTTwitterMiscLibXMLParser.h"
#include "Classes/api/ZTTwitterStatusesLibXMLParser.h"
#include "Classes/api/ZTTwitterUsersLibXMLParser.h"
#include "ReplyFixtures.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"

using platform::foundation::Array;
using platform::foundation::Data;
using platform::foundation::DateValue;
using platform::foundation::Dictionary;
using platform::foundation::Error;
using platform::foundation::Value;
using namespace veltrin;

namespace {

using veltrin::testing::bytes;
using veltrin::testing::fixture;

// Records every report, so a test sees that exactly one came.
struct Recorder : ZTTwitterParserDelegate {
  int successes = 0;
  int failures = 0;
  std::string identifier;
  // Starts at a value that no test passes in, so a report that did not set it could not be
  // mistaken for response type 0.
  int responseType = -1;
  Array objects;
  Error error;

  void parsingSucceededForRequest(const std::string& id, int type, const Array& parsed) override {
    ++successes;
    identifier = id;
    responseType = type;
    objects = parsed;
  }
  void parsingFailedForRequest(const std::string& id, int type, const Error& e) override {
    ++failures;
    identifier = id;
    responseType = type;
    error = e;
  }
};

// The recorder is declared before the reader that receives its address, so it is destroyed after
// it. A null reader is a failed expectation here, which is why the empty-input case calls
// parserWithXML directly.
template <class Reader>
Recorder read(const Data& xml, int requestType = 1, int responseType = 0) {
  Recorder recorder;
  auto reader = ZTTwitterLibXMLParser::parserWithXML<Reader>(xml, &recorder, "conn-1", requestType, responseType,
                                                             "https://api.example/statuses/x.xml");
  EXPECT_NE(reader, nullptr);
  EXPECT_EQ(recorder.successes + recorder.failures, 1);
  return recorder;
}

// Reads as Null both for a missing key and for a value that is no dictionary, so a type check
// fails there instead of crashing. To tell a missing key from a stored null, use has.
Value::Type typeOf(const Value& dictionary, std::string_view key) {
  const Value* v = dictionary.asDictionary() ? dictionary.asDictionary()->get(key) : nullptr;
  return v ? v->type() : Value::Type::Null;
}

bool has(const Value& dictionary, std::string_view key) {
  return dictionary.asDictionary() && dictionary.asDictionary()->contains(key);
}

}  // namespace

TEST(XMLReaders, StatusesBecomeDictionariesWithTheirUsers) {
  Recorder r = read<ZTTwitterStatusesLibXMLParser>(fixture("statuses.xml"), 1, 0);
  ASSERT_EQ(r.successes, 1);
  EXPECT_EQ(r.identifier, "conn-1");
  EXPECT_EQ(r.responseType, 0);
  ASSERT_EQ(r.objects.size(), 2u);

  const Value& first = r.objects[0];
  // Status IDs past 2^63 and user IDs past 2^32 keep every digit.
  EXPECT_EQ(typeOf(first, "id"), Value::Type::UInt);
  // This ID lies 615 below the largest unsigned 64-bit number. It overflows a signed integer, and
  // a double would round it up to 2^64.
  EXPECT_EQ(first["id"].unsignedLongLongValue(), 18446744073709551000ull);
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; a detour through
  // floating point would end in 992.
  EXPECT_EQ(first["in_reply_to_status_id"].unsignedLongLongValue(), 9007199254740993ull);
  EXPECT_EQ(typeOf(first, "in_reply_to_user_id"), Value::Type::Int);
  EXPECT_EQ(first["in_reply_to_user_id"].longLongValue(), 5000000001ll);
  // Angle brackets escaped twice read as brackets in any case; other entities stay.
  EXPECT_EQ(first["text"], Value("<b>bold</b> &amp; more"));
  EXPECT_EQ(first["source"], Value("<a href=\"http://client.example/\">client</a>"));
  EXPECT_EQ(first["created_at"], Value(DateValue{1258570452}));
  EXPECT_EQ(first["truncated"], Value(false));
  EXPECT_EQ(first["favorited"], Value(true));
  EXPECT_EQ(typeOf(first, "favorited"), Value::Type::Bool);
  EXPECT_EQ(first["in_reply_to_screen_name"], Value("otter"));
  EXPECT_EQ(first["source_api_request_type"], Value(1));

  const Value& user = first["user"];
  EXPECT_EQ(typeOf(user, "id"), Value::Type::Int);
  EXPECT_EQ(user["id"].longLongValue(), 5000000000ll);
  EXPECT_EQ(user["screen_name"], Value("ada"));
  EXPECT_EQ(user["protected"], Value(false));
  EXPECT_EQ(user["followers_count"], Value(3000));
  EXPECT_EQ(user["created_at"], Value("Mon Jan 05 10:00:00 +0000 2009"));  // a user's date stays text
  EXPECT_EQ(user["profile_image_url"], Value("http://img.example/ada_normal.png"));  // CDATA as text
  // The request type marks the status and not the user nested in it.
  EXPECT_FALSE(has(user, "source_api_request_type"));

  const Value& second = r.objects[1];
  EXPECT_EQ(second["id"], Value(12ull));
  EXPECT_FALSE(has(second, "in_reply_to_status_id"));  // empty elements are left out
  EXPECT_FALSE(has(second, "in_reply_to_user_id"));
  EXPECT_EQ(second["truncated"], Value(true));
  EXPECT_EQ(second["user"]["screen_name"], Value("bob"));
}

TEST(XMLReaders, OneStatusAtTheRootGivesOneDictionary) {
  Recorder r = read<ZTTwitterStatusesLibXMLParser>(fixture("status.xml"), 4, 1);
  ASSERT_EQ(r.objects.size(), 1u);
  EXPECT_EQ(r.responseType, 1);
  const Value& status = r.objects[0];
  EXPECT_EQ(status["id"], Value(1234567890123ull));
  // One second before 1 March 2020 in UTC, so the date also exercises the leap day: 1583020800
  // would be midnight.
  EXPECT_EQ(status["created_at"], Value(DateValue{1583020799}));
  EXPECT_EQ(status["source_api_request_type"], Value(4));
  EXPECT_EQ(status["user"]["id"], Value(42ll));
}

// The service's English day and month names read in every locale the window may have taken.
class XMLReadersInEveryLocale : public ::testing::TestWithParam<std::string> {};

// The locale object has to be built before read and stay alive through it, since the date is
// converted during the parse. The expected second is the same one
// OneStatusAtTheRootGivesOneDictionary checks.
TEST_P(XMLReadersInEveryLocale, AStatusDateReadsAsInC) {
  veltrin::testing::ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  Recorder r = read<ZTTwitterStatusesLibXMLParser>(fixture("status.xml"), 4, 1);
  ASSERT_EQ(r.objects.size(), 1u);
  EXPECT_EQ(r.objects[0]["created_at"], Value(DateValue{1583020799}));
}

// The test names go through testName because googletest accepts only letters, digits and
// underscores in them, and locale names often contain dots or hyphens.
INSTANTIATE_TEST_SUITE_P(Locales, XMLReadersInEveryLocale, ::testing::ValuesIn(veltrin::testing::ScopedLocale::people()),
                         [](const auto& info) { return veltrin::testing::ScopedLocale::testName(info.param); });

TEST(XMLReaders, UsersCarryTheirLatestStatus) {
  Recorder r = read<ZTTwitterUsersLibXMLParser>(fixture("users.xml"), 9, 2);
  ASSERT_EQ(r.successes, 1);
  ASSERT_EQ(r.objects.size(), 2u);  // the empty <user/> gives nothing
  const Value& dan = r.objects[0];
  // The largest signed 64-bit number, so one more would no longer fit the Int that user IDs are
  // stored as.
  EXPECT_EQ(dan["id"], Value(9223372036854775807ll));
  EXPECT_EQ(dan["created_at"], Value("Tue Mar 03 08:00:00 +0000 2009"));
  EXPECT_EQ(dan["protected"], Value(true));
  for (const char* count : {"followers_count", "friends_count", "favourites_count", "statuses_count"}) {
    EXPECT_EQ(typeOf(dan, count), Value::Type::Int) << count;
  }
  EXPECT_EQ(dan["statuses_count"], Value(8));
  EXPECT_FALSE(has(dan, "description"));
  EXPECT_FALSE(has(dan, "source_api_request_type"));
  const Value& latest = dan["status"];
  // 2^32 would fit a signed 64-bit integer easily, yet the next line expects UInt: the type
  // follows the field, not the size of the number.
  EXPECT_EQ(latest["id"], Value(4294967296ull));
  EXPECT_EQ(typeOf(latest, "id"), Value::Type::UInt);
  EXPECT_EQ(latest["text"], Value("latest"));
  // The request type sits on the embedded status, while the user around it has none.
  EXPECT_EQ(latest["source_api_request_type"], Value(9));
  EXPECT_EQ(r.objects[1]["screen_name"], Value("eve"));
}

TEST(XMLReaders, DirectMessagesWithSenderAndRecipient) {
  Recorder r = read<ZTTwitterMessagesLibXMLParser>(fixture("direct_messages.xml"), 13, 4);
  ASSERT_EQ(r.objects.size(), 2u);
  const Value& message = r.objects[0];
  // Past the signed maximum of about 9.22 * 10^18, so message IDs need the unsigned type just as
  // status IDs do, while sender_id and recipient_id are compared as signed.
  EXPECT_EQ(message["id"], Value(10000000000000000001ull));
  EXPECT_EQ(typeOf(message, "id"), Value::Type::UInt);
  EXPECT_EQ(message["sender_id"], Value(6000000000ll));
  EXPECT_EQ(typeOf(message, "sender_id"), Value::Type::Int);
  EXPECT_EQ(message["recipient_id"], Value(17ll));
  EXPECT_EQ(message["text"], Value("see <you>"));
  // Noon on 25 December 2009 in UTC. A message's date is converted like a status's, unlike the
  // date of a user.
  EXPECT_EQ(message["created_at"], Value(DateValue{1261742400}));
  EXPECT_EQ(message["sender"]["screen_name"], Value("frank"));
  EXPECT_EQ(message["sender"]["id"], Value(6000000000ll));
  EXPECT_EQ(message["recipient"]["followers_count"], Value(1));
  EXPECT_EQ(message["source_api_request_type"], Value(13));
  EXPECT_EQ(r.objects[1]["id"], Value(2ull));
  EXPECT_EQ(r.objects[1]["source_api_request_type"], Value(13));
}

TEST(XMLReaders, MiscellaneousReplies) {
  Recorder limits = read<ZTTwitterMiscLibXMLParser>(fixture("rate_limit_status.xml"), 23, 8);
  ASSERT_EQ(limits.objects.size(), 1u);
  const Value& hash = limits.objects[0];
  EXPECT_EQ(hash["remaining-hits"], Value(147));
  EXPECT_EQ(hash["hourly-limit"], Value(150));
  // Both reset fields name the same instant, 16:00 UTC on 25 November 2009, but only the one given
  // in seconds becomes a number; the other keeps its text.
  EXPECT_EQ(hash["reset-time-in-seconds"], Value(1259164800));
  EXPECT_EQ(typeOf(hash, "reset-time-in-seconds"), Value::Type::Int);
  EXPECT_EQ(hash["reset-time"], Value("2009-11-25T16:00:00+00:00"));
  EXPECT_FALSE(has(hash, "source_api_request_type"));

  Recorder exists = read<ZTTwitterMiscLibXMLParser>(fixture("friendship_exists.xml"), 19, 8);
  ASSERT_EQ(exists.objects.size(), 1u);
  // Comparing the whole dictionary also proves that no further key, such as the request type, was
  // added. The answer stays the text "true" and does not become a Bool.
  EXPECT_EQ(exists.objects[0], Value(Dictionary{{"friends", Value("true")}}));

  Recorder ok = read<ZTTwitterMiscLibXMLParser>(bytes("<ok>true</ok>"), 20, 8);
  EXPECT_EQ(ok.objects[0]["ok"], Value("true"));
}

TEST(XMLReaders, BrokenRepliesAreReportedAsFailures) {
  // The pointer and the size come from two separate loads of the fixture. Both temporaries live
  // until the end of the full expression, so the bytes are still there while the string copies
  // them.
  std::string whole(reinterpret_cast<const char*>(fixture("statuses.xml").data()), fixture("statuses.xml").size());
  struct Case {
    const char* name;
    // The first case depends on the marker "<text>second" being in the fixture: without it find
    // gives npos, substr returns the whole reply, and the case would no longer be a broken one.
    std::string xml;
  } cases[] = {
      {"cut inside the second status", whole.substr(0, whole.find("<text>second"))},
      {"cut inside the first", whole.substr(0, 200)},
      {"mismatched tags", "<statuses><status><id>1</id></user></status></statuses>"},
      {"not XML", "{\"error\":\"Not found\"}"},
      {"two roots", "<status><id>1</id></status><status><id>2</id></status>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder r = read<ZTTwitterStatusesLibXMLParser>(bytes(c.xml), 1, 0);
    // The first case holds a complete status before the cut, and the last one a complete document
    // before its second root. Neither may be reported as a shorter success.
    EXPECT_EQ(r.successes, 0);
    ASSERT_EQ(r.failures, 1);
    EXPECT_EQ(r.error.domain, kZTTwitterXMLErrorDomain);
    EXPECT_NE(r.error.code, 0);
    EXPECT_NE(r.error.localizedDescription().find("not well-formed"), std::string::npos);
    EXPECT_EQ(r.identifier, "conn-1");
  }
  // Nothing to open at all: no reader and no report.
  Recorder none;
  // A caller has to check for a null reader, because with empty data the delegate hears nothing,
  // not even a failure.
  EXPECT_EQ(ZTTwitterLibXMLParser::parserWithXML<ZTTwitterStatusesLibXMLParser>(Data{}, &none, "c", 1, 0, ""), nullptr);
  EXPECT_EQ(none.successes + none.failures, 0);
}

TEST(XMLReaders, NoEntityOrDTDIsLoaded) {
  // A file entity and a DTD behind an address that would hang if fetched: neither is read.
  std::string xml =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE statuses SYSTEM \"http://127.0.0.1:9/statuses.dtd\" [\n"
      "  <!ENTITY secret SYSTEM \"file:///etc/hostname\">\n"
      "]>\n"
      "<statuses><status><id>5</id><text>&secret;</text><favorited>true</favorited></status></statuses>";
  Recorder r = read<ZTTwitterStatusesLibXMLParser>(bytes(xml), 1, 0);
  // Unlike the undefined entity in the event reader's test, a declared entity that is not loaded
  // does not fail the reply. The text key is left out, and the favorited element after it is still
  // read.
  ASSERT_EQ(r.successes, 1) << r.error.localizedDescription();
  ASSERT_EQ(r.objects.size(), 1u);
  const Value& status = r.objects[0];
  EXPECT_EQ(status["id"], Value(5ull));
  EXPECT_FALSE(has(status, "text"));
  EXPECT_EQ(status["favorited"], Value(true));

  // Internal entities that multiply are never expanded into a value.
  std::string bomb =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE statuses [\n"
      "  <!ENTITY a \"aaaaaaaaaaaaaaaaaaaa\">\n"
      "  <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
      "  <!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
      "  <!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n"
      "]>\n"
      "<statuses><status><id>6</id><text>&d;</text></status></statuses>";
  // Each entity repeats the one before it many times, so d would grow to over 100,000 letters. The
  // loop accepts a failure as well, since objects is then empty; what it rules out is a text
  // value.
  Recorder expanded = read<ZTTwitterStatusesLibXMLParser>(bytes(bomb), 1, 0);
  for (const Value& item : expanded.objects) EXPECT_FALSE(has(item, "text"));
}
