// The text engine and GTK start once the program's threads run (network workers, a script driving the
// window). Adding a variable to the environment then moves the table another thread may be reading, which
// can crash it; replacing a value leaves the table where it is. So neither start may add a name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>

#include "platform/display/WindowHost.h"
#include "platform/graphics/TextEngine.h"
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
