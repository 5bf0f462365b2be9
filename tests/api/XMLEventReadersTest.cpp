// The event-driven readers on the engine's reply kinds: dictionaries nested as the elements are, the
// booleans, dates and numbers they convert, one report per reply, and documents that must not reach
// outside the reply.
#include <gtest/gtest.h>

#include <string>

#include "Classes/api/ZTTwitterMessagesParser.h"
#include "Classes/api/ZTTwitterMiscParser.h"
#include "Classes/api/ZTTwitterStatusesParser.h"
#include "Classes/api/ZTTwitterUsersParser.h"
#include "ReplyFixtures.h"

namespace veltrin {
namespace {

using platform::foundation::Array;
using platform::foundation::Data;
using platform::foundation::DateValue;
using platform::foundation::Error;
using platform::foundation::Value;

using testing::bytes;
using testing::fixture;

// Counts both kinds of report but keeps the payload of the latest one, so a second report still
// shows in the counters.
struct Recorder : ZTTwitterParserDelegate {
  int successes = 0, failures = 0;
  Array objects;
  Error error;
  std::string identifier;
  void parsingSucceededForRequest(const std::string& id, int, const Array& parsed) override {
    ++successes;
    identifier = id;
    objects = parsed;
  }
  void parsingFailedForRequest(const std::string& id, int, const Error& e) override {
    ++failures;
    identifier = id;
    error = e;
  }
};

// The report has to arrive before parserWithXML returns, since the counters are checked right
// after it and the recorder is a local. The default request type 3 is the number the users test
// later finds under source_api_request_type.
template <class Reader>
Recorder read(const Data& xml, int requestType = 3) {
  Recorder recorder;
  ZTTwitterXMLParser::parserWithXML<Reader>(xml, &recorder, "conn-9", requestType, 0);
  EXPECT_EQ(recorder.successes + recorder.failures, 1);
  EXPECT_EQ(recorder.identifier, "conn-9");
  return recorder;
}

// A missing key and a value that is no dictionary both give the static null value, so lookups can
// be nested and end in a failed comparison rather than a crash. The reference otherwise points
// into the dictionary passed in, so the Recorder that owns the objects must outlive it.
const Value& member(const Value& dictionary, std::string_view key) {
  static const Value none;
  const Value* found = dictionary.asDictionary() ? dictionary.asDictionary()->get(key) : nullptr;
  return found ? *found : none;
}

TEST(XMLEventReaders, StatusesNestTheirUsersAndConvertFlagsAndDates) {
  Recorder r = read<ZTTwitterStatusesParser>(fixture("statuses.xml"), 7);
  ASSERT_EQ(r.successes, 1) << r.error.localizedDescription();
  ASSERT_GE(r.objects.size(), 2u);
  const Value& first = r.objects[0];
  EXPECT_EQ(member(first, "id"), Value("18446744073709551000"));  // texts stay texts
  // One level of escapes is resolved and the second stays in the text; the LibXML status reader
  // turns the same escapes into angle brackets.
  EXPECT_EQ(member(first, "text"), Value("&lt;b&gt;bold&LT;/b&GT; &amp; more"));
  EXPECT_EQ(member(first, "source"), Value("<a href=\"http://client.example/\">client</a>"));
  EXPECT_EQ(member(first, "truncated"), Value(false));
  EXPECT_EQ(member(first, "source_api_request_type"), Value(7));
  ASSERT_NE(member(first, "created_at").asDate(), nullptr);
  EXPECT_DOUBLE_EQ(member(first, "created_at").asDate()->seconds, 1258570452.0);  // 2009-11-18 18:54:12 UTC
  const Value& user = member(first, "user");
  EXPECT_EQ(member(user, "screen_name"), Value("ada"));
  EXPECT_EQ(member(user, "protected"), Value(false));
  EXPECT_EQ(member(user, "profile_image_url"), Value("http://img.example/ada_normal.png"));  // CDATA as text
  ASSERT_NE(member(user, "created_at").asDate(), nullptr);
  // After the user the status goes on filling its own dictionary.
  EXPECT_EQ(member(first, "in_reply_to_screen_name"), Value("otter"));
  EXPECT_EQ(member(r.objects[1], "truncated"), Value(true));
  // An empty element is kept as an empty text here, whereas the LibXML reader leaves its key out
  // of the dictionary.
  EXPECT_EQ(member(r.objects[1], "in_reply_to_status_id"), Value(""));
}

TEST(XMLEventReaders, UsersMessagesAndOtherReplies) {
  Recorder users = read<ZTTwitterUsersParser>(bytes(
      "<users><user><id>1</id><screen_name>ann</screen_name><status><id>9</id><text>hi</text></status>"
      "<following>true</following></user><user><id>2</id></user></users>"));
  ASSERT_EQ(users.objects.size(), 2u);
  EXPECT_EQ(member(member(users.objects[0], "status"), "text"), Value("hi"));
  EXPECT_EQ(member(users.objects[0], "following"), Value(true));  // back in the user after its status
  EXPECT_EQ(member(users.objects[1], "id"), Value("2"));
  EXPECT_EQ(member(users.objects[1], "source_api_request_type"), Value(3));

  // Sender and recipient use the same key, screen_name, so two different names prove that neither
  // dictionary overwrites the other.
  Recorder messages = read<ZTTwitterMessagesParser>(bytes(
      "<direct-messages><direct_message><id>5</id><sender><screen_name>bob</screen_name></sender>"
      "<recipient><screen_name>ann</screen_name></recipient><text>yo</text>"
      "<created_at>not a date</created_at></direct_message></direct-messages>"));
  ASSERT_EQ(messages.objects.size(), 1u);
  const Value& message = messages.objects[0];
  EXPECT_EQ(member(member(message, "sender"), "screen_name"), Value("bob"));
  EXPECT_EQ(member(member(message, "recipient"), "screen_name"), Value("ann"));
  EXPECT_EQ(member(message, "text"), Value("yo"));
  EXPECT_EQ(member(message, "created_at"), Value("not a date"));  // kept as text when it does not read

  Recorder limits = read<ZTTwitterMiscParser>(bytes("<hash><remaining_hits>147</remaining_hits><hourly_limit>150"
                                                    "</hourly_limit></hash>"));
  ASSERT_EQ(limits.objects.size(), 1u);
  // Of the two counters, remaining_hits becomes a number while hourly_limit stays text.
  EXPECT_EQ(member(limits.objects[0], "remaining_hits"), Value(147));
  EXPECT_EQ(member(limits.objects[0], "hourly_limit"), Value("150"));
  Recorder friends = read<ZTTwitterMiscParser>(bytes("<friends>true</friends>"));
  ASSERT_EQ(friends.objects.size(), 1u);
  EXPECT_EQ(member(friends.objects[0], "friends"), Value("true"));
}

TEST(XMLEventReaders, BrokenRepliesReportOneFailure) {
  // An empty reply, a wrong closing tag, JSON, a reply that stops early and an undefined entity.
  // Two of them hold a finished id element before the break, which must not become a success with
  // partial content.
  for (const char* xml : {"", "<statuses><status><id>1</id></user></status></statuses>", "{\"error\":1}",
                          "<statuses><status><id>1</id>", "<a>&undefined;</a>"}) {
    Recorder r = read<ZTTwitterStatusesParser>(bytes(xml));
    EXPECT_EQ(r.failures, 1) << xml;
    EXPECT_EQ(r.error.domain, "NSXMLParserErrorDomain") << xml;
  }
}

TEST(XMLEventReaders, NothingOutsideTheReplyIsRead) {
  // The file named by the secret entity has, on Unix systems, an entry starting with "root:",
  // which the loop looks for. Entity b stands for several hundred letters, so the limit of 100
  // fails if it is expanded.
  std::string xml =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE statuses SYSTEM \"http://127.0.0.1:9/statuses.dtd\" [\n"
      "  <!ENTITY secret SYSTEM \"file:///etc/passwd\">\n"
      "  <!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
      "  <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
      "]>\n"
      "<statuses><status><id>5</id><text>&secret;&b;</text></status></statuses>";
  Recorder r = read<ZTTwitterStatusesParser>(bytes(xml));
  // Success and failure are both accepted, as read has already required exactly one report; after
  // a failure objects is empty and nothing is left to compare.
  for (const Value& status : r.objects) {
    EXPECT_EQ(member(status, "text").stringValue().find("root:"), std::string::npos);
    EXPECT_LT(member(status, "text").stringValue().size(), 100u);
  }
}

}  // namespace
}  // namespace veltrin
