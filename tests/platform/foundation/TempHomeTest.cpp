// The tests' temporary data home and the shared settings store: what a test set is saved into its own home
// before the folder goes, and the next home starts with fresh settings of its own.
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/UserDefaults.h"

using platform::foundation::UserDefaults;

TEST(TempHome, SettingsAreSavedBeforeTheFolderGoesAndTheNextHomeStartsFresh) {
  ::testing::internal::CaptureStderr();
  {
    veltrin::testing::TempHome first;
    UserDefaults::standardUserDefaults().setInteger(7, "setInTheFirstHome");
  }
  veltrin::testing::TempHome second;
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults.path(), second.path() + "/" + UserDefaults::kFileName);
  EXPECT_EQ(defaults.integerForKey("setInTheFirstHome"), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing was saved into a removed folder";
}
