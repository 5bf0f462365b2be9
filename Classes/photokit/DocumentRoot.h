#pragma once
// The root of a parsed document: an element of empty range over the whole text, never closed, never matched
// by a selector, whose contents are the whole text.
#include "Element.h"

namespace veltrin {

class DocumentRoot : public Element {
 public:
  DocumentRoot(MarkupText source, MarkupRange range);

  const char* kind() const override { return ChunkKindDocument; }
  bool isEmptyTag() const override { return false; }
  bool isCloseTag() const override { return false; }
};

}  // namespace veltrin
