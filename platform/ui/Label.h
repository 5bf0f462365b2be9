#pragma once
// A label: text in one font and colour, aligned, wrapped or truncated over a number of lines, with an
// optional shadow and shrinking to fit. drawRect() draws through drawTextInRect(), which subclasses may
// override together with textRectForBounds() (a top-aligned label does).
#include <string>

#include "platform/graphics/IsolatedStretches.h"
#include "platform/ui/View.h"

namespace platform::ui {

class Label : public View {
 public:
  Label();
  explicit Label(const Rect& frame);

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const Font& font() const { return font_; }
  void setFont(const Font& font);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  const Color& highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(const Color& color);
  bool hasHighlightedTextColor() const { return hasHighlightedTextColor_; }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // The colour the text is drawn in now (highlighted or not).
  Color currentTextColor() const;

  const Color& shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& color) { shadowColor_ = color; hasShadow_ = true; }
  bool hasShadow() const { return hasShadow_; }
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset) { shadowOffset_ = offset; }

  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  // 0: as many lines as the height holds.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode);
  bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool adjusts) { adjustsFontSize_ = adjusts; }
  double minimumFontSize() const { return minimumFontSize_; }
  void setMinimumFontSize(double size) { minimumFontSize_ = size; }
  // What of the text reads as isolated runs (a status's or a message's tags, names and links, found by the
  // owner's finder), in measuring as in drawing; none without a finder.
  void setIsolateFinder(graphics::IsolateFinder finder);
  bool hasIsolateFinder() const { return static_cast<bool>(isolateFinder_); }
  graphics::IsolatedStretches isolatedStretchesOf(std::string_view part) const;

  // The rectangle the text takes within `bounds` (at its top left), for at most `lines` lines (0: any).
  virtual Rect textRectForBounds(const Rect& bounds, int lines) const;
  // Draws the text vertically centred in `rect`.
  virtual void drawTextInRect(const Rect& rect);
  void drawRect(const Rect& rect) override;
  Size sizeThatFits(Size size) const override;
  // Where its last drawing's text inks, in its bounds' space: the glyphs whole, past the bounds where they
  // reach beyond them (a descender under a one-line frame, the dots under a letter at its edge). Measured
  // in the layout drawTextInRect() draws with, once for each text, font or size; empty without text.
  const Rect& textInk() const { return textInk_; }

 private:
  std::string text_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  Color highlightedTextColor_;
  bool hasHighlightedTextColor_ = false;
  bool highlighted_ = false;
  bool enabled_ = true;
  Color shadowColor_;
  bool hasShadow_ = false;
  Size shadowOffset_{0, -1};
  TextAlignment alignment_ = TextAlignment::Left;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TailTruncation;
  bool adjustsFontSize_ = false;
  double minimumFontSize_ = 0;
  graphics::IsolateFinder isolateFinder_;
  Rect textInk_;
};

}  // namespace platform::ui
