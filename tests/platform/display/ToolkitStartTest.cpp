// GTK may start while the launch's own threads run, so its start must leave the locale alone: changing it
// races with every thread that reads it. The person's locale is taken once the window comes, as GTK's own
// start used to take it. GTK starts once per process, so this suite runs in a process of its own.
#include <gtest/gtest.h>

#include <locale.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display/FirstFrameReport.h"
#include "platform/display/WindowHost.h"
#include "platform/foundation/Text.h"
#include "support/SkipOutsideCI.h"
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

// A person's decimal-comma locale, taken by the window's start, is for what is formatted for a reader; what
// the program reads and writes as data keeps its decimal point.
TEST(ToolkitStartTest, TheWindowTakesADecimalCommaLocaleAndDataKeepsItsPoint) {
  ASSERT_EQ(currentLocale(), "C");
  if (locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr)))
    freelocale(german);
  else
    VELTRIN_SKIP_OUTSIDE_CI("the locale de_DE.UTF-8 is not generated here (scripts/install-deps generates it)");
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  veltrin::testing::XvfbFixture display;
  std::string error;
  ASSERT_TRUE(display.start(&error)) << error;
  ASSERT_TRUE(platform::display::WindowHost::displayAvailable());
  ASSERT_EQ(currentLocale(), "de_DE.UTF-8") << "the window's start did not take the person's locale";

  char forAReader[32];
  std::snprintf(forAReader, sizeof forAReader, "%.1f", 12.25);
  EXPECT_STREQ(forAReader, "12,2") << "the C library formats for a reader in the person's locale";
  namespace text = platform::foundation::text;
  EXPECT_EQ(text::format("q=%f,%f", 52.52, 13.405), "q=52.520000,13.405000");
  EXPECT_EQ(text::finiteNumber("52.52"), 52.52);
  EXPECT_EQ(text::strtodC("13.405", nullptr), 13.405);
  EXPECT_EQ(platform::display::FirstFrameReport::line(12.34), "first frame 12.3 ms\n");
}

}  // namespace
