#pragma once
// The shell's view of a read-later service client: it saves one link and answers with a short text.
#include <memory>
#include <string>

namespace veltrin {

class ReadLaterClient;

class ReadLaterClientDelegate {
 public:
  virtual ~ReadLaterClientDelegate() = default;
  virtual void readLaterDidSucceed(ReadLaterClient& client, const std::string& message) = 0;
  virtual void readLaterDidFail(ReadLaterClient& client, const std::string& message) = 0;
};

class ReadLaterClient {
 public:
  virtual ~ReadLaterClient() = default;
  virtual void saveLink(const std::string& link, const std::string& title) = 0;
};

}  // namespace veltrin
