/*
 * Keeps the one installed services pointer, which it does not own, and by default hands a composer
 * request to the timeline services, if installed.
 */
#include "Classes/lists/ListsAppServices.h"

#include "Classes/timeline/TimelineAppServices.h"

namespace veltrin {

namespace {
ListsAppServices* installed = nullptr;
}

ListsAppServices* ListsAppServices::getDelegate() { return installed; }
void ListsAppServices::setDelegate(ListsAppServices* delegate) { installed = delegate; }

void ListsAppServices::openComposer(platform::ui::ViewController& from) {
  if (auto* timelines = TimelineAppServices::getDelegate()) timelines->openComposer(from);
}

}  // namespace veltrin
