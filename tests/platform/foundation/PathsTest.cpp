/*
 * Checks that the caches, documents and temporary folders exist inside a temporary home with
 * owner-only access, and that resource lookups answer unsuitable names with an empty string.
 */
#include "platform/foundation/Paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/TempHome.h"

using platform::foundation::Paths;

TEST(Paths, FoldersLiveBelowTheDataHomeAndArePrivate) {
  veltrin::testing::TempHome home;
  ASSERT_EQ(Paths::dataHome(), home.path());
  for (const std::string& dir : {Paths::cachesDirectory(), Paths::documentsDirectory(), Paths::temporaryDirectory()}) {
    // rfind from position 0 can match only at the start, making this a prefix test; the slash
    // rules out a sibling folder.
    EXPECT_EQ(dir.rfind(home.path() + "/", 0), 0u) << dir;
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0) << dir;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
}

TEST(Paths, ResourcePathRefusesMissingFilesAndEscapes) {
  std::string dir = Paths::resourcesDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(Paths::resourcePath("no-such-resource.bin"), "");
  EXPECT_EQ(Paths::resourcePath("../CMakeLists.txt"), "");
  EXPECT_EQ(Paths::resourcePath(""), "");
}
