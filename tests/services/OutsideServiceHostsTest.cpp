// The outside services' addresses: defaults on the stand-in's hosts, settings that replace them, and
// photo links recognised at both their public hosts and the configured addresses.
#include <gtest/gtest.h>

#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/store/PhotoHosts.h"
#include "platform/foundation/UserDefaults.h"
#include "support/ResetDefaults.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

using platform::foundation::UserDefaults;
using platform::foundation::Value;

// Gives each test its own home folder and known service hosts. As a member, home_ is built before
// SetUp and destroyed after TearDown, so both resets of the defaults run while the folder object
// is alive.
class OutsideServiceHostsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears stored settings first, since an address left by another test would replace the
    // default under test.
    veltrin::testing::resetStandardUserDefaults();
    // The first host and port appear in the http addresses and the second in the https ones. The
    // last argument overwrites values already in the environment.
    setenv("VELTRIN_SERVICE_HOST", "127.0.0.1:8080", 1);
    setenv("VELTRIN_SERVICE_TLS_HOST", "127.0.0.1:8443", 1);
  }
  void TearDown() override {
    unsetenv("VELTRIN_SERVICE_HOST");
    unsetenv("VELTRIN_SERVICE_TLS_HOST");
    // Drops the YFrogAddress that the first test stores.
    veltrin::testing::resetStandardUserDefaults();
  }
  testing::TempHome home_;
};

TEST_F(OutsideServiceHostsTest, DefaultsAndSettings) {
  const std::vector<std::pair<OutsideServiceHosts::Service, std::string>> defaults = {
      {OutsideServiceHosts::TwitPicAPI, "http://127.0.0.1:8080/twitpic/api"},
      {OutsideServiceHosts::YFrog, "http://127.0.0.1:8080/yfrog"},
      {OutsideServiceHosts::MobypictureAPI, "http://127.0.0.1:8080/moby/api"},
      {OutsideServiceHosts::RenderService, "http://127.0.0.1:8080/render"},
      {OutsideServiceHosts::TwitLonger, "http://127.0.0.1:8080/twitlonger"},
      {OutsideServiceHosts::Instapaper, "https://127.0.0.1:8443/instapaper"},
      {OutsideServiceHosts::ReadItLater, "https://127.0.0.1:8443/readitlater"},
  };
  for (const auto& [service, address] : defaults) EXPECT_EQ(OutsideServiceHosts::address(service), address);
  EXPECT_EQ(OutsideServiceHosts::apiRoot(), "http://127.0.0.1:8080/");
  EXPECT_EQ(OutsideServiceHosts::addresses().size(), OutsideServiceHosts::table().size());

  // A setting replaces the default; a closing slash is dropped.
  UserDefaults::standardUserDefaults().setObject(Value(std::string("https://upload.example.net/v2/")), "YFrogAddress");
  EXPECT_EQ(OutsideServiceHosts::address(OutsideServiceHosts::YFrog), "https://upload.example.net/v2");
  // Each row must sit at the index equal to its service's enum value, so a new service has to take
  // the same place in both the enum and the table.
  for (std::size_t i = 0; i < OutsideServiceHosts::table().size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(OutsideServiceHosts::table()[i].service), i);
  }
}

TEST_F(OutsideServiceHostsTest, PhotoLinksAtThePublicHostsAndTheConfiguredAddresses) {
  struct Case {
    std::string text;
    bool photo;
    bool withShortLinkHosts;
    std::optional<PhotoHosts::Host> thumbnail;
  };
  // The moby link appears twice because it counts as a photo only when short-link hosts are
  // allowed, and it has no thumbnail host either way. "twitpicture" begins with "twitpic" but must
  // not match, so a configured address has to end at a path separator.
  const std::vector<Case> cases = {
      {"look http://127.0.0.1:8080/twitpic/abc123", true, false, PhotoHosts::TwitPic},
      {"look http://twitpic.com/abc123", true, false, PhotoHosts::TwitPic},
      {"http://127.0.0.1:8080/yfrog/x1", true, false, PhotoHosts::YFrog},
      {"http://127.0.0.1:8080/imgly/x1", true, false, PhotoHosts::ImgLy},
      {"http://127.0.0.1:8080/tweetphoto/x1", true, false, PhotoHosts::TweetPhoto},
      {"http://127.0.0.1:8080/moby/x1", false, false, std::nullopt},
      {"http://127.0.0.1:8080/moby/x1", true, true, std::nullopt},
      {"http://127.0.0.1:8080/twitgoo/x1", true, true, std::nullopt},
      {"http://127.0.0.1:8080/pages/12", false, true, std::nullopt},
      {"http://127.0.0.1:8080/twitpicture/1", false, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PhotoHosts::textLinksPhoto(c.text, c.withShortLinkHosts), c.photo);
    // The thumbnail lookup does not take the short-link flag, so its answer depends on the text
    // alone.
    EXPECT_EQ(PhotoHosts::thumbnailHost(c.text), c.thumbnail);
  }
  // A configured link's thumbnail comes from the configured address; a public one's from its host.
  EXPECT_NE(PhotoHosts::thumbnailElement(PhotoHosts::TwitPic, "http://127.0.0.1:8080/twitpic/abc", 0, 1)
                .find("url('http://127.0.0.1:8080/twitpic/show/thumb/abc')"),
            std::string::npos);
  // The photo's id moves behind "show/thumb/" on the same base, so "abc" becomes "show/thumb/abc".
  // Only this part of the element is searched for, leaving the rest of its markup free to change.
  EXPECT_NE(PhotoHosts::thumbnailElement(PhotoHosts::TwitPic, "http://twitpic.com/abc", 0, 1)
                .find("url('http://twitpic.com/show/thumb/abc')"),
            std::string::npos);
}

}  // namespace
}  // namespace veltrin
