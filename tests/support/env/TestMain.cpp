// The main of every test program: the process's environment is prepared as the program's own main prepares
// it, before GoogleTest or any test starts a thread; a test's child plays its role instead (ChildRole).
#include <gtest/gtest.h>

#include "platform/foundation/ProcessEnvironment.h"
#include "support/ChildRole.h"

int main(int argc, char** argv) {
  platform::foundation::ProcessEnvironment::prepare();
  if (veltrin::testing::ChildRole::asked(argc, argv)) return veltrin::testing::ChildRole::play(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
