#pragma once
// The Pango layout behind a laid-out frame, shared by its lines for index and position queries.
#include <cstddef>
#include <memory>

#include "platform/graphics/AttributedString.h"

typedef struct _PangoLayout PangoLayout;

namespace platform::graphics {

struct TextLayoutData {
  PangoLayout* layout = nullptr;                   // referenced
  std::shared_ptr<const AttributedString> source;  // the whole attributed text
  std::size_t byteBase = 0;                        // where the laid-out text starts in source's bytes

  TextLayoutData(PangoLayout* layout, std::shared_ptr<const AttributedString> source, std::size_t byteBase);
  TextLayoutData(const TextLayoutData&) = delete;
  TextLayoutData& operator=(const TextLayoutData&) = delete;
  ~TextLayoutData();
};

}  // namespace platform::graphics
