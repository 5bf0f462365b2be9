#pragma once
// What an upload engine reports to its host client. A JSON reply, a failed request and a missing video
// file arrive as an UploadResult; an XML reply as a media id or a failure with a title and a detail.
// Every operation is optional: the default does nothing.
#include <memory>
#include <optional>
#include <string>

#include "Classes/http/HTTPFormDataRequest.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class UploadEngine;

struct UploadResult {
  std::shared_ptr<HTTPFormDataRequest> request;               // none for a missing video file
  std::optional<platform::foundation::Value> parsedResponse;  // the decoded reply (success only)
  std::optional<std::string> errorDescription;                // failures only

  // The HTTP status of the request, 0 without one.
  int statusCode() const { return request ? request->responseStatusCode() : 0; }
};

class UploadEngineDelegate {
 public:
  virtual ~UploadEngineDelegate() = default;

  virtual void twitpicDidFinishUpload(const UploadResult& /*result*/) {}
  virtual void twitpicDidFailUpload(const UploadResult& /*result*/) {}
  virtual void yFrogDidFinishUpload(UploadEngine& /*engine*/, const std::string& /*mediaId*/) {}
  virtual void YFrogClientDidFail(UploadEngine& /*engine*/, const std::string& /*error*/, const std::string& /*detail*/) {}
};

}  // namespace veltrin
