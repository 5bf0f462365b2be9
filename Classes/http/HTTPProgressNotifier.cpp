/*
 * Narrows a fraction to float and passes it to an indicator, ignoring a null one; the queued call
 * holds a shared pointer, so the indicator lives until told.
 */
#include "HTTPProgressNotifier.h"

#include <mutex>

#include "HTTPProgressIndicator.h"
#include "HTTPRequest.h"
#include "platform/foundation/RunLoop.h"

namespace veltrin {

void HTTPProgressNotifier::setProgress(double progress, const std::shared_ptr<HTTPProgressIndicator>& indicator) {
  if (!indicator) return;
  std::lock_guard lock(HTTPRequest::progressLock());
  auto value = static_cast<float>(progress);
  platform::foundation::RunLoop::performOnMain([indicator, value] { indicator->setProgress(value); }, false);
}

}  // namespace veltrin
