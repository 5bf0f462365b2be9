// A token kept in the settings: the key names, a reload from the saved file, and what reads as no token.
#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/api/OAToken.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "support/ResetDefaults.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

using platform::foundation::Paths;
using platform::foundation::UserDefaults;

class OATokenSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    veltrin::testing::followDataHome();
  }
  void TearDown() override {
    veltrin::testing::followDataHome();
  }
  testing::TempHome home_;
};

TEST_F(OATokenSettingsTest, StoredTokenIsSavedUnderPrefixThenProviderAndReadsBackAfterARestart) {
  EXPECT_EQ(OAToken("tk+1", "s=cret&x").storeInUserDefaults("Service", "app"), 0);
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("OAUTH_app_Service_KEY"), "tk+1");
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("OAUTH_app_Service_SECRET"), "s=cret&x");

  veltrin::testing::resetStandardUserDefaults();  // only what reached the file survives
  auto token = OAToken::fromUserDefaults("Service", "app");
  ASSERT_TRUE(token);
  EXPECT_EQ(token->key(), "tk+1");
  EXPECT_EQ(token->secret(), "s=cret&x");
  EXPECT_FALSE(OAToken::fromUserDefaults("app", "Service")) << "prefix and provider are not interchangeable";
}

TEST_F(OATokenSettingsTest, AMissingOrNonTextHalfReadsAsNoToken) {
  auto& settings = UserDefaults::standardUserDefaults();
  EXPECT_FALSE(OAToken::fromUserDefaults("Service", "app"));
  settings.setObject("key", "OAUTH_app_Service_KEY");
  EXPECT_FALSE(OAToken::fromUserDefaults("Service", "app"));
  settings.setObject(42, "OAUTH_app_Service_SECRET");
  EXPECT_FALSE(OAToken::fromUserDefaults("Service", "app"));
  settings.setObject("", "OAUTH_app_Service_SECRET");
  auto token = OAToken::fromUserDefaults("Service", "app");
  ASSERT_TRUE(token);
  EXPECT_EQ(token->secret(), "");
}

TEST_F(OATokenSettingsTest, ASettingsFileThatCannotBeWrittenIsReported) {
  // A folder where the settings file belongs makes every save fail, whoever runs the test.
  std::filesystem::create_directories(UserDefaults::standardUserDefaults().path() + "/blocked");
  EXPECT_EQ(OAToken("k", "s").storeInUserDefaults("Service", "app"), -1);
}

}  // namespace
}  // namespace veltrin
