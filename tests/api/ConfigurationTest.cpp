// Where the service lives and which consumer pair signs: settings, environment and key files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Classes/api/ConsumerKeys.h"
#include "Classes/api/ServiceHosts.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "support/ResetDefaults.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

using platform::foundation::Paths;
using platform::foundation::UserDefaults;

// Checks how the service hosts and the consumer pair are picked from several sources, each of
// which may be partly filled. Every test changes one source at a time and asks for the values
// again, so it relies on nothing being cached between calls. Because environment variables belong
// to the whole process, the fixture clears them on both sides of a test.
class ConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VELTRIN_SERVICE_HOST");
    unsetenv("VELTRIN_SERVICE_TLS_HOST");
    veltrin::testing::followDataHome();
  }
  void TearDown() override {
    unsetenv("VELTRIN_SERVICE_HOST");
    unsetenv("VELTRIN_SERVICE_TLS_HOST");
    veltrin::testing::followDataHome();
  }
  testing::TempHome home_;
};

TEST_F(ConfigurationTest, HostsComeFromEnvironmentThenSettingsThenDefaults) {
  ServiceHosts defaults = ServiceHosts::current();
  EXPECT_EQ(defaults.api, ServiceHosts::kDefaultAPIHost);
  EXPECT_EQ(defaults.apiSecure, ServiceHosts::kDefaultAPISecureHost);
  EXPECT_EQ(defaults.search, defaults.api);
  EXPECT_EQ(defaults.web, defaults.api);
  EXPECT_EQ(defaults.geocoding, defaults.api);

  UserDefaults& settings = UserDefaults::standardUserDefaults();
  settings.setObject("api.example:80", ServiceHosts::kAPIHostKey);
  settings.setObject("search.example", ServiceHosts::kSearchHostKey);
  settings.setObject("geo.example", ServiceHosts::kGeocodingHostKey);
  ServiceHosts configured = ServiceHosts::current();
  EXPECT_EQ(configured.api, "api.example:80");
  EXPECT_EQ(configured.search, "search.example");
  // No setting was stored for web, so it follows the configured api host, not the built-in
  // default.
  EXPECT_EQ(configured.web, "api.example:80");
  EXPECT_EQ(configured.geocoding, "geo.example");

  setenv("VELTRIN_SERVICE_HOST", "127.0.0.1:9000", 1);
  setenv("VELTRIN_SERVICE_TLS_HOST", "127.0.0.1:9443", 1);
  ServiceHosts overridden = ServiceHosts::current();
  EXPECT_EQ(overridden.api, "127.0.0.1:9000");
  EXPECT_EQ(overridden.apiSecure, "127.0.0.1:9443");
  // The environment replaces the api host, but a search host with its own setting keeps it.
  EXPECT_EQ(overridden.search, "search.example");
}

TEST_F(ConfigurationTest, ConsumerPairFromTheBundleUnlessTheUserHasOne) {
  OAConsumer bundled = ConsumerKeys::applicationConsumer();
  EXPECT_EQ(bundled.key().size(), 22u);
  EXPECT_EQ(bundled.secret().size(), 43u);

  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read.
  std::ofstream(Paths::dataHome() + "/keys.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>ConsumerKey</key><string>mine</string></dict></plist>)";
  OAConsumer mixed = ConsumerKeys::applicationConsumer();
  EXPECT_EQ(mixed.key(), "mine");
  // The pair is merged member by member: the file names only the key, so the secret still comes
  // from the bundle.
  EXPECT_EQ(mixed.secret(), bundled.secret());

  std::ofstream(Paths::dataHome() + "/keys.plist") << "<plist><dict><key>Consumer";  // broken: ignored
  EXPECT_EQ(ConsumerKeys::applicationConsumer().key(), bundled.key());
}

}  // namespace
}  // namespace veltrin
