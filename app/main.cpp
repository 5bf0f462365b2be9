// The program's entry. Until the application shell exists it prints the demo account's home timeline
// from the service (see InterimProgram).
#include <iostream>

#include "InterimProgram.h"
#include "platform/foundation/RunLoop.h"

int main() {
  platform::foundation::RunLoop::makeMainThread();
  veltrin::InterimProgram program(veltrin::InterimProgram::Settings::fromEnvironment());
  return program.run(std::cout, std::cerr);
}
