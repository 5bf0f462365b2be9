// The program on a private X server reports its first frame: the one that shows the home list's rows
// restored from the cache, or with --empty-window the first frame of a bare window; then it ends cleanly.
#include <cstdlib>

#include "EndToEndFixture.h"
#include "support/XvfbFixture.h"

namespace veltrin::endtoend {
namespace {

class FirstFrameTest : public EndToEndFixture {
 protected:
  // Runs the real program on the display; the milliseconds it reports (-1 when it reports none).
  double firstFrame(const std::vector<std::string>& arguments) {
    ChildProcess program;
    const auto& demo = service_.demoAccounts().at(0);
    std::string error;
    EXPECT_TRUE(program.startProgram(std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin",
                                     arguments,
                                     {{"VELTRIN_HOME", childHome_.path()},
                                      {"VELTRIN_SERVICE_HOST", service_.host()},
                                      {"VELTRIN_SERVICE_TLS_HOST", service_.tlsHost()},
                                      {"VELTRIN_SERVICE_CA", service_.caPath()},
                                      {"VELTRIN_DEMO_SCREEN_NAME", demo.screenName},
                                      {"VELTRIN_DEMO_PASSWORD", demo.password}},
                                     &error))
        << error;
    std::string ms = expectLine(program, "first frame ");
    EXPECT_EQ(program.wait(), 0) << program.transcript();
    return ms.empty() ? -1 : std::atof(ms.c_str());
  }
  testing::XvfbFixture display_;
};

TEST_F(FirstFrameTest, TheProgramReportsTheFirstFrameThatShowsTheCachedRowsAndEnds) {
  startService();
  std::string error;
  ASSERT_TRUE(display_.start(&error, 60)) << error;
  ASSERT_EQ(firstRun().size(), 50u);
  EXPECT_GT(firstFrame({"--report-first-frame"}), 0);
  EXPECT_GT(firstFrame({"--empty-window", "--report-first-frame"}), 0);
  expectFilesWhole();
}

}  // namespace
}  // namespace veltrin::endtoend
