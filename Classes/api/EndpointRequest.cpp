/*
 * Maps a request's kind of send to its Content-Type, with one shared value for both multipart
 * sends.
 */
#include "EndpointRequest.h"

#include "ServiceContentTypes.h"

namespace veltrin {

std::string EndpointRequest::contentType() const {
  switch (send) {
    case Send::SignedGet: return {};
    case Send::SignedFormPost: return kFormContentType;
    case Send::SignedMultipartPost:
    case Send::UnsignedMultipartPost: return multipartContentType();
  }
  return {};
}

}  // namespace veltrin
