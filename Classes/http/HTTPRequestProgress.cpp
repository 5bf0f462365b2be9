// Progress of a request's upload and download, told to the request's own indicators (fractions from 0
// to 1) and to the queue that runs it (amounts it sums over all its requests).
#include <algorithm>
#include <mutex>

#include "HTTPProgressNotifier.h"
#include "HTTPRequest.h"
#include "HTTPRequestQueueHooks.h"

namespace veltrin {

void HTTPRequest::updateProgressIndicators() {
  // A HEAD request made for another request only reports the expected size of the reply.
  if (mainRequest()) return;
  if (!showAccurateProgress_ && !(complete_ && !updatedProgress_)) return;
  updateUploadProgress();
  updateDownloadProgress();
}

void HTTPRequest::updateUploadProgress() {
  auto queue = this->queue();
  if (!isCancelled()) {
    std::uint64_t sent = totalBytesSent_;
    std::uint64_t length = postLength_;
    // The first partial count is what the platform took into its buffer at once: it is left out of the
    // fraction, or the bar would jump ahead of the network.
    if (sent > 0 && uploadBufferSize_ == 0 && sent != length) {
      uploadBufferSize_ = sent;
      if (queue) queue->setUploadBufferSize(sent);
    }
    if (sent > 0) {
      std::uint64_t previous = lastBytesSent_;
      if (queue) {
        if (showAccurateProgress_) {
          bool counted = sent == length || previous != 0;
          queue->incrementUploadProgressBy(counted && sent > previous ? sent - previous : 0);
        } else {
          queue->incrementUploadProgressBy(1);
          updatedProgress_ = true;
        }
      }
      if (auto indicator = uploadProgressDelegate()) {
        std::uint64_t buffered = std::min<std::uint64_t>(uploadBufferSize_, sent);
        double fraction = length > buffered ? double(sent - buffered) / double(length - buffered) : 1.0;
        updatedProgress_ = true;
        HTTPProgressNotifier::setProgress(fraction, indicator);
      }
    }
  }

}

void HTTPRequest::updateDownloadProgress() {
  auto queue = this->queue();
  if (!responseHeaders()) return;
  std::uint64_t expected = contentLength_;
  if (expected == 0 && !complete_) return;
  std::uint64_t soFar = totalBytesRead_ + partialDownloadSize_;
  if (queue) {
    if (!showAccurateProgress_ || expected == 0) {
      queue->incrementDownloadProgressBy(1);
      updatedProgress_ = true;
    } else {
      std::uint64_t previous = lastBytesRead_;
      queue->incrementDownloadProgressBy(soFar > previous ? soFar - previous : 0);
    }
  }
  if (auto indicator = downloadProgressDelegate()) {
    double fraction = expected == 0 ? 1.0 : double(soFar) / double(expected + partialDownloadSize_);
    updatedProgress_ = true;
    HTTPProgressNotifier::setProgress(fraction, indicator);
  }
  lastBytesRead_ = soFar;
}

void HTTPRequest::resetUploadProgress(std::uint64_t /*amount*/) {
  std::lock_guard lock(progressLock());
  HTTPProgressNotifier::setProgress(0, uploadProgressDelegate());
}

void HTTPRequest::resetDownloadProgress(std::uint64_t amount) {
  std::lock_guard lock(progressLock());
  if (auto queue = this->queue()) queue->incrementDownloadSizeBy(amount);
  HTTPProgressNotifier::setProgress(0, downloadProgressDelegate());
}

void HTTPRequest::removeUploadProgressSoFar() {
  // A request sent again takes back what its earlier attempt had counted as uploaded.
  if (auto queue = this->queue()) queue->decrementUploadProgressBy(lastBytesSent_);
  HTTPProgressNotifier::setProgress(0, uploadProgressDelegate());
}

}  // namespace veltrin
