#pragma once
// The wheel at the end of every timeline screen of the gallery (each screen built on the timeline template
// that shows its rows over the tabs), turned as a hand turns it: down to the last row, a stop, and again,
// until an older page has come back with nothing new and the wheel has stopped there four times. Every
// request for a page below the list (one naming a max_id) is noted; the same one sent twice while the list
// stood still is a fault. One line a screen to <out>/older-pages.txt: "ended NAME N" when its older pages ran
// out (N requests), "paged NAME N" when they did not within the turns, "unpaged NAME 0" when the wheel asks
// for none there (a Load More row pages it), "twice NAME REQUEST" for each request sent again, "none NAME"
// for a screen that is no timeline with rows over the tabs (or one wheeled already), "not reached NAME" for
// one that could not be brought up.
#include <ostream>
#include <string>
#include <vector>

namespace veltrin::gallery {

class GalleryTour;

class OlderPageTour {
 public:
  // Every screen, or those named in `only`.
  static void run(GalleryTour& tour, const std::string& outFolder, const std::vector<std::string>& only);

  // What the parent makes of the lines: each request sent twice is printed to `out`; whether none was and
  // at least one timeline's older pages ran out.
  static bool check(const std::string& toured, std::ostream& out);
};

}  // namespace veltrin::gallery
