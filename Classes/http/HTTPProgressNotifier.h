#pragma once
// Tells a progress indicator a value: under the engine's progress lock, on the main thread (at once when
// the caller is the main thread, else queued for it).
#include <memory>

namespace veltrin {

class HTTPProgressIndicator;

class HTTPProgressNotifier {
 public:
  static void setProgress(double progress, const std::shared_ptr<HTTPProgressIndicator>& indicator);
};

}  // namespace veltrin
