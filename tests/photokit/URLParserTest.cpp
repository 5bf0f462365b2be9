// Fetch-and-parse over real loopback connections, and the decoding of blocks as they arrive.
#include <gtest/gtest.h>

#include "Element.h"
#include "HTMLString.h"
#include "URLParser.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/URLRequest.h"
#include "support/ScriptedSocketServer.h"

namespace veltrin {
namespace {

namespace text = platform::foundation::text;
using Step = testing::ScriptedSocketServer::Step;
using testing::ScriptedSocketServer;

// Runs URLParser in two ways: over loopback connections to a scripted server, and by handing it
// blocks of bytes directly. In the first, load() registers callbacks and a recording delegate,
// starts the request, and the test turns the run loop until the recorder has seen the end or
// enough callbacks have run. In the second, feed() plays the connection's part, so a test decides
// exactly where a character is cut. Both then look at the parser's source text or tree. The
// main-thread run loop is set up before each test.
class EventRecorder : public platform::net::URLConnectionDelegate {
 public:
  void didReceiveResponse(platform::net::URLConnection&, const platform::net::HTTPURLResponse&) override {
    events.push_back("response");
  }
  void didReceiveData(platform::net::URLConnection&, const platform::foundation::Data& data) override {
    bytes += data.size();
  }
  void didFinishLoading(platform::net::URLConnection&) override { events.push_back("finish"); }
  void didFailWithError(platform::net::URLConnection&, const platform::foundation::Error&) override {
    events.push_back("fail");
  }
  // A response alone does not count as an end; the last event must be a finish or a failure.
  bool ended() const { return !events.empty() && (events.back() == "finish" || events.back() == "fail"); }
  std::vector<std::string> events;
  std::size_t bytes = 0;
};

// With announced left at 0 the length header is true. A larger value promises bytes that never
// come, so the load stays open while the server holds the connection and fails when it closes. An
// empty content type leaves the header out.
std::string reply(const std::string& contentType, const std::string& body, std::size_t announced = 0) {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced ? announced : body.size()) + "\r\n";
  if (!contentType.empty()) head += "Content-Type: " + contentType + "\r\n";
  return head + "Connection: close\r\n\r\n" + body;
}

class URLParserTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::foundation::RunLoop::makeMainThread(); }
  // Connections belong to a shared pool, so they are closed here to keep one test's from reaching
  // the next.
  void TearDown() override { platform::net::ConnectionPool::current().closeAll(); }

  // Delegate and callbacks are set before parseURL(), so nothing that arrives can be missed; a
  // test must fill callbacks_ before calling this.
  std::shared_ptr<URLParser> load(ScriptedSocketServer& server, const std::shared_ptr<EventRecorder>& events) {
    auto parser = std::make_shared<URLParser>(owner_);
    parser->setConnectionDelegate(events);
    for (const auto& [selector, record] : callbacks_) parser->performSelector(record, selector);
    parser->parseURL(*platform::foundation::URL::parse(server.url("/page")));
    return parser;
  }

  // Held by the fixture so that the owner given to the parser lives as long as the test.
  std::shared_ptr<int> owner_ = std::make_shared<int>(0);
  std::vector<std::pair<std::string, ElementCallback>> callbacks_;
};

TEST_F(URLParserTest, ContentTypeChoosesModeAndEncoding) {
  struct Case {
    const char* contentType;
    std::int32_t mode;
    unsigned encoding;
    const char* body;
    std::size_t items;  // elements named "item" in the given case
  };
  // The first two rows hold the same pair of names, Item and item: HTML ignores case and finds 2,
  // XML finds 1. The e with an accent is written in each row's own encoding, two bytes in UTF-8
  // and one in the others, so a wrong choice of encoding would spoil it. Without a charset,
  // application/xml gets 5, but a missing header gets 4.
  const std::vector<Case> cases = {
      {"text/html; charset=utf-8", MarkupParser::kModeHTML, 4, "<Item>caf\xC3\xA9</Item><br><item>x</item>", 2},
      {"text/xml; charset=UTF-8", MarkupParser::kModeXML, 4, "<r><item>caf\xC3\xA9</item><Item>x</Item></r>", 1},
      {"application/xml", MarkupParser::kModeXML, 5, "<r><item>caf\xE9</item></r>", 1},
      {"", MarkupParser::kModeHTML, 4, "<ITEM>caf\xC3\xA9</ITEM>", 1},
      {"text/html; charset=windows-1252", MarkupParser::kModeHTML, 12, "<item>\x80 caf\xE9</item>", 1},
  };
  for (const auto& c : cases) {
    ScriptedSocketServer server({Step::readRequest(), Step::send(reply(c.contentType, c.body)), Step::close()});
    auto events = std::make_shared<EventRecorder>();
    auto parser = load(server, events);
    ASSERT_TRUE(platform::foundation::RunLoop::current().runUntil([&] { return events->ended(); }, 20)) << c.contentType;
    EXPECT_EQ(events->events, (std::vector<std::string>{"response", "finish"})) << c.contentType;
    EXPECT_EQ(parser->parser().mode(), c.mode) << c.contentType;
    EXPECT_EQ(parser->encoding(), c.encoding) << c.contentType;
    // A missing header may be reported as no value at all, which value_or turns into the row's
    // empty string.
    EXPECT_EQ(parser->contentType().value_or(""), c.contentType);
    auto items = parser->parser().root()->selectElements(std::string("item"));
    ASSERT_EQ(items.size(), c.items) << c.contentType;
    EXPECT_NE(items[0]->contentsText().find("caf\u00e9"), std::string::npos) << c.contentType;
    // Counts raw bytes before decoding, so the accented letter counts as two in the UTF-8 rows.
    EXPECT_EQ(events->bytes, std::string(c.body).size());
  }
}

TEST_F(URLParserTest, CallbacksRunWhileThePageLoads) {
  std::vector<std::string> seen;
  callbacks_.emplace_back("li", [&](const std::shared_ptr<Element>& e) -> std::shared_ptr<void> {
    seen.push_back(e->contentsText());
    return std::make_shared<int>(1);
  });
  std::string first = "<ul><li>one</li><li>two</li>";
  ScriptedSocketServer server(
      {Step::readRequest(), Step::send(reply("text/html", first, first.size() + 100)), Step::hold()});
  auto events = std::make_shared<EventRecorder>();
  auto parser = load(server, events);
  ASSERT_TRUE(platform::foundation::RunLoop::current().runUntil([&] { return seen.size() == 2; }, 20));
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(events->ended());
  // The load is still open and the callback refers to the local seen, so it is stopped before the
  // locals go away.
  parser->cancelLoading();
}

TEST_F(URLParserTest, ElementsLeftOpenRunAtTheEndOfTheLoad) {
  std::vector<std::string> seen;
  callbacks_.emplace_back("p", [&](const std::shared_ptr<Element>& e) -> std::shared_ptr<void> {
    seen.push_back(e->contentsText());
    return nullptr;
  });
  ScriptedSocketServer server({Step::readRequest(), Step::send(reply("text/html", "<p>a<p>b<br>")), Step::close()});
  auto events = std::make_shared<EventRecorder>();
  auto parser = load(server, events);
  // The wait stops at the recorder's last event, so callbacks for elements still open must have
  // run by then.
  ASSERT_TRUE(platform::foundation::RunLoop::current().runUntil([&] { return events->ended(); }, 20));
  // The first p is closed by the second with empty contents; the second closes at the end of the load.
  EXPECT_EQ(seen, (std::vector<std::string>{"", "b"}));
}

TEST_F(URLParserTest, AFailedLoadIsRecordedAndTheTreeKeepsWhatArrived) {
  std::string partial = "<div><p>kept</p>";
  // 16 bytes arrive where 500 were promised, so the close counts as a failure and not as the end
  // of the page. The div has no end tag, yet the paragraph is still found inside it.
  ScriptedSocketServer server({Step::readRequest(), Step::send(reply("text/html", partial, 500)), Step::close()});
  auto events = std::make_shared<EventRecorder>();
  auto parser = load(server, events);
  ASSERT_TRUE(platform::foundation::RunLoop::current().runUntil([&] { return events->ended(); }, 20));
  EXPECT_EQ(events->events, (std::vector<std::string>{"response", "fail"}));
  ASSERT_TRUE(parser->lastError().has_value());
  auto kept = parser->parser().root()->selectElements(std::string("div p"));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]->contentsText(), "kept");
}

// Blocks handed to the parser as the connection would deliver them.
class BlockFeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::foundation::RunLoop::makeMainThread();
    parser_ = std::make_shared<URLParser>(std::weak_ptr<void>());
    // The connection is needed just as an argument to didReceiveData(); the bytes come from
    // feed(). Since the fixture starts the parse by hand, tests that query the tree call
    // finishParsing() first.
    connection_ = platform::net::URLConnection::create(*platform::net::URLRequest::create("http://127.0.0.1:9/"),
                                                       parser_, false);
    parser_->parser().beginParsing();
  }
  // Returns what this one block wrote to stderr, so an empty result means that nothing was logged,
  // such as a held-back tail.
  std::string feed(const std::string& block) {
    ::testing::internal::CaptureStderr();
    parser_->didReceiveData(*connection_, platform::foundation::Data(block.begin(), block.end()));
    return ::testing::internal::GetCapturedStderr();
  }
  // Before :: the compiler looks for namespaces and types only, so this method does not hide the
  // namespace of the same name.
  std::string text() const { return text::fromUtf16(*parser_->parser().source()); }

  std::shared_ptr<URLParser> parser_;
  std::shared_ptr<platform::net::URLConnection> connection_;
};

TEST_F(BlockFeedTest, ACharacterCutBetweenBlocksWaitsForItsRest) {
  parser_->setEncoding(kUTF8StringEncoding);
  // C3 opens a two-byte sequence and is held back, so the text stops at caf. The log prints it as
  // a signed char: 195 - 256 = -61. A9 in the next block completes the letter and clears the
  // stored bytes.
  EXPECT_EQ(feed("<p>caf\xC3"), "Partial string received storing 1 bytes, first char=-61\n");
  EXPECT_EQ(text(), "<p>caf");
  ASSERT_TRUE(parser_->partialStringData().has_value());
  EXPECT_EQ(feed("\xA9</p>"), "");
  EXPECT_EQ(text(), "<p>caf\u00e9</p>");
  EXPECT_FALSE(parser_->partialStringData().has_value());
  EXPECT_EQ(feed("\xF0\x9F\x98"), "Partial string received storing 3 bytes, first char=-16\n");
  EXPECT_EQ(feed("\x80!"), "");
  EXPECT_EQ(text(), "<p>caf\u00e9</p>\U0001F600!");
}

TEST_F(BlockFeedTest, BadBytesBecomeReplacementCharacters) {
  parser_->setEncoding(kUTF8StringEncoding);
  // FF and FE can begin no sequence and become one U+FFFD each at once, whereas E2 82 is a valid
  // beginning and waits for the AC of the next block.
  feed("a\xFF\xFE b \xE2\x82");  // bad bytes inside, and a euro sign cut at the end
  EXPECT_EQ(text(), "a\uFFFD\uFFFD b ");
  feed("\xAC<i>");
  EXPECT_EQ(text(), "a\uFFFD\uFFFD b \u20AC<i>");
  feed("\xC0\x80\xED\xA0\x80");  // an overlong zero and an encoded surrogate
  // C0 80 must not decode to a zero character in the source.
  EXPECT_EQ(text().find('\0'), std::string::npos);
  parser_->parser().finishParsing();
  EXPECT_EQ(parser_->parser().root()->selectElements(std::string("i")).size(), 1u);
}

TEST_F(BlockFeedTest, SingleByteEncodings) {
  parser_->setEncoding(kISOLatin1StringEncoding);
  // In Latin-1 the byte 80 is the control character U+0080; the same byte in Windows-1252 below is
  // the euro sign.
  feed("caf\xE9 \x80");
  EXPECT_EQ(text(), "caf\u00e9 \u0080");
  EXPECT_EQ(URLParser::decode(reinterpret_cast<const std::uint8_t*>("\x80\x9F"), 2, kWindowsCP1252StringEncoding),
            std::optional<std::u16string>(u"\u20AC\u0178"));
  // decode() is strict and gives nothing for an undefined byte; putting U+FFFD in its place
  // happens on the path that feed() takes.
  EXPECT_EQ(URLParser::decode(reinterpret_cast<const std::uint8_t*>("\x81"), 1, kWindowsCP1252StringEncoding), std::nullopt);
}

// A byte the code page leaves undefined becomes U+FFFD on its own: the accented letters and quotation marks
// around it decode as they are. One at the end of a block waits like a cut character, then decodes the same.
TEST_F(BlockFeedTest, UndefinedWindows1252BytesAloneAreReplaced) {
  parser_->setEncoding(kWindowsCP1252StringEncoding);
  // The literal is split after E9 because the letter e that follows is a hex digit and would be
  // read as part of the escape.
  EXPECT_EQ(feed("<p>Caf\xE9 cr\xE8me \x81 br\xFBl\xE9" "e \x93s\xFB\x94 \x80 5</p>"), "");
  EXPECT_EQ(text(), "<p>Caf\u00e9 cr\u00e8me \uFFFD br\u00fbl\u00e9e \u201cs\u00fb\u201d \u20ac 5</p>");
  EXPECT_FALSE(parser_->partialStringData().has_value());

  // At the end of a block 81 could be the start of a cut character, so it is stored (129 - 256 =
  // -127). The next block shows that it is not, and it becomes U+FFFD ahead of that block's text.
  EXPECT_EQ(feed("<i>d\xE9j\xE0 \x81"), "Partial string received storing 1 bytes, first char=-127\n");
  EXPECT_EQ(feed("\xE9t\xE9</i>"), "");
  EXPECT_EQ(text(), "<p>Caf\u00e9 cr\u00e8me \uFFFD br\u00fbl\u00e9e \u201cs\u00fb\u201d \u20ac 5</p>"
                    "<i>d\u00e9j\u00e0 \uFFFD\u00e9t\u00e9</i>");
  parser_->parser().finishParsing();
  EXPECT_EQ(parser_->parser().root()->selectElements(std::string("p"))[0]->contentsText(),
            "Caf\u00e9 cr\u00e8me \uFFFD br\u00fbl\u00e9e \u201cs\u00fb\u201d \u20ac 5");
}

}  // namespace
}  // namespace veltrin
