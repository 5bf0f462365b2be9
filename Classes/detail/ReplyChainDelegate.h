#pragma once
// The timeline tab that opened a reply chain in its popover: a tapped row becomes its active status.
#include <memory>

namespace veltrin {

class StatusRecord;

class ReplyChainDelegate {
 public:
  virtual ~ReplyChainDelegate() = default;
  virtual void setThreadStatus(const std::shared_ptr<StatusRecord>& status) = 0;
};

}  // namespace veltrin
