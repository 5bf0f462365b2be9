#pragma once
// What the XML engine reports about each request, keyed by the connection identifier its request
// operation returned. Every operation is optional.
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

namespace veltrin {

class ZTTwitterEngineDelegate {
 public:
  virtual ~ZTTwitterEngineDelegate() = default;

  virtual void requestSucceeded(const std::string& /*connectionIdentifier*/) {}
  virtual void requestFailed(const std::string& /*connectionIdentifier*/, const platform::foundation::Error& /*error*/) {}
  virtual void statusesReceived(const platform::foundation::Array& /*statuses*/, const std::string& /*identifier*/) {}
  virtual void userInfoReceived(const platform::foundation::Array& /*userInfo*/, const std::string& /*identifier*/) {}
  virtual void directMessagesReceived(const platform::foundation::Array& /*messages*/, const std::string& /*identifier*/) {}
  virtual void miscInfoReceived(const platform::foundation::Array& /*miscInfo*/, const std::string& /*identifier*/) {}
  virtual void imageReceived(const platform::graphics::Image& /*image*/, const std::string& /*identifier*/) {}
  virtual void connectionFinished(const std::string& /*connectionIdentifier*/) {}
};

}  // namespace veltrin
