#pragma once
// Stands where a display tree controller would: every message to it does nothing.
#include <memory>
#include <vector>

namespace veltrin {

class SXSnippetGroup;

class SXFakeTreeController {
 public:
  const void* indexPathToObject(const void*) const { return nullptr; }
  void setSelectionIndexPath(const void*) {}
  void setContent(const std::vector<std::shared_ptr<SXSnippetGroup>>&) {}
};

}  // namespace veltrin
