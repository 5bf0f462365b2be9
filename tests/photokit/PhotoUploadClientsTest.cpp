// The two photo upload clients against the stand-in's upload endpoints and against scripted replies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "ImgLyClient.h"
#include "PhotoServiceHosts.h"
#include "TweetPhotoClient.h"
#include "api/FakeAppShell.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/URLConnection.h"
#include "support/ResetDefaults.h"
#include "support/ScriptedSocketServer.h"
#include "support/ServiceFixture.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin {
namespace {

using platform::foundation::UserDefaults;
using testing::ScriptedSocketServer;

// Takes the callbacks of both clients into the same two lists, so that one set of checks serves
// either: a media link goes to posted, an error title with its detail goes to failures.
struct Recorder : PhotoUploadClientDelegate {
  void ImgLyClientDidPost(ImgLyClient&, const std::string& mediaId) override { posted.push_back(mediaId); }
  void ImgLyClientDidFail(ImgLyClient&, const std::string& error, const std::string& detail) override {
    failures.push_back({error, detail});
  }
  void TweetPhotoClientDidPost(TweetPhotoClient&, const std::string& mediaId) override { posted.push_back(mediaId); }
  void TweetPhotoClientDidFail(TweetPhotoClient&, const std::string& error, const std::string& detail) override {
    failures.push_back({error, detail});
  }
  // The upload helpers wait on this sum, so a failure ends the wait as promptly as a success and
  // does not run into the time limit.
  size_t reports() const { return posted.size() + failures.size(); }
  std::vector<std::string> posted;
  std::vector<std::pair<std::string, std::string>> failures;
};

platform::graphics::Image photo() {
  auto image = platform::graphics::Image::create(4, 3);
  return image;
}

// Blocks until the reply is in. A status of 0 means that no HTTP response came at all, and a
// missing body becomes an empty string, so callers check the status before the bytes.
std::string fetch(const std::string& link, int* status) {
  auto request = platform::net::URLRequest::create(link);
  std::optional<platform::net::HTTPURLResponse> response;
  std::optional<platform::foundation::Error> error;
  auto body = platform::net::URLConnection::sendSynchronousRequest(*request, &response, &error);
  *status = response ? response->statusCode() : 0;
  return body ? std::string(body->begin(), body->end()) : std::string();
}

// Uploads finish asynchronously: a helper starts one, then runs clock_ until the recorder has
// heard something, and returns the recorder for the test to inspect. Each test has its own
// service, reached through VELTRIN_SERVICE_HOST.
class PhotoUploadClientsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    veltrin::testing::followDataHome();
    std::string error;
    ASSERT_TRUE(service_.start(&error)) << error;
    setenv("VELTRIN_SERVICE_HOST", service_.host().c_str(), 1);
  }
  void TearDown() override {
    // Has to come before service_ is destroyed, which happens once TearDown has returned.
    platform::net::ConnectionPool::current().closeAll();
    unsetenv("VELTRIN_SERVICE_HOST");
    veltrin::testing::followDataHome();
  }
  const testing::ServiceFixture::DemoAccount& demo() const { return service_.demoAccounts()[0]; }

  // Checks the client's lifetime along with the upload: the test keeps just a weak pointer, so the
  // client must hold itself until it has reported and let go of itself afterwards.
  std::shared_ptr<Recorder> uploadImgLy(const std::string& password, const std::string& message = "hello") {
    auto recorder = std::make_shared<Recorder>();
    std::weak_ptr<ImgLyClient> client;
    {
      // The only strong pointer the test owns ends with this block, while the upload is still
      // under way.
      auto strong = ImgLyClient::create(recorder, 2);
      client = strong;
      strong->upload(photo(), demo().screenName, password, message);
    }
    // EXPECT and not ASSERT, because GoogleTest's fatal checks return without a value and cannot
    // stand in a function that returns one. Callers assert the number of failures themselves.
    EXPECT_TRUE(clock_.runUntil([&] { return recorder->reports() > 0; }, 30)) << "no callback";
    // The client may report a little before it lets go, so its end is waited for separately.
    EXPECT_TRUE(clock_.runUntil([&] { return client.expired(); }, 10)) << "the client kept itself";
    return recorder;
  }

  // Here the client is held until the report has come, so nothing is checked about its lifetime.
  std::shared_ptr<Recorder> uploadTweetPhoto(const std::string& password) {
    auto recorder = std::make_shared<Recorder>();
    auto client = TweetPhotoClient::create(recorder, 1);
    client->upload(photo(), demo().screenName, password, "not sent");
    EXPECT_TRUE(clock_.runUntil([&] { return recorder->reports() > 0; }, 30)) << "no callback";
    return recorder;
  }

  testing::TempHome home_;
  testing::VirtualClock clock_{static_cast<double>(std::time(nullptr))};
  testing::FakeAppShell shell_;
  testing::ServiceFixture service_;
};

// The stand-in names itself by address, and the kept media patterns accept only host names, so its
// accepted uploads end as "unknown content"; the stored photo is found in its media folder instead.
std::string storedCode(const std::string& folder, const std::string& host) {
  std::string code;
  std::error_code error;
  // With an error_code a missing folder gives an empty loop instead of an exception, and the empty
  // code that results fails the caller's assertion. If several files matched, the last one visited
  // would win, so callers look after a single accepted upload.
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/media", error)) {
    std::string name = entry.path().filename().string();
    // Files are named by host, hyphen, code and extension. For "imgly-abc.jpg" the dot is at 9 and
    // the host has 5 letters, so the code starts at 6 and is 9 - 5 - 1 = 3 long: "abc". Without a
    // dot the length becomes huge and substr stops at the end of the name.
    if (name.rfind(host + "-", 0) == 0) code = name.substr(host.size() + 1, name.find('.') - host.size() - 1);
  }
  return code;
}

TEST_F(PhotoUploadClientsTest, ImgLyUploadsAndThePhotoIsServed) {
  auto recorder = uploadImgLy(demo().password);
  ASSERT_EQ(recorder->failures.size(), 1u);
  EXPECT_EQ(recorder->failures[0].second, "img.ly responded unknown content.") << recorder->failures[0].first;
  // Looked up before the second upload below, while the folder can hold only this test's first
  // photo.
  std::string code = storedCode(service_.dataFolder() + "/data", "imgly");
  ASSERT_FALSE(code.empty());
  int status = 0;
  std::string bytes = fetch("http://" + service_.host() + "/imgly/show/full/" + code, &status);
  EXPECT_EQ(status, 200);
  EXPECT_EQ(bytes.substr(0, 2), "\xff\xd8");  // the JPEG the client made

  // The host refuses with 401 and no challenge, which the request engine reports as a failed request.
  auto refused = uploadImgLy("wrong password");
  ASSERT_EQ(refused->failures.size(), 1u);
  EXPECT_EQ(refused->failures[0].first, "img.ly Error");
  // The detail comes from the request engine, so the test asks only that there is one.
  EXPECT_FALSE(refused->failures[0].second.empty());
}

TEST_F(PhotoUploadClientsTest, TweetPhotoUploadsAndThePhotoIsServed) {
  auto recorder = uploadTweetPhoto(demo().password);
  ASSERT_EQ(recorder->failures.size(), 1u);
  EXPECT_EQ(recorder->failures[0], std::make_pair(std::string("TweetPhoto Error"), std::string("TweetPhoto responded unknown content.")));
  std::string code = storedCode(service_.dataFolder() + "/data", "tweetphoto");
  ASSERT_FALSE(code.empty());
  int status = 0;
  std::string bytes = fetch("http://" + service_.host() + "/tweetphoto/show/full/" + code, &status);
  EXPECT_EQ(status, 200);
  // Skips the first byte of the PNG signature, 0x89, and reads the three letters after it. This
  // client sends a PNG where the other sends a JPEG.
  EXPECT_EQ(bytes.substr(1, 3), "PNG");

  auto refused = uploadTweetPhoto("wrong password");
  ASSERT_EQ(refused->failures.size(), 1u);
  // The same refusal reads differently from this client: it sees the 401 as a reply and puts the
  // number in the title.
  EXPECT_EQ(refused->failures[0],
            std::make_pair(std::string("TweetPhoto Error: 401"), std::string("Failed to upload photo to TweetPhoto.")));
}

TEST_F(PhotoUploadClientsTest, RepliesAreReadByTheirPatterns) {
  // Either posted or failure is filled; an empty posted is what sends a case to the failure check.
  struct Case {
    bool tweetPhoto;
    std::string reply;  // whole HTTP reply
    std::string posted;
    std::pair<std::string, std::string> failure;
  };
  // The length is computed from the body, so an empty body is announced as 0 and is still a
  // complete reply. "Connection: close" agrees with the script below, which closes after sending.
  auto http = [](const std::string& status, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  };
  // For img.ly a link counts only if it is a web address, so the file link is unknown content. Its
  // error text must fit a pattern too: a comma or an apostrophe breaks the match, and the result
  // is the shorter "img.ly unknown content." without the code. TweetPhoto accepts a link with
  // https and a port, but only with status 201: a good link under 200 is still a failure, titled
  // with that number.
  const std::vector<Case> cases = {
      {false, http("200 OK", "<rsp stat=\"ok\"><mediaurl>http://img.example.com/abc</mediaurl></rsp>"), "http://img.example.com/abc", {}},
      {false, http("200 OK", "<rsp stat=\"ok\"><mediaurl>file:///etc/passwd</mediaurl></rsp>"), "",
       {"img.ly Error", "img.ly responded unknown content."}},
      {false, http("200 OK", ""), "", {"img.ly Error", "img.ly responded unknown content."}},
      {false, http("200 OK", "<rsp stat=\"fail\"><err code=\"1004\" msg=\"Media is too big\" /></rsp>"), "",
       {"img.ly Error: 1004", "Media is too big"}},
      {false, http("200 OK", "<rsp stat=\"fail\"><err code=\"1004\" msg=\"Too big, sorry\" /></rsp>"), "",
       {"img.ly Error", "img.ly unknown content."}},
      {false, http("200 OK", "<rsp stat=\"fail\"><err code=\"7\" msg=\"It's gone\" /></rsp>"), "", {"img.ly Error", "img.ly unknown content."}},
      {true, http("201 Created", "<TweetPhotoResponse><MediaUrl>https://tp.example.org:8443/x</MediaUrl></TweetPhotoResponse>"),
       "https://tp.example.org:8443/x", {}},
      {true, http("201 Created", "<TweetPhotoResponse><Status>OK</Status></TweetPhotoResponse>"), "",
       {"TweetPhoto Error", "TweetPhoto responded unknown content."}},
      {true, http("200 OK", "<TweetPhotoResponse><MediaUrl>http://tp.example.org/x</MediaUrl></TweetPhotoResponse>"), "",
       {"TweetPhoto Error: 200", "Failed to upload photo to TweetPhoto."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // A new server for each case, with a script for one connection: read the request, send the
    // reply, close.
    ScriptedSocketServer server({ScriptedSocketServer::Step::readRequest(), ScriptedSocketServer::Step::send(c.reply),
                                 ScriptedSocketServer::Step::close()});
    // Has to be stored before the upload starts, under the key of the client this case uses; the
    // other client's address stays as it was.
    UserDefaults::standardUserDefaults().setObject(platform::foundation::Value(server.url("/upload")),
                                                   c.tweetPhoto ? PhotoServiceHosts::kTweetPhotoUploadKey
                                                                : PhotoServiceHosts::kImgLyUploadKey);
    // The scripted server answers the same whatever the password is.
    auto recorder = c.tweetPhoto ? uploadTweetPhoto("any") : uploadImgLy("any");
    if (!c.posted.empty()) {
      // Comparing the whole list also catches a link reported twice.
      EXPECT_EQ(recorder->posted, std::vector<std::string>{c.posted});
    } else {
      ASSERT_EQ(recorder->failures.size(), 1u);
      EXPECT_EQ(recorder->failures[0], c.failure);
    }
  }
}

TEST_F(PhotoUploadClientsTest, RefusedConnectionsAreFailures) {
  for (const char* key : {PhotoServiceHosts::kImgLyUploadKey, PhotoServiceHosts::kTweetPhotoUploadKey}) {
    // Port 1 on the loopback address normally has no listener, so the system refuses the
    // connection at once and the test needs no outside network.
    UserDefaults::standardUserDefaults().setObject(platform::foundation::Value(std::string("http://127.0.0.1:1/upload")), key);
  }
  auto imgLy = uploadImgLy("any");
  ASSERT_EQ(imgLy->failures.size(), 1u);
  EXPECT_EQ(imgLy->failures[0].first, "img.ly Error");
  EXPECT_FALSE(imgLy->failures[0].second.empty());
  auto tweetPhoto = uploadTweetPhoto("any");
  ASSERT_EQ(tweetPhoto->failures.size(), 1u);
  // This client has a title of its own for a connection that fails, whereas img.ly uses the same
  // title as for a refused password.
  EXPECT_EQ(tweetPhoto->failures[0].first, "Connection Failed");
}

// Characters are counted, not bytes. The last case has 39 + 2 = 41 characters in 43 bytes: one
// accented letter is kept as the fortieth, and a cut at byte 40 would have split it. The dots come
// on top of the forty, and a message of exactly forty is left alone.
TEST(PhotoUploadMessageTest, LongMessagesAreCutAtFortyCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string(40, 'a'), std::string(40, 'a')},
      {std::string(41, 'a'), std::string(40, 'a') + "..."},
      {"", ""},
      {std::string(39, 'a') + "\u00e9\u00e9", std::string(39, 'a') + "\u00e9..."},
  };
  for (const auto& [message, sent] : cases) EXPECT_EQ(ImgLyClient::shortenedMessage(message), sent) << message;
}

TEST(PhotoUploadBodyTest, TweetPhotoBodyIsLineFeedFramedMultipart) {
  TweetPhotoClient::Fields fields = {{"username", "j\u00f6rg"}, {"password", "p w"}, {"api_key", "k"}};
  // Holds a zero byte and bytes that are not text, to show that the image is copied by length. It
  // has no carriage return, so the search for one below can cover the whole body.
  platform::foundation::Data png = {0x89, 'P', 'N', 'G', 0x00, 0x1a};
  auto body = TweetPhotoClient::body(fields, png);
  std::string text(body.begin(), body.end());
  const std::string b = ServiceConnection::kMultipartBoundary;
  EXPECT_EQ(TweetPhotoClient::nameValString({{"a", "1"}}), "--" + b + "\nContent-Disposition: form-data; name=\"a\"\n\n1\n");
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // The six are the line feed, two hyphens before the boundary, two after it and the last line
  // feed.
  EXPECT_EQ(text.substr(text.size() - b.size() - 6), "\n--" + b + "--\n");
  size_t closings = 0;
  // Counts the closing delimiters, since a second one would make a reader stop before the
  // remaining parts.
  for (size_t at = text.find("--" + b + "--"); at != std::string::npos; at = text.find("--" + b + "--", at + 1)) ++closings;
  EXPECT_EQ(closings, 1u);

  // A standard reader takes the parts apart.
  std::string path = (std::filesystem::temp_directory_path() / "tweetphoto-body-XXXXXX").string();
  // mkstemp writes the chosen name over the X's in path itself, and creates the file. Its
  // descriptor is closed at once because the file is opened again by name.
  int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  close(fd);
  // The body alone is not a message: the parser needs the header that names the boundary and the
  // empty line after it. The temporary stream is closed at the end of this statement, so the bytes
  // are on disk before Python reads them.
  std::ofstream(path, std::ios::binary) << "Content-Type: multipart/form-data; boundary=" << b << "\n\n" << text;
  std::string script = std::string("python3 -c \"import email,sys\nm=email.message_from_binary_file(open(sys.argv[1],'rb'))\n"
                                   "for p in m.get_payload():\n  print(p.get_param('name',header='content-disposition'),"
                                   "repr(p.get_payload(decode=True)))\" '") + path + "'";
  FILE* pipe = popen(script.c_str(), "r");
  ASSERT_TRUE(pipe) << "python3 is needed";
  std::string out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // The output is read to its end first; pclose then waits for the process, and 0 means that the
  // script ran through.
  EXPECT_EQ(pclose(pipe), 0);
  std::remove(path.c_str());
  // The order is that of the fields as given, not alphabetical, with the image last. The line feed
  // before each delimiter belongs to the framing and so is missing from the values.
  EXPECT_EQ(out, "username b'j\\xc3\\xb6rg'\npassword b'p w'\napi_key b'k'\nmedia b'\\x89PNG\\x00\\x1a'\n");
}

}  // namespace
}  // namespace veltrin

namespace veltrin {
namespace {

// Calls the challenge handler directly, with no service and no clock, so the report must be made
// within the call.
TEST(PhotoUploadChallengeTest, ARefusedChallengeReportsAndLetsGo) {
  auto recorder = std::make_shared<Recorder>();
  std::weak_ptr<TweetPhotoClient> weak;
  {
    auto client = TweetPhotoClient::create(recorder, 3);
    weak = client;
    client->didCancelAuthenticationChallenge();
    EXPECT_FALSE(client->isLoading());
  }
  // The strong pointer ended with the block; a client that still held itself after the refusal
  // would be alive here.
  EXPECT_TRUE(weak.expired());
  ASSERT_EQ(recorder->failures.size(), 1u);
  EXPECT_EQ(recorder->failures[0],
            std::make_pair(std::string("Authentication Failed"), std::string("Wrong username/Email and password combination.")));
}

}  // namespace
}  // namespace veltrin
