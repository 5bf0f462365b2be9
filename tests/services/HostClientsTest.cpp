// The photo and video host clients against the stand-in service: each host checks the Echo credentials
// against the service's own verify_credentials, keeps the upload and serves it back at the link it gave.
#include <gtest/gtest.h>

#include "Classes/services/MobyClient.h"
#include "Classes/services/Posterous.h"
#include "Classes/services/RealTwitVidClient.h"
#include "Classes/services/TwitGoo.h"
#include "Classes/services/TwitPicClient.h"
#include "Classes/services/YFrogClient.h"
#include "ServicesTestSupport.h"
#include "platform/graphics/Image.h"
#include "support/ScriptedSocketServer.h"

namespace veltrin {
namespace {

using platform::graphics::Image;
using platform::net::NetworkActivity;
using testing::Heard;
using testing::RecordingTarget;

// Builds the same 24 by 16 picture on each call, so a test can encode it again and compare bytes.
// The pattern wraps at 256: index 37 gives 259, stored as 3.
Image testImage() {
  std::vector<std::uint8_t> rgba(24 * 16 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7);
  return Image::fromRGBA(24, 16, rgba.data());
}

// Uses the upload's own quality constant; with a different one the encoded bytes would not match
// what the host kept.
std::string jpegOf(const Image& image) {
  auto data = image.encodeJPEG(UploadEngine::kPhotoQuality);
  return std::string(data.begin(), data.end());
}

// Starts one upload of the kind the case names and returns the client, kept alive by the caller.
using Start = std::function<std::shared_ptr<void>(const std::shared_ptr<RecordingTarget>&, const std::string& video)>;

// One row for each kind of upload, so the same test body can run against clients that share no
// base type here.
struct HostCase {
  const char* name;
  Start start;
  const char* success;  // the callback of a success
  const char* failure;  // the callback of a failure
  const char* host;     // the stand-in's prefix, where the upload is kept
  bool video;
  bool linkIsId;        // the callback gets the media id, not a link
};

template <typename Client>
Start photo() {
  // Erasing the client's type lets different clients share one signature, and the shared pointer
  // still destroys the real type. The path is ignored, since a photo comes from the built-in
  // picture.
  return [](const std::shared_ptr<RecordingTarget>& target, const std::string&) {
    auto client = Client::create(target, 3);
    client->upload(testImage(), "a photo & its caption, caf\xc3\xa9");
    return std::shared_ptr<void>(client);
  };
}

template <typename Client>
Start video() {
  return [](const std::shared_ptr<RecordingTarget>& target, const std::string& path) {
    auto client = Client::create(target, 0);
    // The caption has an ampersand and a two-byte letter, so it reaches the host unchanged only if
    // the client's escaping suits that host's format.
    client->uploadVideo(path, "a video & its caption, caf\xc3\xa9");
    return std::shared_ptr<void>(client);
  };
}

// Other tests pick rows by position, so the order matters: add new rows at the end, or adjust the
// indexes used below. Rows 2, 4, 5 and 7 are the videos.
const std::vector<HostCase>& hostCases() {
  static const std::vector<HostCase> cases = {
      {"TwitPic photo", photo<TwitPicClient>(), "twitPicClientDidPost", "twitPicClientDidFail", "twitpic", false, false},
      {"yfrog photo", photo<YFrogClient>(), "YFrogClientDidPost", "YFrogClientDidFail", "yfrog", false, true},
      {"yfrog video", video<YFrogClient>(), "YFrogVideoClientDidPost", "YFrogVideoClientDidFail", "yfrog", true, false},
      {"Posterous photo", photo<Posterous>(), "PosterousDidPost", "PosterousDidFail", "posterous", false, false},
      {"Posterous video", video<Posterous>(), "PosterousVideoDidPost", "PosterousVideoDidFail", "posterous", true, false},
      {"TwitVid video", video<RealTwitVidClient>(), "RealTwitVidClientDidPost", "RealTwitVidClientDidFail", "twitvid", true,
       false},
      {"Mobypicture photo", photo<MobyClient>(), "mobyClientDidPost", "mobyClientDidFail", "moby", false, false},
      {"Mobypicture video", video<MobyClient>(), "mobyClientVideoDidPost", "mobyClientVideoDidFail", "moby", true, false},
      {"Twitgoo photo", photo<TwitGoo>(), "TwitGooClientDidPost", "TwitGooClientDidFail", "twitgoo", false, true},
  };
  return cases;
}

class HostClientsTest : public testing::StandInSuite {};

TEST_F(HostClientsTest, EveryHostKeepsTheUploadAndServesItBackAtItsLink) {
  signInAs(0);
  const std::string video = testing::writeFile(home_.path(), "clip.mov", testing::videoBytes(300000));
  const std::string demoId = demo(0).userId;
  for (const HostCase& c : hostCases()) {
    SCOPED_TRACE(c.name);
    auto target = std::make_shared<RecordingTarget>();
    // The returned client must stay in a variable until the callback has come, as the caller is
    // what keeps it alive.
    auto client = c.start(target, video);
    ASSERT_TRUE(waitForCallbacks(*target)) << "no callback";
    ASSERT_EQ(target->heard.size(), 1u) << target->heard.back();
    ASSERT_EQ(target->heard[0].name, c.success) << target->heard[0];
    const std::string& link = target->heard[0].first;
    const std::string prefix = "http://" + service().host() + "/" + c.host + "/";
    std::string code = link;
    // Some hosts return a bare media id where others return a full link. Both are reduced to the
    // code under which the host filed the upload.
    if (c.linkIsId) {
      EXPECT_TRUE(std::all_of(code.begin(), code.end(), ::isalnum)) << code;
    } else {
      ASSERT_EQ(link.rfind(prefix, 0), 0u) << link;
      code = link.substr(prefix.size());
    }
    // What the host kept: the caption, the uploader named by the Echo value (none for Moby's videos).
    std::string kept = query("select kind, message, user_id, size from uploads where host='" + std::string(c.host) +
                             "' and code='" + code + "'");
    const std::string expectedBytes = c.video ? testing::videoBytes(300000) : jpegOf(testImage());
    const bool anonymous = std::string(c.host) == "moby" && c.video;
    // The row is compared as printed, with bars between the columns, as in "photo|a photo & its
    // caption, café|" followed by the user id and the byte count. User 0 marks an upload without a
    // known uploader.
    EXPECT_EQ(kept, std::string(c.video ? "video" : "photo") + "|a " + (c.video ? "video" : "photo") +
                        " & its caption, caf\xc3\xa9|" + (anonymous ? "0" : demoId) + "|" +
                        std::to_string(expectedBytes.size()) + "\n");
    EXPECT_EQ(testing::fetch(prefix + "show/full/" + code), expectedBytes);
    EXPECT_EQ(NetworkActivity::count(), 0);
  }
}

TEST_F(HostClientsTest, TheTokenOfTheAccountActiveAtCreationSignsAfterASwitch) {
  signInAs(0);
  auto target = std::make_shared<RecordingTarget>();
  auto client = TwitPicClient::create(target, 0);
  signInAs(1);  // the switch comes after the client was made
  client->upload(testImage(), "switched");
  ASSERT_TRUE(waitForCallbacks(*target));
  ASSERT_EQ(target->heard.at(0).name, "twitPicClientDidPost") << target->heard.at(0);
  const std::string link = target->heard[0].first;
  // The row must name the first account. A client that read the token only when uploading would
  // file it under the second.
  EXPECT_EQ(query("select user_id from uploads where host='twitpic' and code='" + link.substr(link.rfind('/') + 1) + "'"),
            demo(0).userId + "\n");
}

TEST_F(HostClientsTest, AWrongTokenSecretIsRefusedByEveryHost) {
  signInAs(0);
  // Keeps everything up to the secret and replaces the rest, so the token still names a real
  // account and only the signature is wrong.
  app_.tokenInfo = app_.tokenInfo.substr(0, app_.tokenInfo.find("oauth_token_secret=")) + "oauth_token_secret=wrong";
  const std::string video = testing::writeFile(home_.path(), "clip.mov", testing::videoBytes(4000));
  // The numbers are positions in the host table. Position 7 is absent because that video upload
  // names no uploader through an Echo value, so a wrong secret gives its host nothing to refuse.
  const std::vector<std::pair<std::size_t, Heard>> expected = {
      {0, {"twitPicClientDidFail", "TwitPic Error", "Auth Error"}},
      {1, {"YFrogClientDidFail", "YFROG Error", "Error"}},
      {2, {"YFrogVideoClientDidFail", "YFROG Error", "Error"}},
      {3, {"PosterousDidFail", "Posterous Error", "Auth Error"}},
      {4, {"PosterousVideoDidFail", "Posterous Error", "Auth Error"}},
      {5, {"RealTwitVidClientDidFail", "TwitVid Error", "Sorry"}},
      {6, {"mobyClientDidFail", "Mobypicture Error", "Sorry"}},
      {8, {"TwitGooClientDidFail", "Error", "Error"}},
  };
  for (const auto& [index, heard] : expected) {
    const HostCase& c = hostCases()[index];
    SCOPED_TRACE(c.name);
    auto target = std::make_shared<RecordingTarget>();
    auto client = c.start(target, video);
    ASSERT_TRUE(waitForCallbacks(*target));
    EXPECT_EQ(target->heard, std::vector<Heard>{heard});
    EXPECT_EQ(NetworkActivity::count(), 0);
  }
}

TEST_F(HostClientsTest, MissingEmptyAndUnreadableVideosEndInTheFailureCallback) {
  signInAs(0);
  const std::string empty = testing::writeFile(home_.path(), "empty.mov", "");
  // Three ways for a video to be unusable: no file at the path, a directory in its place, and a
  // file of zero bytes.
  for (const std::string& path : {home_.path() + "/no-such.mov", home_.path(), empty}) {
    for (std::size_t index : {2, 4, 5, 7}) {
      const HostCase& c = hostCases()[index];
      SCOPED_TRACE(std::string(c.name) + " " + path);
      auto target = std::make_shared<RecordingTarget>();
      auto client = c.start(target, path);
      ASSERT_TRUE(waitForCallbacks(*target));
      // Exactly one callback is required, so a client may not report the unreadable file and then
      // report again when the upload ends.
      ASSERT_EQ(target->heard.size(), 1u);
      EXPECT_EQ(target->heard[0].name, c.failure);
      EXPECT_EQ(NetworkActivity::count(), 0);
    }
  }
}

TEST_F(HostClientsTest, VideosAboveTheGeneralBodyLimitReachTheVideoHosts) {
  signInAs(0);
  const std::size_t size = 9 * 1024 * 1024;  // above the 8 MB every other path takes
  const std::string video = testing::writeFile(home_.path(), "big.mov", testing::videoBytes(size));
  auto target = std::make_shared<RecordingTarget>();
  auto client = YFrogClient::create(target, 0);
  client->uploadVideo(video, "big");
  // The large upload gets a wait limit of its own instead of the default.
  ASSERT_TRUE(waitForCallbacks(*target, 1, 120));
  ASSERT_EQ(target->heard.at(0).name, "YFrogVideoClientDidPost") << target->heard[0];
  const std::string link = target->heard[0].first;
  EXPECT_EQ(query("select size from uploads where host='yfrog' and code='" + link.substr(link.rfind('/') + 1) + "'"),
            std::to_string(size) + "\n");

  // Any other path still refuses such a body.
  auto request = HTTPRequest::requestWithURL(platform::foundation::URL::parse("http://" + service().host() + "/twitlonger/api_post"));
  // The same 9437184 bytes sent to a path outside the video hosts must get a 413, which shows that
  // the larger limit is tied to the path and was not raised for the whole service.
  request->appendPostData(std::string(size, 'x'));
  request->startSynchronous();
  EXPECT_EQ(request->responseStatusCode(), 413);
}

TEST_F(HostClientsTest, AnImageThatDoesNotEncodeEndsInTheFailureCallback) {
  signInAs(0);
  auto target = std::make_shared<RecordingTarget>();
  auto client = YFrogClient::create(target, 0);
  // An image made without pixels yields no JPEG data. The caller must still hear of it through the
  // failure callback, or it would wait for a reply that never comes.
  client->upload(Image(), "nothing to see");
  ASSERT_TRUE(waitForCallbacks(*target));
  EXPECT_EQ(target->heard, (std::vector<Heard>{{"YFrogClientDidFail", "YFROG Error", "Error"}}));
}

}  // namespace
}  // namespace veltrin
