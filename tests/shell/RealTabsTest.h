#pragma once
// The shell fixture with the program's real tab screens in place of the placeholders.
#include <cstdlib>

#include "Classes/shell/ScreenMakers.h"
#include "ShellTestSupport.h"

namespace veltrin::testing {

// The whole program with its real tabs; its requests go nowhere unless the test answers them in-process.
class RealTabsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    setenv("VELTRIN_SERVICE_HOST", "127.0.0.1:1", 1);
    installScreenMakers(ShellScreens::current());
  }
  void TearDown() override {
    ShellTest::TearDown();
    unsetenv("VELTRIN_SERVICE_HOST");
  }
};

}  // namespace veltrin::testing
