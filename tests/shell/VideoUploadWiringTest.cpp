// The shell's video uploads through the real render-service client, against the stand-in service: the
// video reaches the service, the delegate hears once, and the temporary file and the activity count go.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "Classes/http/HTTPRequest.h"
#include "Classes/services/TwitVidClient.h"
#include "Classes/shell/ScreenMakers.h"
#include "Classes/shell/TwitVidUploadPort.h"
#include "StandInShellTest.h"
#include "platform/net/NetworkActivity.h"

namespace veltrin::testing {
namespace {

class StartTarget : public MediaClientDelegate {
 public:
  void started(TwitVidClient&, const std::optional<std::string>& text) { reply = text.value_or("(none)"); }
  void TwitVidClientDidFail(TwitVidClient&, const std::string& error, const std::string&) override { reply = "failed " + error; }
  std::string reply;
};

// Forwards to the app delegate and counts what it hears.
class CountingDelegate : public VideoUploadPortDelegate {
 public:
  explicit CountingDelegate(std::weak_ptr<VideoUploadPortDelegate> next) : next_(std::move(next)) {}
  void videoDidUpload(VideoUploadPort& client) override {
    heard.push_back("upload");
    if (auto next = next_.lock()) next->videoDidUpload(client);
  }
  void videoDidPost(VideoUploadPort& client, const std::string& id) override {
    heard.push_back("post");
    if (auto next = next_.lock()) next->videoDidPost(client, id);
  }
  void videoDidFail(VideoUploadPort& client, const std::string& error, const std::string& detail) override {
    heard.push_back("fail " + error + ": " + detail);
    if (auto next = next_.lock()) next->videoDidFail(client, error, detail);
  }
  std::vector<std::string> heard;

 private:
  std::weak_ptr<VideoUploadPortDelegate> next_;
};

std::string attribute(const std::string& text, const std::string& name) {
  const std::string lead = name + "=\"";
  std::size_t start = text.find(lead);
  if (start == std::string::npos) return {};
  start += lead.size();
  std::size_t end = text.find('"', start);
  return end == std::string::npos ? std::string() : text.substr(start, end - start);
}

std::string videoBytes(std::size_t size) {
  std::string bytes("\0\0\0\x14" "ftypqt  \0\0\0\0qt  ", 20);
  for (std::size_t i = bytes.size(); i < size; ++i) bytes.push_back(static_cast<char>('a' + i % 23));
  return bytes;
}

std::string fetch(const std::string& url) {
  auto request = HTTPRequest::requestWithURL(platform::foundation::URL::parse(url));
  request->startSynchronous();
  if (request->error() || request->responseStatusCode() != 200) return "(failed)";
  auto data = request->responseData();
  return data ? std::string(data->begin(), data->end()) : std::string();
}

class VideoUploadWiringTest : public StandInShellTest {
 protected:
  void SetUp() override {
    StandInShellTest::SetUp();
    if (HasFatalFailure()) return;
    launchSignedIn({service.demoAccounts().at(0).screenName});
    installScreenMakers(ShellScreens::current());
    counting = std::make_shared<CountingDelegate>(delegate);
    // The delegate's own maker, heard through the counter; the port is kept to look at its file.
    ShellScreens::current().twitVidClient = [this](std::weak_ptr<VideoUploadPortDelegate>) {
      port = std::make_shared<TwitVidUploadPort>(TwitVidUploadPort::RenderService, counting);
      return port;
    };
  }
  // Asks the render service for an upload address, as the composer's first step does.
  void startUpload() {
    auto target = std::make_shared<StartTarget>();
    TwitVidClient::create(target, &StartTarget::started)->startVideoUpload();
    ASSERT_TRUE(realTime.runUntil([&] { return !target->reply.empty(); }, 30));
    link = attribute(target->reply, "link");
    putURL = attribute(target->reply, "putURL");
    ASSERT_FALSE(putURL.empty()) << target->reply;
  }
  // Uploads and checks the file is private while the upload runs and gone after it.
  void uploadAndWait(const std::string& bytes, const std::string& to) {
    delegate->uploadVideoData({platform::foundation::Data(bytes.begin(), bytes.end())}, {to});
    ASSERT_NE(port, nullptr);
    const std::string path = port->temporaryPath();
    ASSERT_EQ(path.rfind(platform::foundation::Paths::temporaryDirectory() + "/", 0), 0u) << path;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(delegate->videoUploadsInFlight(), 1);
    ASSERT_TRUE(realTime.runUntil([&] { return delegate->videoUploadsInFlight() == 0; }, 30));
    realTime.runUntil([] { return false; }, 0.05);
    EXPECT_NE(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(port->temporaryPath(), "");
    EXPECT_FALSE(platform::ui::Application::shared().isNetworkActivityIndicatorVisible());
    EXPECT_EQ(platform::net::NetworkActivity::count(), 0);
  }

  std::shared_ptr<CountingDelegate> counting;
  std::shared_ptr<TwitVidUploadPort> port;
  std::string link;
  std::string putURL;
};

TEST_F(VideoUploadWiringTest, TheVideoReachesTheServiceAndTheDelegateHearsOnce) {
  startUpload();
  const std::string bytes = videoBytes(100000);
  uploadAndWait(bytes, putURL);
  EXPECT_EQ(counting->heard, (std::vector<std::string>{"upload"}));
  const std::string prefix = "http://" + service.host() + "/render/";
  ASSERT_EQ(link.rfind(prefix, 0), 0u) << link;
  EXPECT_EQ(fetch(prefix + "show/full/" + link.substr(prefix.size())), bytes);
}

TEST_F(VideoUploadWiringTest, ARefusedUploadIsHeardOnceAsAFailure) {
  startUpload();
  const std::string wrongToken = putURL.substr(0, putURL.find("token=") + 6) + "wrong";
  uploadAndWait(videoBytes(5000), wrongToken);
  EXPECT_EQ(counting->heard, (std::vector<std::string>{"fail Yfrog Error: 403: Yfrog Error"}));
}

}  // namespace
}  // namespace veltrin::testing
