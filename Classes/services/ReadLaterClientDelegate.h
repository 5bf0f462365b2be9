#pragma once
// What the read-later clients report: one message text on success or failure. Every operation is
// optional (the default does nothing).
#include <string>

namespace veltrin {

class ReadLaterClientDelegate {
 public:
  virtual ~ReadLaterClientDelegate() = default;

  virtual void instaPaperDidSucceed(const std::string& /*message*/) {}
  virtual void InstaPaperDidFail(const std::string& /*message*/) {}
  virtual void ReadItLaterDidSucceed(const std::string& /*message*/) {}
  virtual void ReadItLaterDidFail(const std::string& /*message*/) {}
};

}  // namespace veltrin
