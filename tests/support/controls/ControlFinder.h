#pragma once
// Finds a control in the live view tree the way a person picks it out: by the bundle image it shows, the
// title it shows, its tag or its accessibility label. Only what shows is found (hidden or transparent
// views and their insides are not). Toolbar items, the navigation bar's items and back button, tabs,
// alert and sheet buttons and segments are found beside plain buttons. An item drawn as a glyph (the
// system Reply, Action, Compose…) answers to its name as an accessibility label.
//
//   ControlFinder::byImage(*window, "reply2.png").tap();
//   ControlFinder::byTitle(*window, "Save as Draft").tap();
//   ControlFinder::byAccessibilityLabel(*window, "Search").type("kittens");
//
// The by* forms expect exactly one match: none or several fail the test (a non-fatal failure) with the
// paths of the controls under the root, and give an empty FoundControl whose actions do nothing.
// Link veltrin_test_controls to use it.
#include <string>
#include <vector>

#include "support/controls/FoundControl.h"

namespace veltrin::testing {

class ControlFinder {
 public:
  struct Query {
    enum class Kind { Image, Title, Tag, AccessibilityLabel };
    Kind kind = Kind::Title;
    std::string text;  // image name (".png" when it has no extension), title or label
    int tag = 0;

    static Query image(std::string name);
    static Query title(std::string title);
    static Query withTag(int tag);
    static Query accessibilityLabel(std::string label);
    std::string describe() const;
  };

  static FoundControl byImage(platform::ui::View& root, const std::string& imageName);
  static FoundControl byTitle(platform::ui::View& root, const std::string& title);
  static FoundControl byTag(platform::ui::View& root, int tag);
  static FoundControl byAccessibilityLabel(platform::ui::View& root, const std::string& label);
  // Exactly one match, or a test failure and the empty control.
  static FoundControl find(platform::ui::View& root, const Query& query);
  // Every visible match, in the order of the tree (none is no failure).
  static std::vector<FoundControl> all(platform::ui::View& root, const Query& query);
  // One line per visible control under `root`: its path and what it shows.
  static std::string listing(platform::ui::View& root);
};

}  // namespace veltrin::testing
