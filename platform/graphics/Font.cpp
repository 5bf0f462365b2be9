/*
 * Asks the shared text engine for metrics on each call and stores only the name and size.
 */
#include "platform/graphics/Font.h"

#include <cmath>

#include "platform/graphics/TextEngine.h"

namespace platform::graphics {

// A NaN, infinite, zero or negative size becomes 0; a NaN would make a font unequal to itself.
Font::Font(std::string name, double pointSize)
    : name_(std::move(name)), size_(std::isfinite(pointSize) && pointSize > 0 ? pointSize : 0.0) {}

double Font::ascender() const { return TextEngine::shared().metrics(*this).ascent; }
double Font::descender() const { return -TextEngine::shared().metrics(*this).descent; }
double Font::leading() const { return TextEngine::shared().metrics(*this).leading; }

// Adds the engine's descent, not the negated descender(): 9, 2 and 1 give 12.
double Font::lineHeight() const {
  TextEngine::Metrics m = TextEngine::shared().metrics(*this);
  return m.ascent + m.descent + m.leading;
}

std::string Font::resolvedFamily() const { return TextEngine::shared().resolvedFamily(*this); }
bool Font::resolvesToBold() const { return TextEngine::shared().resolvesToBold(*this); }

}  // namespace platform::graphics
