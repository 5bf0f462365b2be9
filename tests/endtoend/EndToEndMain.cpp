// The end-to-end test program: run plainly it is a GoogleTest program whose cases start it again as
// children ("--scenario NAME"), each of which runs the real program on one scenario.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "ScenarioChild.h"
#include "platform/foundation/ProcessEnvironment.h"
#include "support/ChildRole.h"

int main(int argc, char** argv) {
  // Before anything starts a thread, in the test program and in each child that runs the program.
  platform::foundation::ProcessEnvironment::prepare();
  if (veltrin::endtoend::ScenarioChild::isChildRun(argc, argv))
    return veltrin::endtoend::ScenarioChild::runChild(argc, argv);
  if (veltrin::testing::ChildRole::asked(argc, argv)) return veltrin::testing::ChildRole::play(argc, argv);
  veltrin::endtoend::ChildProcess::setProgramPath("/proc/self/exe");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
