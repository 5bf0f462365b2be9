#pragma once
// The glyphs of one laid-out run and the font Pango chose for them, kept for drawing.
typedef struct _PangoFont PangoFont;
typedef struct _PangoGlyphString PangoGlyphString;

namespace platform::graphics {

struct TextRunGlyphs {
  PangoFont* font = nullptr;            // referenced
  PangoGlyphString* glyphs = nullptr;   // owned

  TextRunGlyphs(PangoFont* font, PangoGlyphString* glyphs);
  TextRunGlyphs(const TextRunGlyphs&) = delete;
  TextRunGlyphs& operator=(const TextRunGlyphs&) = delete;
  ~TextRunGlyphs();
};

}  // namespace platform::graphics
