// Progress of a request's upload and download. No request here has an indicator or a queue that counts
// bytes, so there is nobody to tell.
#include "HTTPRequest.h"

namespace veltrin {

void HTTPRequest::updateProgressIndicators() {}

void HTTPRequest::resetUploadProgress(std::uint64_t /*amount*/) {}

void HTTPRequest::resetDownloadProgress(std::uint64_t /*amount*/) {}

void HTTPRequest::removeUploadProgressSoFar() {}

}  // namespace veltrin
