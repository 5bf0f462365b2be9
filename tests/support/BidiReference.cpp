#include "support/BidiReference.h"

#include <unicode/ubidi.h>

#include <memory>

#include "platform/foundation/Text.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/graphics/StringLayout.h"

namespace veltrin::testing {

using platform::foundation::Range;

std::vector<BidiReference::Run> BidiReference::visualRuns(const std::string& text, Range line) {
  std::vector<Run> runs;
  const std::u16string units = platform::foundation::text::toUtf16(text);
  if (line.location > units.size() || line.length > units.size() - line.location) return runs;
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> paragraph(ubidi_open(), ubidi_close);
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> lineOrder(ubidi_open(), ubidi_close);
  UErrorCode status = U_ZERO_ERROR;
  ubidi_setPara(paragraph.get(), reinterpret_cast<const UChar*>(units.data()), int32_t(units.size()), UBIDI_LTR,
                nullptr, &status);
  ubidi_setLine(paragraph.get(), int32_t(line.location), int32_t(line.end()), lineOrder.get(), &status);
  const int32_t count = ubidi_countRuns(lineOrder.get(), &status);
  if (U_FAILURE(status)) return runs;
  for (int32_t i = 0; i < count; ++i) {
    int32_t start = 0, length = 0;
    const UBiDiDirection direction = ubidi_getVisualRun(lineOrder.get(), i, &start, &length);
    runs.push_back({{line.location + std::size_t(start), std::size_t(length)}, direction == UBIDI_RTL});
  }
  return runs;
}

platform::graphics::Image BidiReference::drawnInOrder(const std::string& text, Range line,
                                                      const platform::graphics::Font& font,
                                                      platform::graphics::Size size) {
  using namespace platform::graphics;
  GraphicsContext context(size);
  context.setFillColor(Color::black());
  auto width = [&](const std::string& piece) {
    return piece.empty() ? 0.0 : StringLayout(piece, font, 0, LineBreakMode::Clip, 1, true).naturalWidth();
  };
  double x = 0;
  for (const Run& run : visualRuns(text, line)) {
    std::string piece = platform::foundation::text::substring(text, run.range);
    std::string before, after;  // blanks on the run's left and right on the screen
    if (run.rightToLeft) {
      // Alone, a right-to-left run's blanks at its ends would take the left-to-right base; within the line
      // its logical end stands on its left.
      const std::size_t first = piece.find_first_not_of(' '), last = piece.find_last_not_of(' ');
      if (first != std::string::npos) {
        before = piece.substr(last + 1);
        after = piece.substr(0, first);
        piece = piece.substr(first, last + 1 - first);
      }
    }
    x += width(before);
    StringDrawing::drawAtPoint(context, piece, Point{x, 0}, font);
    x += width(piece) + width(after);
  }
  return context.makeImage();
}

}  // namespace veltrin::testing
