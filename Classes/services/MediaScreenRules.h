#pragma once
// What the media screens do alike with the shared image cache and the orientation setting.
namespace veltrin {

class MediaScreenRules {
 public:
  // On a memory warning: the cached images no one else holds go.
  static void purgeImageCache();
  // With the one-orientation setting only portrait; else every orientation.
  static bool allowsOrientation(int orientation);
  // The rotation's target, as portrait (0) or landscape (1); an unknown orientation counts as portrait.
  static void recordOrientation(int orientation);
};

}  // namespace veltrin
