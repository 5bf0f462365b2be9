// The text engine and GTK start once the program's threads run (network workers, a script driving the
// window). Adding a variable to the environment then moves the table another thread may be reading, which
// can crash it, and removing one shifts the entries a reader walks; replacing a value leaves the table
// where it is. So main prepares every name first, and neither start adds or removes one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/WindowHost.h"
#include "platform/foundation/ProcessEnvironment.h"
#include "platform/graphics/TextEngine.h"
#include "support/EnvironmentEntries.h"
#include "support/TestRerun.h"
#include "support/XvfbFixture.h"

namespace {

std::set<std::string> environmentNames() {
  std::set<std::string> names;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    names.insert(text.substr(0, text.find('=')));
  }
  return names;
}

TEST(EnvironmentTableTest, StartingTheTextEngineAndTheToolkitAddsNoName) {
  veltrin::testing::XvfbFixture display;
  std::string error;
  ASSERT_TRUE(display.start(&error)) << error;
  const std::set<std::string> before = environmentNames();

  platform::graphics::TextEngine::shared();
  ASSERT_TRUE(platform::display::WindowHost::displayAvailable());

  for (const std::string& name : environmentNames()) EXPECT_TRUE(before.count(name)) << name << " was added";
  EXPECT_STREQ(std::getenv("GDK_DEBUG"), "") << "GDK's flags are put back once it has started";
}

}  // namespace

namespace {

constexpr const char* kChildVariable = "VELTRIN_ENVIRONMENT_CHILD";

using veltrin::testing::environmentEntries;

// In a process of its own, started as a desktop menu starts the program (with its startup notice), whose
// main prepared the environment: threads reading it while the text engine and the toolkit start never miss
// a name, and the starts neither add nor remove one.
void runPreparedProcess() {
  using platform::foundation::ProcessEnvironment;
  ASSERT_TRUE(ProcessEnvironment::prepared()) << "the test program's main prepares the environment";
  // The toolkit's library took the X startup id as it loaded, before main; the token is the program's to hand on.
  EXPECT_EQ(std::getenv(ProcessEnvironment::kStartupIdName), nullptr);
  EXPECT_EQ(std::getenv(ProcessEnvironment::kActivationTokenName), nullptr);
  EXPECT_EQ(ProcessEnvironment::startupNotice(true), "menu-token");
  const char* fonts = std::getenv("FONTCONFIG_FILE");
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(fonts, ProcessEnvironment::bundledFontSetup());
  EXPECT_STREQ(std::getenv("GSK_RENDERER"), "cairo");
  EXPECT_STREQ(std::getenv("GDK_DEBUG"), "gl-disable") << "set for GTK's start only";

  const auto before = environmentEntries();
  char** const table = environ;
  std::atomic<bool> stop{false};
  std::atomic<long> reads{0}, misses{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 2; ++i) {
    readers.emplace_back([&] {
      while (!stop) {
        const char* seen = std::getenv("FONTCONFIG_FILE");
        if (!seen || std::string(seen) != before.at("FONTCONFIG_FILE")) ++misses;
        if (!std::getenv("GSK_RENDERER")) ++misses;
        ++reads;
      }
    });
  }
  platform::graphics::TextEngine::shared();
  platform::display::WindowHost::startToolkitAhead();
  const bool started = platform::display::WindowHost::displayAvailable();
  stop = true;
  for (auto& reader : readers) reader.join();

  EXPECT_TRUE(started);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(misses.load(), 0) << "a thread reading the environment missed a name";
  EXPECT_EQ(environ, table) << "the table moved: a name was added";
  auto after = environmentEntries();
  for (const auto& [name, value] : before) EXPECT_TRUE(after.count(name)) << name << " was removed";
  for (const auto& [name, value] : after) EXPECT_TRUE(before.count(name)) << name << " was added";
  EXPECT_STREQ(std::getenv("GDK_DEBUG"), "") << "the person's (none) once GTK has read it";
  after.erase("GDK_DEBUG");
  auto unchanged = before;
  unchanged.erase("GDK_DEBUG");
  EXPECT_EQ(after, unchanged) << "only GDK_DEBUG is put back after the start";
}

TEST(ProcessEnvironmentTest, PreparedInMainBeforeThreadsAndLeftAloneByTheStartsBesideThem) {
  if (std::getenv(kChildVariable)) return runPreparedProcess();
  veltrin::testing::XvfbFixture display;
  std::string error;
  ASSERT_TRUE(display.start(&error)) << error;
  // The child gets the desktop's startup notice and no renderer or flags of ours: its main does the rest.
  std::vector<std::string> entries;
  for (const auto& [name, value] : environmentEntries()) {
    if (name != "GDK_DEBUG" && name != "GSK_RENDERER" && name != "FONTCONFIG_FILE") entries.push_back(name + "=" + value);
  }
  for (const char* added : {"VELTRIN_ENVIRONMENT_CHILD=1", "DESKTOP_STARTUP_ID=menu-start_TIME42",
                            "XDG_ACTIVATION_TOKEN=menu-token"})
    entries.push_back(added);
  veltrin::testing::TestRerun run = veltrin::testing::rerunCurrentTest(entries, display.folder() + "/child.log");
  EXPECT_TRUE(run.ended) << run.output;
  EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
