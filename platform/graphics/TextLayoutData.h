#pragma once
// The Pango layout behind a laid-out frame, shared by its lines for index and position queries.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/graphics/AttributedString.h"

typedef struct _PangoLayout PangoLayout;

namespace platform::graphics {

struct TextLayoutData {
  PangoLayout* layout = nullptr;                   // referenced
  std::shared_ptr<const AttributedString> source;  // the whole attributed text
  std::size_t byteBase = 0;                        // where the laid-out text starts in source's bytes
  // The layout's text is the source's with three-byte direction marks put in (isolates around tagged
  // stretches, each paragraph's direction at its start): where each went, in local bytes of the source,
  // in the order they stand.
  std::vector<std::size_t> marks;

  TextLayoutData(PangoLayout* layout, std::shared_ptr<const AttributedString> source, std::size_t byteBase,
                 std::vector<std::size_t> marks = {});

  static constexpr std::size_t kMarkBytes = 3;
  // Where the character at a local byte of the source stands in the layout's text (after the marks put in
  // before it).
  std::size_t toLayout(std::size_t local) const;
  // The local byte of the source at a byte of the layout's text; a place within or at a mark gives the
  // character the mark stands before.
  std::size_t toSource(std::size_t layoutIndex) const;
  // Whether a byte of the layout's text starts one of the marks.
  bool isMark(std::size_t layoutIndex) const;
  TextLayoutData(const TextLayoutData&) = delete;
  TextLayoutData& operator=(const TextLayoutData&) = delete;
  ~TextLayoutData();
};

}  // namespace platform::graphics
