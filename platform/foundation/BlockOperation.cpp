#include "BlockOperation.h"

namespace platform::foundation {

void BlockOperation::main() {
  // The work (and what it captured) is let go as soon as it has run.
  auto work = std::move(work_);
  work_ = nullptr;
  if (work) work();
}

}  // namespace platform::foundation
