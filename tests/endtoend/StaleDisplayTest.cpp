// A start whose DISPLAY names a display that is gone (a forwarded display of an ssh session that has ended)
// while the service is down: no window opens, and the program draws its screenshot and prints the window
// as text with the launch's failure as its notice, as without a display; nothing waits for a first frame
// that never comes.
#include "EndToEndFixture.h"
#include "support/HeldPort.h"

namespace veltrin::endtoend {
namespace {

using StaleDisplayTest = EndToEndFixture;

TEST_F(StaleDisplayTest, TheLaunchsFailureShows) {
  startService();
  ASSERT_EQ(firstRun().size(), 50u);
  service_.kill();
  // A display's port that nothing answers: held, never listening.
  testing::HeldPort gone;
  ASSERT_GT(gone.port(), 6000);
  auto environment = programEnvironment();
  environment.emplace_back("DISPLAY", "127.0.0.1:" + std::to_string(gone.port() - 6000));
  environment.emplace_back("WAYLAND_DISPLAY", "");
  // The screenshot goes beside the children's home, not into the build.
  environment.emplace_back("VELTRIN_BUILD_DIR", childHome_.path());
  ChildProcess program;
  std::string error;
  ASSERT_TRUE(program.startProgram(std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin", {}, environment,
                                   &error))
      << error;
  // As without a display: the screenshot, the window as it drew it, with the launch's failure as its notice,
  // then the home timeline's failure (status 1), and no crash.
  EXPECT_EQ(expectLine(program, "No display: wrote screenshot to "), childHome_.path() + "/veltrin-screenshot.png");
  EXPECT_EQ(expectLine(program, "Notice: "), "Could not connect to the server.") << program.transcript();
  EXPECT_EQ(program.wait(), 1) << program.transcript();
}

}  // namespace
}  // namespace veltrin::endtoend
