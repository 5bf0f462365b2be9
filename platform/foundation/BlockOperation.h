/*
 * main() moves the function out before calling it, so it runs at most once: a second main() does
 * nothing, and an empty function is skipped.
 */
#pragma once
// An operation whose work is a function.
#include <functional>
#include <memory>

#include "platform/foundation/Operation.h"

namespace platform::foundation {

class BlockOperation : public Operation {
 public:
  explicit BlockOperation(std::function<void()> work) : work_(std::move(work)) {}
  static std::shared_ptr<BlockOperation> create(std::function<void()> work) {
    return std::make_shared<BlockOperation>(std::move(work));
  }

  void main() override;

 private:
  std::function<void()> work_;
};

}  // namespace platform::foundation
