/*
 * Looks up the installed shell afresh on each call and applies its cache and orientation rules.
 * Without a shell, purging and recording do nothing and each orientation is allowed.
 */
#include "MediaScreenRules.h"

#include "Classes/store/UnheldImages.h"
#include "MediaAppServices.h"

namespace veltrin {

void MediaScreenRules::purgeImageCache() {
  if (MediaAppServices* app = MediaAppServices::getDelegate()) {
    UnheldImages::purge(app->imageStore());
  }
}

bool MediaScreenRules::allowsOrientation(int orientation) {
  MediaAppServices* app = MediaAppServices::getDelegate();
  if (app && app->rotateMode() == 1) return orientation == 1;
  return true;
}

void MediaScreenRules::recordOrientation(int orientation) {
  // Orientations 0, 1 and 2 record 0; 3 and 4 record 1.
  if (MediaAppServices* app = MediaAppServices::getDelegate()) app->setcurrentOrientation(orientation <= 2 ? 0 : 1);
}

}  // namespace veltrin
