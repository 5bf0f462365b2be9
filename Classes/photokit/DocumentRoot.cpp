/*
 * Builds the root with a contents length covering the whole text, or 0 for a null text.
 */
#include "DocumentRoot.h"

namespace veltrin {

DocumentRoot::DocumentRoot(MarkupText source, MarkupRange range)
    : Element(source, range, u"DOCUMENT ROOT", false) {
  setContentsLength(source ? static_cast<std::int32_t>(source->size()) : 0);
}

}  // namespace veltrin
