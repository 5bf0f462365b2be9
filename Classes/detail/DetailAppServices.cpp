#include "Classes/detail/DetailAppServices.h"

namespace veltrin {
namespace {
DetailAppServices* installed = nullptr;
}

DetailAppServices* DetailAppServices::getDelegate() { return installed; }
void DetailAppServices::setDelegate(DetailAppServices* delegate) { installed = delegate; }

}  // namespace veltrin
