// The program quits cleanly while the "Sign In" sheet waits on a slow host: a first start with no account
// opens the sheet, whose request-token exchange goes to a host that accepts and never answers, or to one
// that sends a byte a second. Closing the window, or SIGTERM, then ends the program with status 0 within the
// README's bound: the application's terminate path breaks the exchange off, and the exit waits for its thread
// to end, so nothing is taken down under it and the sanitized build reports nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QuittingProgram.h"
#include "support/BoundedWait.h"
#include "support/ScriptedSocketServer.h"
#include "support/TempHome.h"
#include "support/XvfbFixture.h"

namespace veltrin {
namespace {

using testing::QuittingProgram;
using testing::ScriptedSocketServer;

// A TLS handshake record announced at 16 KB: the client waits for the rest, which comes a byte a second.
std::string slowHandshake() { return std::string("\x16\x03\x03\x40\x00", 5) + std::string(16384, '\0'); }

class QuitDuringSignInTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::startDisplayForProgram(display_); }

  testing::TempHome home_;
  testing::XvfbFixture display_;
};

TEST_F(QuitDuringSignInTest, TheProgramEndsAtOnceAndCleanlyWhileTheSheetWaitsOnASlowHost) {
  struct Host {
    const char* label;
    std::vector<ScriptedSocketServer::Step> script;
  };
  const std::vector<Host> hosts = {
      {"host silent", {ScriptedSocketServer::Step::hold()}},
      {"host sends a byte a second", {ScriptedSocketServer::Step::trickle(slowHandshake(), 1)}},
  };
  const std::vector<std::pair<const char*, QuittingProgram::Quit>> quits = {
      {"closed", QuittingProgram::Quit::CloseWindow}, {"SIGTERM", QuittingProgram::Quit::Terminate}};
  int runs = 0;
  for (const auto& host : hosts) {
    for (const auto& [quitLabel, quit] : quits) {
      const std::string label = std::string(quitLabel) + ", " + host.label;
      SCOPED_TRACE(label);
      ScriptedSocketServer server(host.script);
      const std::string dataHome = home_.path() + "/data-" + std::to_string(++runs);
      std::filesystem::create_directory(dataHome);
      QuittingProgram program;
      program.start(dataHome, {},
                    {"VELTRIN_SERVICE_HOST=127.0.0.1:9",  // nothing answers there
                     "VELTRIN_SERVICE_TLS_HOST=127.0.0.1:" + std::to_string(server.port())});
      const unsigned long window = program.windowWhenUp();
      ASSERT_NE(window, 0u) << "the program never got fully up";
      // The sheet's exchange is under way: the host holds its connection.
      ASSERT_TRUE(testing::waitUntil([&] { return server.connectionsAccepted() > 0; }, QuittingProgram::kStartSeconds))
          << "the sign-in never reached the host";
      ASSERT_TRUE(program.quit(quit, window));
      testing::expectPromptCleanEnd(program.ending(), label);
    }
  }
}

}  // namespace
}  // namespace veltrin
