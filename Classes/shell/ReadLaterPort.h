#pragma once
// The shell's view of a read-later service client: it saves one link and answers with a short text.
#include <memory>
#include <string>

namespace veltrin {

class ReadLaterPort;

class ReadLaterPortDelegate {
 public:
  virtual ~ReadLaterPortDelegate() = default;
  virtual void readLaterDidSucceed(ReadLaterPort& client, const std::string& message) = 0;
  virtual void readLaterDidFail(ReadLaterPort& client, const std::string& message) = 0;
};

class ReadLaterPort {
 public:
  virtual ~ReadLaterPort() = default;
  virtual void saveLink(const std::string& link, const std::string& title) = 0;
};

}  // namespace veltrin
