#pragma once
// The order the Unicode bidirectional algorithm gives a line of text, as ICU computes it: the reference
// that tests of mixed-direction layout hold the drawn text against. Paragraphs read left to right at
// their base, as the program sets every paragraph.
#include <string>
#include <vector>

#include "platform/foundation/Range.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Size.h"

namespace veltrin::testing {

class BidiReference {
 public:
  struct Run {
    platform::foundation::Range range;  // UTF-16 units of the whole text
    bool rightToLeft = false;
  };
  // The runs of `line` (a UTF-16 range of `text` that holds no paragraph break inside it) from left to
  // right on the screen; empty when ICU refuses the text.
  static std::vector<Run> visualRuns(const std::string& text, platform::foundation::Range line);

  // A line of `text` set the way the algorithm orders it, independently of any layout of the paragraph:
  // each of its visual runs drawn alone in `font`, in black, and the runs put side by side from the top
  // left corner of a transparent picture `size` big.
  static platform::graphics::Image drawnInOrder(const std::string& text, platform::foundation::Range line,
                                                const platform::graphics::Font& font, platform::graphics::Size size);
};

}  // namespace veltrin::testing
