#include "platform/graphics/TextLayoutData.h"

#include <pango/pango.h>

#include "platform/graphics/TextEngine.h"

namespace platform::graphics {

TextLayoutData::TextLayoutData(PangoLayout* l, std::shared_ptr<const AttributedString> s, std::size_t base)
    : layout(l), source(std::move(s)), byteBase(base) {
  if (layout) g_object_ref(layout);
}

TextLayoutData::~TextLayoutData() {
  auto lock = TextEngine::shared().lock();
  if (layout) g_object_unref(layout);
}

}  // namespace platform::graphics
