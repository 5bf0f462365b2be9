// GTK may start while the launch's own threads run, so its start must leave the locale alone: changing it
// races with every thread that reads it. The person's locale is taken once the window comes, as GTK's own
// start used to take it. GTK starts once per process, so this suite runs in a process of its own.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/display/WindowHost.h"
#include "support/XvfbFixture.h"

namespace {

std::string currentLocale() { return std::setlocale(LC_ALL, nullptr); }

TEST(ToolkitStartTest, StartingAheadLeavesTheLocaleAndTheWindowTakesThePersons) {
  ASSERT_EQ(currentLocale(), "C");
  // Set before any thread of the test starts: a locale the C library has that is not "C".
  ::setenv("LC_ALL", "C.UTF-8", 1);
  veltrin::testing::XvfbFixture display;
  std::string error;
  ASSERT_TRUE(display.start(&error)) << error;

  platform::display::WindowHost::startToolkitAhead();
  EXPECT_EQ(currentLocale(), "C") << "the toolkit started ahead changed the locale";

  ASSERT_TRUE(platform::display::WindowHost::displayAvailable());
  EXPECT_EQ(currentLocale(), "C.UTF-8") << "the window's start did not take the person's locale";
}

}  // namespace
