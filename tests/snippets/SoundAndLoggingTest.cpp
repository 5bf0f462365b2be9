/*
 * Checks the generated sound file and the logging switch. The sound object is shared and owns a
 * file that lasts until the application's termination notification, after which asking again
 * creates another object with a new file. Logging is judged by what reaches the error stream, and
 * its setting has to survive forgetting the preferences held in memory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SXBubbleSound.h"
#include "SXLogging.h"
#include "SnippetTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Application.h"
#include "platform/ui/SystemSound.h"

namespace veltrin::testing {
namespace {

using platform::ui::SystemSound;

using SoundAndLoggingTest = SnippetEngineTest;

TEST_F(SoundAndLoggingTest, SoundFileHasTheExpectedHeader) {
  auto sound = SXBubbleSound::bubbleSound();
  const std::string path = sound->bubbleSoundPath();
  ASSERT_FALSE(path.empty());
  ASSERT_FALSE(run("command -v soxi").empty()) << "soxi (package sox) is needed";
  struct Case {
    const char* option;
    const char* value;
  } cases[] = {{"-t", "aiff"}, {"-c", "2"}, {"-b", "16"}, {"-r", "44100"}, {"-s", "22366"}};
  for (const auto& c : cases) EXPECT_EQ(run(std::string("soxi ") + c.option + " " + path), c.value) << c.option;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // 22366 frames of 2 channels at 2 bytes each make 89464 bytes; the remaining 54 are the AIFF
  // headers.
  EXPECT_EQ(st.st_size, 89518);
}

TEST_F(SoundAndLoggingTest, SoundFileIsPrivateAndGoneAfterTermination) {
  auto sound = SXBubbleSound::bubbleSound();
  const std::string path = sound->bubbleSoundPath();
  EXPECT_EQ(path.rfind(platform::foundation::Paths::temporaryDirectory() + "/com.veltrin.snippets.", 0), 0u);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  sound->bloop();
  ASSERT_EQ(SystemSound::playedSounds().size(), 1u);
  EXPECT_EQ(SystemSound::playedSounds()[0], path);
  EXPECT_EQ(SXBubbleSound::bubbleSound(), sound);
  // The local reference is given up before the notification, so this case does not keep the old
  // sound alive. The path was copied earlier and can still be tested.
  sound.reset();
  platform::foundation::NotificationCenter::defaultCenter().post(platform::ui::Application::kWillTerminateNotification);
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
  auto again = SXBubbleSound::bubbleSound();
  EXPECT_NE(again->bubbleSoundPath(), path);
  EXPECT_EQ(::access(again->bubbleSoundPath().c_str(), F_OK), 0);
}

TEST_F(SoundAndLoggingTest, LoggingIsOffUntilSwitchedOn) {
  auto captured = [](const std::string& message) {
    ::testing::internal::CaptureStderr();
    SXLog(message);
    return ::testing::internal::GetCapturedStderr();
  };
  EXPECT_FALSE(SXLogEnabled());
  EXPECT_EQ(captured("quiet"), "");
  SXLogging::logger().setLoggingEnabled(true);
  // The percent sign comes out doubled in the log, so the search is for "50%%" and not for the
  // message as passed.
  EXPECT_NE(captured("50% done").find("50%% done"), std::string::npos);
  EXPECT_TRUE(SXLogging::logger().loggingEnabled());
  EXPECT_FALSE(SXLogging::logger().chattyLoggingEnabled());

  // The preference is kept in the engine's own domain and read on the next first use.
  SXLogging::forgetPreferences();
  EXPECT_TRUE(SXLogEnabled());
  SXLogging::logger().setLoggingEnabled(false);
  EXPECT_EQ(captured("quiet again"), "");
}

}  // namespace
}  // namespace veltrin::testing
