// The program's entry. Until the application shell exists it only reports where its data lives.
#include <cstdio>

#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"

int main() {
  std::printf("Veltrin HD\ndata: %s\nresources: %s\n", platform::foundation::Paths::dataHome().c_str(),
              platform::foundation::Paths::resourcesDirectory().c_str());
  return 0;
}
