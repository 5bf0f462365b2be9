#pragma once
// One call of the service's REST API as an endpoint operation builds it: which send carries it, the
// address, the body and the request kind. Pure data, so the address and body of every operation can
// be checked without a network.
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace veltrin {

struct EndpointRequest {
  enum class Send {
    SignedGet,              // ServiceConnection::get
    SignedFormPost,         // ServiceConnection::post(url, body)
    SignedMultipartPost,    // ServiceConnection::post(url, data)
    UnsignedMultipartPost,  // ServiceConnection::postIMAGE
  };

  Send send = Send::SignedGet;
  std::string url;
  // The form text of a signed form POST; nullopt sends no body at all.
  std::optional<std::string> body;
  // The bytes of a multipart POST.
  platform::foundation::Data data;
  // The request kind the operation sets (0 when it sets none).
  int requestKind = 0;

  const char* method() const { return send == Send::SignedGet ? "GET" : "POST"; }
  // The Content-Type the send gives it; "" for a GET.
  std::string contentType() const;
};

}  // namespace veltrin
