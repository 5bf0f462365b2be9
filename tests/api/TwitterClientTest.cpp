// The request object over real loopback servers: signatures the server checks itself, the mapping of
// every status to one callback, bad replies, dropped and silent connections, cancel, and sends that
// cannot be signed.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/TwitterClient.h"
#include "FakeAppShell.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/net/NetworkActivity.h"
#include "platform/net/Transport.h"
#include "platform/ui/View.h"
#include "platform/net/URLError.h"
#include "support/LoopbackServer.h"
#include "support/ResetDefaults.h"
#include "support/ScriptedSocketServer.h"
#include "support/TempHome.h"
#include "support/TestCertificates.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using platform::foundation::Data;
using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::net::NetworkActivity;
using platform::net::URLError;
using testing::FakeAppShell;
using testing::LoopbackServer;
using testing::ScriptedSocketServer;
using testing::TestCertificates;
using testing::VirtualClock;

// --- An OAuth check written from RFC 5849, apart from the client's own signing code ---

std::string percentDecode(const std::string& text) {
  // Only percent escapes are decoded; a plus sign stays a plus. A percent sign with fewer than two
  // characters after it is copied as it stands, while two following characters must be
  // hexadecimal, since std::stoi throws if it finds no digit.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string rfc3986(const std::string& text) {
  std::string out;
  char escape[4];
  // The unsigned type matters twice: std::isalnum must not get a negative value, and a byte such
  // as 0xC3 has to print as "%C3" with exactly two digits. That fills the four-character buffer
  // with its closing zero.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      out += escape;
    }
  }
  return out;
}

// Appends decoded pairs to those already gathered, so query, body and header parameters end up in
// one list. "a=1&b" adds ("a", "1") and ("b", ""). Only the first equals sign splits a piece;
// later ones belong to the value.
void addPairs(const std::string& text, std::vector<std::pair<std::string, std::string>>& pairs) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    std::size_t equals = piece.find('=');
    pairs.emplace_back(percentDecode(piece.substr(0, equals)),
                       equals == std::string::npos ? "" : percentDecode(piece.substr(equals + 1)));
    // After the last piece this is one past the end of the text, which stops the loop.
    start = end + 1;
  }
}

// "" when the request's signature is right, else what is wrong.
std::string checkSignature(const httplib::Request& req, const std::string& origin, const std::string& consumerSecret,
                           const std::string& tokenSecret) {
  std::string header = req.get_header_value("Authorization");
  // The start of the header is compared literally, so an empty realm followed by the consumer key
  // is required in that order and spacing.
  if (header.rfind("OAuth realm=\"\", oauth_consumer_key=", 0) != 0) return "header: " + header;
  std::map<std::string, std::string> oauth;
  // Skips "OAuth " so that the first name read is "realm".
  std::size_t position = 6;
  while (position < header.size()) {
    std::size_t equals = header.find("=\"", position);
    std::size_t close = header.find('"', equals + 2);
    // Ends the scan when no complete name="value" is left. When equals is npos, the search for the
    // closing quote started from a wrapped position, so its result must not be used before this
    // check.
    if (equals == std::string::npos || close == std::string::npos) break;
    std::string name = header.substr(position, equals - position);
    // From the second pair on, the name still carries the comma and space that separate it from
    // the previous value.
    name.erase(0, name.find_first_not_of(", "));
    oauth[name] = percentDecode(header.substr(equals + 2, close - equals - 2));
    position = close + 1;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [name, value] : oauth) {
    // The signature cannot cover itself, and the realm is left out of the signed parameters by the
    // OAuth rules.
    if (name != "realm" && name != "oauth_signature") pairs.emplace_back(name, value);
  }
  std::size_t question = req.target.find('?');
  if (question != std::string::npos) addPairs(req.target.substr(question + 1), pairs);
  // A body counts towards the signature only when it is a plain form. A multipart upload has
  // another content type, so its bytes stay out and the client must leave them out too.
  if (req.get_header_value("Content-Type") == "application/x-www-form-urlencoded") addPairs(req.body, pairs);
  std::vector<std::pair<std::string, std::string>> encoded;
  for (const auto& [name, value] : pairs) encoded.emplace_back(rfc3986(name), rfc3986(value));
  // Sorting comes after encoding because the order is defined on the encoded bytes. Comparing
  // pairs orders by name first and by value for equal names.
  std::sort(encoded.begin(), encoded.end());
  std::string normalized;
  for (const auto& [name, value] : encoded) normalized += (normalized.empty() ? "" : "&") + name + "=" + value;
  // The parameters are encoded a second time here as one piece, so a space in a value shows up as
  // "%2520". Without a query, question is npos and substr takes the whole target.
  std::string base = req.method + "&" + rfc3986(origin + req.target.substr(0, question)) + "&" + rfc3986(normalized);
  // The ampersand stays in the key even if one of the secrets is empty.
  std::string key = rfc3986(consumerSecret) + "&" + rfc3986(tokenSecret);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(base.data()),
       base.size(), digest, &length);
  // A SHA-1 digest has 20 bytes, giving 28 Base64 characters and a closing zero, well inside 64.
  // EVP_EncodeBlock returns the length without that zero.
  unsigned char encodedDigest[64];
  int encodedLength = EVP_EncodeBlock(encodedDigest, digest, static_cast<int>(length));
  std::string expected(reinterpret_cast<char*>(encodedDigest), static_cast<std::size_t>(encodedLength));
  // A missing signature reads as an empty string and so fails as well. The base string is returned
  // to be compared with the one the client signed.
  if (oauth["oauth_signature"] != expected) return "signature of " + base;
  if (oauth["oauth_version"] != "1.0" || oauth["oauth_signature_method"] != "HMAC-SHA1") return "parameters";
  return "";
}

// --- What a screen sees ---

struct Screen {
  // Everything is copied out of the client during the callback, as the client may be gone by the
  // time a test looks. The -1 values mean that no callback has come yet.
  int callbacks = 0;
  bool hasError = false;
  std::string errorMessage;
  std::string errorDetail;
  int statusCode = -1;
  int request = -1;
  TwitterClient::Result result;

  void didReceive(TwitterClient& client, TwitterClient::Result obj) {
    ++callbacks;
    hasError = client.hasError();
    errorMessage = client.errorMessage();
    errorDetail = client.errorDetail();
    statusCode = client.statusCode();
    request = client.request();
    result = std::move(obj);
  }
};

// Closes the client's kept-alive connections; declared after a test's servers, it runs before they stop,
// so they need not wait out their keep-alive time.
struct ClosesConnections {
  ~ClosesConnections() { platform::net::ConnectionPool::current().closeAll(); }
};

// Each test gets its own home folder, a virtual clock and a fake shell whose account signs the
// requests. The client is aimed at loopback servers through environment variables, which TearDown
// removes so that later tests do not inherit them.
class TwitterClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    veltrin::testing::followDataHome();
    NetworkActivity::reset();
    platform::net::Transport::setExtraCAFile(TestCertificates::shared().caFile);
    // Replaces the empty placeholder below. verify needs the same consumer secret the client signs
    // with.
    consumer_ = ConsumerKeys::applicationConsumer();
  }
  void TearDown() override {
    platform::net::ConnectionPool::current().closeAll();
    unsetenv("VELTRIN_SERVICE_HOST");
    unsetenv("VELTRIN_SERVICE_TLS_HOST");
    veltrin::testing::followDataHome();
  }

  void pointAt(int port, int tlsPort = 1) {
    setenv("VELTRIN_SERVICE_HOST", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    setenv("VELTRIN_SERVICE_TLS_HOST", ("localhost:" + std::to_string(tlsPort)).c_str(), 1);
  }

  // Binds to whatever screen_ points at now. Tests put a fresh Screen there before the next
  // request, so that counts and errors from the previous one do not carry over.
  std::shared_ptr<TwitterClient> client() { return TwitterClient::create(screen_, &Screen::didReceive); }
  // Returns false if no callback comes, so callers assert on it before reading the screen.
  bool waitForCallback() { return clock_.runUntil([this] { return screen_->callbacks > 0; }); }
  // A few turns of the loop, for checking that nothing more arrives.
  void settle() {
    // Callbacks are delivered by the main run loop, so a stray second one can only show up if the
    // loop keeps turning for a while.
    for (int i = 0; i < 20; ++i) platform::foundation::RunLoop::main().runOnce(0.01);
  }
  std::string verify(const httplib::Request& req, const std::string& origin) {
    // The token secret must be the same text as the one in the fake shell's account, or no
    // signature will match.
    return checkSignature(req, origin, consumer_.secret(), "tokensecret");
  }

  testing::TempHome home_;
  VirtualClock clock_;
  FakeAppShell shell_;
  std::shared_ptr<Screen> screen_ = std::make_shared<Screen>();
  OAConsumer consumer_{"", ""};
};

TEST_F(TwitterClientTest, SignedGetAndPostAreVerifiedByTheServer) {
  LoopbackServer server;
  // Captured by reference and filled in after start, because the port is part of the signed
  // address and is known only then.
  std::string origin;
  std::vector<std::string> problems;
  std::string postedBody;
  server.server().Get("/1/users/show.json", [&](const httplib::Request& req, httplib::Response& res) {
    // Handlers add a line for each request, empty when it is right. The test compares the whole
    // list at the end, which also shows how many requests arrived.
    problems.push_back(verify(req, origin));
    if (req.get_header_value("X-Twitter-Client") != "Veltrin" || req.get_header_value("X-Twitter-Client-Version") != "1.0" ||
        req.get_header_value("X-Twitter-Client-URL").empty()) {
      problems.push_back("identification headers");
    }
    res.set_content(R"({"id":12,"screen_name":"a b"})", "application/json");
  });
  server.server().Post("/1/statuses/update.json", [&](const httplib::Request& req, httplib::Response& res) {
    problems.push_back(verify(req, origin));
    postedBody = req.body;
    // The largest unsigned 64-bit number, sent as text. It has to come through digit for digit,
    // which a conversion to a signed integer or a double would not manage.
    res.set_content(R"({"id_str":"18446744073709551615"})", "application/json");
  });
  server.start();
  origin = "http://127.0.0.1:" + std::to_string(server.port());
  ClosesConnections closer;
  pointAt(server.port());

  auto get = client();
  // The space in the name makes the client's encoding matter: the query as sent and the signed
  // form must agree on it.
  get->getUser("a b");
  // The count goes up inside the call itself, before the run loop has turned, and is back at zero
  // once the callback has been seen.
  EXPECT_EQ(NetworkActivity::count(), 1);
  ASSERT_TRUE(waitForCallback());
  EXPECT_EQ(screen_->callbacks, 1);
  EXPECT_FALSE(screen_->hasError);
  EXPECT_EQ(screen_->statusCode, 200);
  ASSERT_TRUE(screen_->result);
  EXPECT_EQ((*screen_->result)["screen_name"], Value("a b"));
  EXPECT_EQ(NetworkActivity::count(), 0);

  screen_ = std::make_shared<Screen>();
  auto post = client();
  post->post("hello world & more", 5);
  ASSERT_TRUE(waitForCallback());
  EXPECT_EQ((*screen_->result)["id_str"], Value("18446744073709551615"));
  // The order of the fields is fixed, and spaces are written as "%20" rather than as a plus sign,
  // which checkSignature would take literally.
  EXPECT_EQ(postedBody, "status=hello%20world%20%26%20more&in_reply_to_status_id=5&source=Veltrin");
  EXPECT_EQ(problems, (std::vector<std::string>{"", ""}));
}

// Two servers run at once, each with its own origin. The message list is registered only on the
// TLS one and the upload only on the plain one, so a request sent to the wrong host finds no
// handler.
TEST_F(TwitterClientTest, DirectMessagesGoOverTlsAndUploadsSignWithoutTheBody) {
  LoopbackServer secure(TestCertificates::shared().serverCertFile, TestCertificates::shared().serverKeyFile);
  LoopbackServer plain;
  std::string secureOrigin, plainOrigin;
  std::vector<std::string> problems;
  std::string uploaded, uploadType, uploadFilename;
  secure.server().Get("/1/statuses/direct_messages.json", [&](const httplib::Request& req, httplib::Response& res) {
    problems.push_back(verify(req, secureOrigin));
    res.set_content(R"([{"id_str":"1","text":"psst"}])", "application/json");
  });
  plain.server().Post("/1/account/update_profile_image.json", [&](const httplib::Request& req, httplib::Response& res) {
    problems.push_back(verify(req, plainOrigin));
    uploaded = req.get_file_value("image").content;
    uploadFilename = req.get_file_value("image").filename;
    uploadType = req.get_header_value("Content-Type");
    res.set_content("{}", "application/json");
  });
  secure.start();
  plain.start();
  secureOrigin = "https://localhost:" + std::to_string(secure.port());
  plainOrigin = "http://127.0.0.1:" + std::to_string(plain.port());
  ClosesConnections closer;
  pointAt(plain.port(), secure.port());

  auto messages = client();
  // The number picks the timeline and comes back as request() in the callback, which lets a screen
  // with several requests tell them apart.
  messages->getTimeline(2, Dictionary{{"count", Value(5)}});
  ASSERT_TRUE(waitForCallback());
  EXPECT_EQ(screen_->request, 2);
  EXPECT_FALSE(screen_->hasError) << screen_->errorDetail;
  ASSERT_TRUE(screen_->result);
  EXPECT_EQ((*screen_->result)[0]["text"], Value("psst"));

  screen_ = std::make_shared<Screen>();
  auto upload = client();
  // The bytes are not valid text, so they arrive unchanged only if the multipart body is built
  // without any text conversion.
  upload->uploadUsingOAuth(Data{0xFF, 0xD8, 0xFF, 0xD9});
  ASSERT_TRUE(waitForCallback());
  // The boundary is fixed, so the whole header can be compared.
  EXPECT_EQ(uploadType, "multipart/form-data; boundary=0194784892923");
  EXPECT_EQ(uploaded, "\xFF\xD8\xFF\xD9");
  EXPECT_EQ(uploadFilename, "SkarnvalePhoto.jpg");
  EXPECT_EQ(problems, (std::vector<std::string>{"", ""}));
}

TEST_F(TwitterClientTest, EveryStatusEndsInOneCallbackWithItsFlagsAndTexts) {
  // One row gives the server's reply and what the screen must then hold. extraHeader has a
  // default, so that only the row with a login challenge needs to set it.
  struct Case {
    int status;
    std::string body;
    bool hasError;
    std::string message;
    std::string detail;
    std::string result;  // description of the result, "nil" for none
    std::string extraHeader = {};
  };
  const std::string standard201 = platform::net::HTTPURLResponse::localizedStringForStatusCode(201);
  const std::string standard402 = platform::net::HTTPURLResponse::localizedStringForStatusCode(402);
  const std::string standard503 = platform::net::HTTPURLResponse::localizedStringForStatusCode(503);
  // With 200, 400 and 403 the body decides: an "error" entry of any of the types shown sets the
  // flag and still hands over the dictionary, while an unreadable body gives no result and no
  // error. The 201, 401, 402, 404 and 5xx rows are errors whose body is ignored, and 304 ends
  // quietly with nothing.
  const std::vector<Case> cases = {
      {200, R"({"id":1})", false, "", "", "dict"},
      {200, R"([1,2])", false, "", "", "array"},
      {200, "not json", false, "", "", "nil"},
      {200, "", false, "", "", "nil"},
      {200, "\xff\xfe{}", false, "", "", "nil"},
      {200, R"({"error":"Rate limit exceeded"})", true, "Twitter Server Error", "Rate limit exceeded", "dict"},
      {200, R"({"error":{"code":88}})", true, "Twitter Server Error", R"({"code":88})", "dict"},
      {200, R"({"error":42})", true, "Twitter Server Error", "42", "dict"},
      {400, R"({"request":"/x"})", false, "", "", "dict"},
      {403, R"({"error":"Status is a duplicate."})", true, "Twitter Server Error", "Status is a duplicate.", "dict"},
      {201, R"({"id":1})", true, "Server error", standard201, "nil"},
      {304, "", false, "", "", "nil"},
      {401, R"({"error":"bad token"})", true, "Authentication Failed", "Invalid username and password", "nil"},
      {401, "", true, "Authentication Failed", "Invalid username and password", "nil", "Basic realm=\"api\""},
      {402, "{}", true, "Server error", standard402, "nil"},
      {404, "{}", true, "Twitter Down", "Twitter is Down or being upgraded", "nil"},
      {500, "{}", true, "Twitter Down", "Twitter is Down or being upgraded", "nil"},
      {502, "{}", true, "Twitter Down", "Twitter is Down or being upgraded", "nil"},
      {503, "{}", true, "Server error", standard503, "nil"},
  };
  LoopbackServer server;
  // The message number in the path is the row's index in the table, so one handler serves every
  // case.
  server.server().Get(R"(/1/statuses/show/(\d+)\.json)", [&](const httplib::Request& req, httplib::Response& res) {
    const Case& c = cases[std::stoul(req.matches[1])];
    res.status = c.status;
    // A 401 with a challenge must end like one without it: one callback, with no second attempt to
    // log in.
    if (!c.extraHeader.empty()) res.set_header("WWW-Authenticate", c.extraHeader);
    // A 304 reply carries no body by the HTTP rules.
    if (c.status != 304) res.set_content(c.body, "application/json");
  });
  server.start();
  ClosesConnections closer;
  pointAt(server.port());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    screen_ = std::make_shared<Screen>();
    std::weak_ptr<TwitterClient> weakClient;
    {
      // The inner block drops the test's own reference straight after sending. From then on the
      // request has to keep itself alive until its callback.
      auto call = client();
      weakClient = call;
      call->getMessage(i);
    }
    ASSERT_TRUE(waitForCallback());
    // waitForCallback stops at the first callback; only the extra turns would reveal a second one.
    settle();
    EXPECT_EQ(screen_->callbacks, 1);
    EXPECT_EQ(screen_->statusCode, c.status);
    EXPECT_EQ(screen_->hasError, c.hasError);
    EXPECT_EQ(screen_->errorMessage, c.message);
    EXPECT_EQ(screen_->errorDetail, c.detail);
    std::string result = !screen_->result ? "nil" : screen_->result->isDictionary() ? "dict" : "array";
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(weakClient.expired()) << "the client gives itself up after its callback";
  }
  // Checked after all the rows, so a status that failed to take its request off the count would
  // show here.
  EXPECT_EQ(NetworkActivity::count(), 0);
}

// The server says yes only when user_a is "b". Calling with ("a", "b") expects true, so the second
// argument is the one sent as user_a. The replies differ in case, "TRUE" and "false", and both
// must be understood.
TEST_F(TwitterClientTest, FriendshipTestTurnsTheReplyIntoABoolean) {
  LoopbackServer server;
  server.server().Get("/1/friendships/exists.json", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.get_param_value("user_a") == "b" ? "TRUE" : "false", "application/json");
  });
  server.start();
  ClosesConnections closer;
  pointAt(server.port());
  for (auto [a, b, expected] : {std::tuple{"a", "b", true}, std::tuple{"b", "a", false}}) {
    screen_ = std::make_shared<Screen>();
    client()->existFriendship(a, b);
    ASSERT_TRUE(waitForCallback());
    EXPECT_EQ(screen_->request, 8);
    // Tests that a result is present, not that it is true; a false answer is still a result.
    ASSERT_TRUE(screen_->result);
    EXPECT_EQ(*screen_->result, Value(expected));
  }
}

TEST_F(TwitterClientTest, LargeRepliesReadAndOversizedOnesFailClearly) {
  // Each entry is 41 characters, so ten megabytes hold about 255,750 of them, safely above the
  // 200,000 checked below.
  std::string tenMegabytes = "[";
  while (tenMegabytes.size() < 10 * 1024 * 1024) tenMegabytes += R"({"id_str":"123","text":"some text here"},)";
  // Turns the comma after the last entry into the closing bracket, which makes the text valid
  // JSON.
  tenMegabytes.back() = ']';
  // One kilobyte over the limit. The expected error is about length, so the size has to be noticed
  // before the blank text is judged as JSON.
  std::string tooLarge(ServiceConnection::kMaximumReplyBytes + 1024, ' ');
  LoopbackServer server;
  server.server().Get("/1/statuses/home_timeline.json", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(tenMegabytes, "application/json");
  });
  server.server().Get("/1/statuses/mentions.json", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(tooLarge, "application/json");
  });
  server.start();
  ClosesConnections closer;
  pointAt(server.port());

  client()->getTimeline(0, {});
  ASSERT_TRUE(waitForCallback());
  ASSERT_TRUE(screen_->result);
  EXPECT_GT(screen_->result->count(), 200000u);

  screen_ = std::make_shared<Screen>();
  client()->getTimeline(1, {});
  ASSERT_TRUE(waitForCallback());
  settle();
  EXPECT_EQ(screen_->callbacks, 1);
  EXPECT_TRUE(screen_->hasError);
  EXPECT_EQ(screen_->errorMessage, "Connection Failed");
  EXPECT_EQ(screen_->errorDetail, URLError::description(URLError::DataLengthExceedsMaximum));
  EXPECT_FALSE(screen_->result);
}

TEST_F(TwitterClientTest, DroppedRefusedAndSilentConnectionsFail) {
  // The reply promises 100 bytes, sends six and closes. The cut must be reported as a lost
  // connection and not passed on as a short, unreadable 200 reply, which would count as no error.
  ScriptedSocketServer dropping({ScriptedSocketServer::Step::readRequest(),
                                 ScriptedSocketServer::Step::send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n[{\"id\""),
                                 ScriptedSocketServer::Step::close()});
  ClosesConnections closer;
  pointAt(dropping.port());
  client()->getTimeline(0, {});
  ASSERT_TRUE(waitForCallback());
  settle();
  EXPECT_EQ(screen_->callbacks, 1);
  EXPECT_EQ(screen_->errorMessage, "Connection Failed");
  EXPECT_EQ(screen_->errorDetail, URLError::description(URLError::NetworkConnectionLost));

  // Starting and stopping a server yields a port that was just free, so the connection should be
  // refused.
  int closedPort;
  {
    LoopbackServer gone;
    gone.start();
    closedPort = gone.port();
  }
  screen_ = std::make_shared<Screen>();
  pointAt(closedPort);
  client()->getTimeline(0, {});
  ASSERT_TRUE(waitForCallback());
  EXPECT_EQ(screen_->errorMessage, "Connection Failed");
  // Only the presence of a text is checked, as the exact reason for a failed connection is not
  // fixed here.
  EXPECT_FALSE(screen_->errorDetail.empty());

  ScriptedSocketServer silent({ScriptedSocketServer::Step::readRequest(), ScriptedSocketServer::Step::hold()});
  screen_ = std::make_shared<Screen>();
  pointAt(silent.port());
  client()->getTimeline(0, {});
  // The clock is moved only after the request has reached the server; otherwise the 59 seconds
  // could pass before the wait for a reply had begun.
  ASSERT_TRUE(clock_.runUntil([&] { return !silent.requests().empty(); }));
  // Nothing may happen after 59 seconds and the failure must come by 61, which places the limit
  // between the two without any real waiting.
  clock_.advance(59);
  EXPECT_EQ(screen_->callbacks, 0);
  clock_.advance(2);
  ASSERT_TRUE(waitForCallback());
  EXPECT_EQ(screen_->errorMessage, "Connection Failed");
  EXPECT_EQ(screen_->errorDetail, URLError::description(URLError::TimedOut));
  EXPECT_EQ(NetworkActivity::count(), 0);
}

// Cancelling is tested while the server holds the request open, so there is no reply that could
// race with it.
TEST_F(TwitterClientTest, CancelMeansNoCallbackAndTheActivityCountsEachRequest) {
  ScriptedSocketServer silent({ScriptedSocketServer::Step::readRequest(), ScriptedSocketServer::Step::hold()});
  LoopbackServer quick;
  quick.server().Get("/1/trends/1.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("[]", "application/json");
  });
  quick.start();

  ClosesConnections closer;
  pointAt(silent.port());
  auto slow = client();
  slow->getTimeline(0, {});
  ASSERT_TRUE(clock_.runUntil([&] { return !silent.requests().empty(); }));

  auto quickScreen = std::make_shared<Screen>();
  // The host is switched while the first request is still waiting. That request is already
  // connected to the silent server and is not affected.
  pointAt(quick.port());
  // Uses its own screen, so that screen_ keeps counting callbacks for the slow request alone.
  TwitterClient::create(quickScreen, &Screen::didReceive)->getCurrentTrends();
  EXPECT_EQ(NetworkActivity::count(), 2);
  ASSERT_TRUE(clock_.runUntil([&] { return quickScreen->callbacks > 0; }));
  EXPECT_EQ(NetworkActivity::count(), 1) << "one finished request leaves the other one shown";

  slow->cancel();
  slow.reset();
  // The count drops in cancel itself, with no turn of the loop in between.
  EXPECT_EQ(NetworkActivity::count(), 0);
  // Goes well past the point where the silent connection in the test above timed out, so a timer
  // left running after cancel would make itself known.
  clock_.advance(120);
  settle();
  EXPECT_EQ(screen_->callbacks, 0);
}

TEST_F(TwitterClientTest, ASendThatCannotBeSignedReportsOneTurnLater) {
  LoopbackServer server;
  int requests = 0;
  server.server().Get("/1/users/show.json", [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.set_content("{}", "application/json");
  });
  server.start();
  ClosesConnections closer;
  pointAt(server.port());

  // The order matters: the first round changes the account and the second removes it, after which
  // there is nothing left to change.
  for (bool noAccountAtAll : {false, true}) {
    SCOPED_TRACE(noAccountAtAll ? "no account" : "account without OAuth");
    if (noAccountAtAll) {
      shell_.account.reset();
    } else {
      shell_.account->oauthEnabled = false;
    }
    screen_ = std::make_shared<Screen>();
    client()->getUser("someone");
    // The failure must not be reported from inside getUser, where a screen may not yet be ready
    // for it. One turn of the loop delivers it.
    EXPECT_EQ(screen_->callbacks, 0);
    // Nothing was sent, so the activity count must not rise.
    EXPECT_EQ(NetworkActivity::count(), 0);
    platform::foundation::RunLoop::main().runOnce(0);
    EXPECT_EQ(screen_->callbacks, 1);
    EXPECT_TRUE(screen_->hasError);
    EXPECT_EQ(screen_->errorMessage, "Authentication Failed");
    EXPECT_EQ(screen_->errorDetail, "Invalid username and password");
    // The client sets this status itself; the server, which would have answered 200, is never
    // asked.
    EXPECT_EQ(screen_->statusCode, 401);
    settle();
    EXPECT_EQ(screen_->callbacks, 1);
  }

  screen_ = std::make_shared<Screen>();
  // The account is still missing here, so post has a failure report waiting for the next turn, and
  // cancel must withdraw that too.
  auto cancelled = client();
  cancelled->post("text", 0);
  cancelled->cancel();
  settle();
  EXPECT_EQ(screen_->callbacks, 0);
  // Covers every send in this test, both those refused for want of a signature and the cancelled
  // one.
  EXPECT_EQ(requests, 0);
}

TEST_F(TwitterClientTest, ATargetThatIsGoneIsNotCalled) {
  LoopbackServer server;
  server.server().Get("/1/saved_searches.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("[]", "application/json");
  });
  server.start();
  ClosesConnections closer;
  pointAt(server.port());
  auto screen = std::make_shared<Screen>();
  std::weak_ptr<TwitterClient> weak;
  {
    auto call = TwitterClient::create(screen, &Screen::didReceive);
    weak = call;
    call->getSavedSearches();
  }
  // Drops the last reference to the target before the loop has turned. The request still has to
  // run to its end, free its client and lower the activity count.
  screen.reset();
  ASSERT_TRUE(clock_.runUntil([&] { return weak.expired(); }));
  EXPECT_EQ(NetworkActivity::count(), 0);
}

// A shell that records the notices a request's alert puts up and takes down.
struct NoticeShell : FakeAppShell {
  // Both lists grow by one entry per call, so the same index in each describes the same notice.
  std::vector<std::string> events;
  std::vector<std::shared_ptr<platform::ui::View>> hosts;
  void showNotification(const std::string& message, const std::shared_ptr<platform::ui::View>& host) override {
    events.push_back("show " + message);
    hosts.push_back(host);
  }
  void hideNotification(const std::shared_ptr<platform::ui::View>& host) override {
    events.push_back("hide");
    hosts.push_back(host);
  }
};

// Adds a view accessor that the plain Screen lacks, which gives the two kinds of target the alert
// test compares.
struct ScreenWithView : Screen {
  std::shared_ptr<platform::ui::View> view() const { return view_; }
  std::shared_ptr<platform::ui::View> view_ = std::make_shared<platform::ui::View>();
};

TEST(TwitterClientAlert, ShowsTheDetailOverTheTargetsViewAndHidesItASecondLater) {
  testing::TempHome home;
  VirtualClock clock;
  auto shell = std::make_unique<NoticeShell>();  // replaces the fixture-less default delegate
  auto screen = std::make_shared<ScreenWithView>();
  std::weak_ptr<TwitterClient> weak;
  {
    // The cast changes only the static type of the pointer; the object is the same one. Since the
    // expected hosts differ, the type given to create decides whether the target's view is used.
    auto call = TwitterClient::create(std::static_pointer_cast<Screen>(screen), &Screen::didReceive);
    auto withView = TwitterClient::create(screen, &Screen::didReceive);
    call->setErrorDetail("Rate limit exceeded");
    withView->setErrorDetail("Not found");
    call->alert();
    withView->alert();
    weak = withView;
  }
  EXPECT_EQ(shell->events, (std::vector<std::string>{"show Rate limit exceeded", "show Not found"}));
  EXPECT_FALSE(weak.expired());  // the pending hide keeps it
  // The two steps stop just short of one second and then pass it, at 0.99 and 1.01, so a notice
  // hidden too early or too late fails.
  clock.advance(0.99);
  EXPECT_EQ(shell->events.size(), 2u);
  clock.advance(0.02);
  EXPECT_EQ(shell->events, (std::vector<std::string>{"show Rate limit exceeded", "show Not found", "hide", "hide"}));
  // A target without a view leaves the host to the shell; a screen's view hosts its own alert.
  EXPECT_EQ(shell->hosts, (std::vector<std::shared_ptr<platform::ui::View>>{nullptr, screen->view(), nullptr,
                                                                            screen->view()}));
  // The client may be released only when the loop has finished with the hide call, hence one more
  // turn before the check.
  platform::foundation::RunLoop::main().runOnce(0);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace veltrin
