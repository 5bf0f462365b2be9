/*
 * Erases in a single pass, going on from the iterator that erase returns because the erased one is
 * invalid.
 */
#include "Classes/store/UnheldImages.h"

namespace veltrin {

void UnheldImages::purge(ImageStore& images) {
  for (auto it = images.begin(); it != images.end();) it = it->second.use_count() == 1 ? images.erase(it) : std::next(it);
}

}  // namespace veltrin
