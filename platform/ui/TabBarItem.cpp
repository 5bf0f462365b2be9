/*
 * Builds tab items from a title and image or from a system item, with tag.
 */
#include "platform/ui/TabBarItem.h"

namespace platform::ui {

TabBarItem::TabBarItem(std::string title, const Image& image, int tag) {
  setTitle(std::move(title));
  setImage(image);
  setTag(tag);
}

TabBarItem::TabBarItem(SystemItem item, int tag) : systemItem_(item) { setTag(tag); }

}  // namespace platform::ui
