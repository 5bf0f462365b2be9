#pragma once
// The order the Unicode bidirectional algorithm gives a line of text, as ICU computes it: the reference
// that tests of mixed-direction layout hold the drawn text against. Each paragraph reads in the direction
// of its first strong letter (rules P2 and P3), and the stretches given as isolated (a status's tags,
// mentions and links) read as isolates (FSI…PDI): in their own direction, passed over when the paragraph
// finds its own.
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
  // The UTF-16 ranges of the first occurrence of each piece in `text` (after the previous piece's).
  static std::vector<platform::foundation::Range> rangesOf(const std::string& text,
                                                            const std::vector<std::string>& pieces);

  // Whether the paragraph holding `line` reads right to left.
  static bool paragraphRightToLeft(const std::string& text, platform::foundation::Range line,
                                   const std::vector<platform::foundation::Range>& isolated = {});

  // The runs of `line` (a UTF-16 range of `text` that holds no paragraph break inside it) from left to
  // right on the screen; empty when ICU refuses the text.
  static std::vector<Run> visualRuns(const std::string& text, platform::foundation::Range line,
                                     const std::vector<platform::foundation::Range>& isolated = {});

  // A line of `text` set the way the algorithm orders it, independently of any layout of the paragraph:
  // each of its visual runs drawn alone, in its direction, in `font`, in black, and the runs put side by
  // side from the top left corner of a transparent picture `size` big.
  static platform::graphics::Image drawnInOrder(const std::string& text, platform::foundation::Range line,
                                                const platform::graphics::Font& font, platform::graphics::Size size,
                                                const std::vector<platform::foundation::Range>& isolated = {});
};

}  // namespace veltrin::testing
