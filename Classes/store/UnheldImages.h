#pragma once
// Under memory pressure the screens give back the shared cache's images that nothing else holds.
#include "Classes/store/StoreAppServices.h"

namespace veltrin {

class UnheldImages {
 public:
  static void purge(ImageStore& images);
};

}  // namespace veltrin
