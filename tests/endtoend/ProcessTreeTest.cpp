// Whoever started a weighing runs beside it by its own doing: a scenario child weighing itself must not wait for
// the test that started it (the same program) to end, which it never does first.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/ProcessTree.h"

namespace veltrin::endtoend {
namespace {

TEST(ProcessTreeTest, TheCallersAncestorsAreNeverOtherCopies) {
  // A forked child is a copy of this test program, as a scenario child is; it says whether its parent, which
  // is one too, counted as another copy beside it.
  int answers[2];
  ASSERT_EQ(::pipe(answers), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(answers[0]);
    const pid_t parent = ::getppid();
    const auto counted = testing::ProcessTree::othersThan({::getpid()}).count;
    const auto withoutParent = testing::ProcessTree::othersThan({::getpid(), parent}).count;
    const char verdict = counted == withoutParent ? 'y' : 'n';
    (void)!::write(answers[1], &verdict, 1);
    ::_exit(0);
  }
  ::close(answers[1]);
  char verdict = 0;
  EXPECT_EQ(::read(answers[0], &verdict, 1), 1);
  ::close(answers[0]);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(verdict, 'y') << "the parent counted as another copy beside its child";
}

}  // namespace
}  // namespace veltrin::endtoend
