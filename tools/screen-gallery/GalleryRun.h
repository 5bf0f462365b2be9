#pragma once
// One theme of the gallery, inside the launched program: each screen of the table brought up, drawn in
// landscape and portrait (or the one orientation asked for) to <out>/<screen>-<theme>-<orientation>.png and
// looked over by the look checks.
#include <iosfwd>
#include <string>
#include <vector>

namespace veltrin::gallery {

class GalleryTour;

class GalleryRun {
 public:
  struct Options {
    std::string outFolder;
    int theme = 0;
    std::vector<std::string> only;  // screen names; empty: every screen
    std::vector<bool> portraits{false, true};  // the orientations each screen is drawn in
  };

  // Writes the pictures, and the findings as baseline lines to <out>/look-<theme>.txt with a line
  // "toured <screen>" for every screen it tried (a screen not reached is a finding of its own). Returns the
  // number of screens that could not be reached.
  static int run(GalleryTour& tour, const Options& options, std::ostream& log);

  // Instead of the pictures: each screen brought up in landscape and one row of each kind of status row on
  // it read with the hostile statuses (HostileRows), once per screen class. Writes "rows <screen> <screen
  // class> <row kind>" for each row read and "hostile <screen> <screen class> <row kind>: <status>: <what is
  // wrong>" for each fault to <out>/hostile-rows-<theme>.txt. Returns the number of screens not reached.
  static int readHostileRows(GalleryTour& tour, const Options& options, std::ostream& log);

  // Instead of the pictures, on a service whose users bear the hostile names: each screen brought up in
  // landscape and portrait and every text on it that holds one of them read where its ink lands (NamePlaces).
  // Writes "names <screen> <how many>" for each screen and orientation and "misplaced <screen> <view>: <name>:
  // <what is wrong>" for each fault to <out>/hostile-names-<theme>.txt. Returns the number of screens not
  // reached.
  static int readHostileNames(GalleryTour& tour, const Options& options, std::ostream& log);

  static std::string screenName(const std::string& screen, int theme, bool portrait);
};

}  // namespace veltrin::gallery
