// The main of every test program: the process's environment is prepared as the program's own main prepares
// it, before GoogleTest or any test starts a thread.
#include <gtest/gtest.h>

#include "platform/foundation/ProcessEnvironment.h"

int main(int argc, char** argv) {
  platform::foundation::ProcessEnvironment::prepare();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
