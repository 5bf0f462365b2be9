#include "Classes/lists/ListsAppServices.h"

namespace veltrin {

namespace {
ListsAppServices* installed = nullptr;
}

ListsAppServices* ListsAppServices::getDelegate() { return installed; }
void ListsAppServices::setDelegate(ListsAppServices* delegate) { installed = delegate; }

}  // namespace veltrin
