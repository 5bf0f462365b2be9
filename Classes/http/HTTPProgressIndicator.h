#pragma once
// Something that shows a fraction from 0 to 1 (a progress bar); told on the main thread.
namespace veltrin {

class HTTPProgressIndicator {
 public:
  virtual ~HTTPProgressIndicator() = default;
  virtual void setProgress(float progress) = 0;
};

}  // namespace veltrin
