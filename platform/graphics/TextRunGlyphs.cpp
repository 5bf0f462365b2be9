/*
 * Ties a glyph string to its font for one lifetime: the string is taken over, the font gets a
 * reference of its own, and the destructor lets go of both under the engine's lock.
 */
#include "platform/graphics/TextRunGlyphs.h"

#include <pango/pango.h>

#include "platform/graphics/TextEngine.h"

namespace platform::graphics {

TextRunGlyphs::TextRunGlyphs(PangoFont* f, PangoGlyphString* g) : font(f), glyphs(g) {
  if (font) g_object_ref(font);
}

TextRunGlyphs::~TextRunGlyphs() {
  auto lock = TextEngine::shared().lock();
  if (glyphs) pango_glyph_string_free(glyphs);
  if (font) g_object_unref(font);
}

}  // namespace platform::graphics
