#pragma once
// The text keys in every field, text view and search bar of every screen of the gallery, pressed as the
// window hands them on: Ctrl+Home, Ctrl+End and Ctrl+Left/Right (with Shift, selecting) move the caret of
// the input being edited, Ctrl+Backspace and Ctrl+Delete take a word from it through its own edit, Delete
// the selection or the letter after the caret (nothing at the end), drawn on the screen as Backspace's
// edit is, Ctrl+Z undoes each edit in turn and Ctrl+Shift+Z and Ctrl+Y redo what it undid. One line an input to
// <out>/text-keys.txt: "ok NAME INPUT", "wrong NAME INPUT: WHAT", "not editable NAME INPUT" for one that
// takes no editing now; "none NAME" for a screen without one, "not reached NAME" for one that could not be
// brought up.
#include <string>
#include <vector>

namespace veltrin::gallery {

class GalleryTour;

class TextKeysTour {
 public:
  // Every screen, or those named in `only`.
  static void run(GalleryTour& tour, const std::string& outFolder, const std::vector<std::string>& only);

  // What the parent makes of the lines: each input wrong is printed to `out`; whether none was and at
  // least one input was reached.
  static bool check(const std::string& toured, std::ostream& out);
};

}  // namespace veltrin::gallery
