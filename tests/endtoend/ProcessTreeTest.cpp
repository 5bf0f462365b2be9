// Whoever started a weighing runs beside it by its own doing: a scenario child weighing itself must not wait for
// the test that started it (the same program) to end, which it never does first.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/ChildRole.h"
#include "support/ProcessTree.h"

namespace veltrin::endtoend {
namespace {

// Says whether its parent, a copy of this program too, counted as another copy beside it.
const testing::ChildRole kAncestorCounter("ancestor-counter", [] {
  const pid_t parent = ::getppid();
  const auto counted = testing::ProcessTree::othersThan({::getpid()}).count;
  const auto withoutParent = testing::ProcessTree::othersThan({::getpid(), parent}).count;
  const char verdict = counted == withoutParent ? 'y' : 'n';
  return ::write(testing::ChildRole::kDescriptor, &verdict, 1) == 1 ? 0 : 1;
});

TEST(ProcessTreeTest, TheCallersAncestorsAreNeverOtherCopies) {
  // The child is a copy of this test program, as a scenario child is.
  int answers[2];
  ASSERT_EQ(::pipe2(answers, O_CLOEXEC), 0);
  const pid_t child = testing::ChildRole::start("ancestor-counter", {}, answers[1]);
  ASSERT_GT(child, 0);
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
