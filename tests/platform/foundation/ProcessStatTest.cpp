/*
 * Checks how a process's stat line is split into name and fields, first on fixed texts and then on
 * live processes. Parsing a malformed line and looking up an ended process both give an empty
 * result.
 */
#include "platform/foundation/ProcessStat.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::foundation {
namespace {

// A process's name may hold blanks and parentheses: the fields are counted from the last ')'.
TEST(ProcessStatTest, FieldsAreCountedAfterTheWholeName) {
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"41 (ctest) S 7 41 41 0 -1", "ctest"},
      {"41 (Web Content) S 7 41 41 0 -1", "Web Content"},
      {"41 (a) S 1 (b)) S 7 41 41 0 -1", "a) S 1 (b)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto stat = ProcessStat::parse(c.text);
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->name(), c.name);
    EXPECT_EQ(stat->field(ProcessStat::kState), "S");
    EXPECT_EQ(stat->parent(), 7);
    EXPECT_EQ(stat->field(ProcessStat::kStartTime), "");  // past the fields given
  }
  // The last two have a complete name but nothing after it, which is refused as well.
  for (const char* broken : {"", "41 ctest S 7", "41 (ctest)", "41 (ctest) "})
    EXPECT_FALSE(ProcessStat::parse(broken)) << broken;
}

TEST(ProcessStatTest, ThisProcessIsReadAndAnEndedOneIsNot) {
  const auto self = ProcessStat::of(::getpid());
  ASSERT_TRUE(self);
  EXPECT_EQ(self->parent(), ::getppid());
  EXPECT_FALSE(self->field(ProcessStat::kStartTime).empty());
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit skips the exit handlers and stream flushing that the child inherited from the test
  // program.
  if (child == 0) ::_exit(0);
  int status = 0;
  // An ended child keeps its process id until it is reaped, so the lookup must come after this
  // wait.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_FALSE(ProcessStat::of(child));
}

}  // namespace
}  // namespace platform::foundation
