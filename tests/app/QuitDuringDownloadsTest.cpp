// The program quits cleanly while its own threads wait on a host that accepts and never answers: the photo
// viewer's download and the requests of a signed-in start (its stored rows' loader, the refresh). Closing the
// window, or SIGTERM, ends it with status 0 within the README's bound: the application's terminate path breaks
// every request under way off, and the exit waits for the threads they ran on, so nothing they reach (the
// cookie store, the proxy settings, the network activity count) goes under them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/shell/SettingsKeys.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "QuittingProgram.h"
#include "platform/foundation/UserDefaults.h"
#include "support/BoundedWait.h"
#include "support/ResetDefaults.h"
#include "support/ScriptedSocketServer.h"
#include "support/TempHome.h"
#include "support/XvfbFixture.h"

namespace veltrin {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::Value;
using testing::QuittingProgram;
using testing::ScriptedSocketServer;

class QuitDuringDownloadsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::startDisplayForProgram(display_); }

  // A data home with `names` stored as signed-in accounts, the first active.
  std::string signedInHome(const std::vector<std::string>& names) {
    const std::string dataHome = home_.path() + "/data-" + std::to_string(++runs_);
    std::filesystem::create_directory(dataHome);
    ::setenv("VELTRIN_HOME", dataHome.c_str(), 1);
    testing::followDataHome();
    {
      DBHandlerUpdate handler;
      handler.setAvatarFetcher([](const std::string&) { return std::nullopt; });
      long long id = 1000;
      for (const std::string& name : names) {
        handler.saveAccount(Value(Dictionary{{"id", ++id}, {"screen_name", name}, {"name", name}}), "", 1);
        handler.updateAccountTokenInfo("oauth_token=t-" + name + "&oauth_token_secret=s-" + name, name);
        handler.updateOauthStatus(name);
      }
      auto& defaults = platform::foundation::UserDefaults::standardUserDefaults();
      defaults.setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
      defaults.synchronize();
    }
    ::setenv("VELTRIN_HOME", home_.path().c_str(), 1);
    testing::followDataHome();
    return dataHome;
  }

  // Every host of the program's service, plain and secure, at `host`.
  static std::vector<std::string> serviceAt(const ScriptedSocketServer& host) {
    const std::string address = "127.0.0.1:" + std::to_string(host.port());
    return {"VELTRIN_SERVICE_HOST=" + address, "VELTRIN_SERVICE_TLS_HOST=" + address};
  }

  // Whether a request for `path` has reached `host`.
  static bool asked(const ScriptedSocketServer& host, const std::string& path) {
    return testing::waitUntil([&] {
      for (const std::string& head : host.requests())
        if (head.find(" " + path) != std::string::npos) return true;
      return false;
    }, QuittingProgram::kStartSeconds);
  }

  testing::TempHome home_;
  testing::XvfbFixture display_;
  int runs_ = 0;
};

// A host that reads each request and then holds the connection, never answering.
std::vector<ScriptedSocketServer::Step> hungHost() {
  return {ScriptedSocketServer::Step::readRequest(), ScriptedSocketServer::Step::hold()};
}

TEST_F(QuitDuringDownloadsTest, ClosingTheWindowWhileAPhotoDownloadsEndsAtOnceAndCleanly) {
  ScriptedSocketServer host(hungHost());
  const std::string dataHome = signedInHome({"alice"});
  QuittingProgram program;
  // A photo page's link, opened at launch as a tapped one: the viewer downloads its full size.
  program.start(dataHome, {host.url("/twitpic/abc")}, serviceAt(host));
  const unsigned long window = program.windowWhenUp();
  ASSERT_NE(window, 0u) << "the program never got fully up";
  ASSERT_TRUE(asked(host, "/twitpic/show/full/abc")) << "the viewer's download never reached the host";
  ASSERT_TRUE(program.quit(QuittingProgram::Quit::CloseWindow, window));
  testing::expectPromptCleanEnd(program.ending(), "closed during a photo's download");
}

TEST_F(QuitDuringDownloadsTest, SIGTERMWhileASignedInStartWaitsOnItsServiceEndsAtOnceAndCleanly) {
  ScriptedSocketServer host(hungHost());
  QuittingProgram program;
  // The stored rows load on a thread of their own, then the refresh asks the service, which never answers.
  program.start(signedInHome({"alice", "bob"}), {}, serviceAt(host));
  const unsigned long window = program.windowWhenUp();
  ASSERT_NE(window, 0u) << "the program never got fully up";
  ASSERT_TRUE(testing::waitUntil([&] { return !host.requests().empty(); }, QuittingProgram::kStartSeconds))
      << "the refresh never reached the service";
  ASSERT_TRUE(program.quit(QuittingProgram::Quit::Terminate, window));
  testing::expectPromptCleanEnd(program.ending(), "SIGTERM during a refresh");
}

}  // namespace
}  // namespace veltrin
