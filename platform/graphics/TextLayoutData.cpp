/*
 * Converts byte positions between the source text and the layout's text, which is longer by three
 * bytes for each mark put in. Both directions rely on marks standing in ascending order. The
 * layout is held by a reference taken here and dropped under the engine's lock.
 */
#include "platform/graphics/TextLayoutData.h"

#include <pango/pango.h>

#include "platform/graphics/TextEngine.h"

namespace platform::graphics {

static_assert(TextLayoutData::kMarkBytes == TextEngine::kMarkBytes);

TextLayoutData::TextLayoutData(PangoLayout* l, std::shared_ptr<const AttributedString> s, std::size_t base,
                               std::vector<std::size_t> m)
    : layout(l), source(std::move(s)), byteBase(base), marks(std::move(m)) {
  if (layout) g_object_ref(layout);
}

// A mark at the very byte asked for counts as before it: with marks {0, 5}, local 5 gives 5 + 2 *
// 3 = 11.
std::size_t TextLayoutData::toLayout(std::size_t local) const {
  std::size_t before = 0;
  while (before < marks.size() && marks[before] <= local) ++before;
  return local + before * kMarkBytes;
}

bool TextLayoutData::isMark(std::size_t layoutIndex) const {
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (marks[i] + i * kMarkBytes == layoutIndex) return true;
  return false;
}

std::size_t TextLayoutData::toSource(std::size_t layoutIndex) const {
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const std::size_t at = marks[i] + i * kMarkBytes;  // the mark's place in the layout's text
    // With marks {0, 5} the second mark fills layout bytes 8 to 10: 8 to 11 all give local 5.
    if (layoutIndex < at + kMarkBytes) return layoutIndex <= at ? layoutIndex - i * kMarkBytes : marks[i];
  }
  return layoutIndex - marks.size() * kMarkBytes;
}

TextLayoutData::~TextLayoutData() {
  auto lock = TextEngine::shared().lock();
  if (layout) g_object_unref(layout);
}

}  // namespace platform::graphics
