#pragma once
// One entry of a graphics context's display list. Each kind uses the fields its comment names; the rest
// keep their defaults. Path coordinates are user-space values as given, before the transform.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/IsolatedStretches.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextOptions.h"

namespace platform::graphics {

struct DrawCommand {
  enum class Kind {
    SaveState,
    RestoreState,
    ConcatTransform,  // transform
    SetAlpha,         // value
    SetFillColor,     // color
    SetStrokeColor,   // color
    SetLineWidth,     // value
    BeginPath,
    MoveTo,           // points[0]
    LineTo,           // points[0]
    CurveTo,          // points: control 1, control 2, end
    AddArc,           // points[0] centre, radius, startAngle, endAngle, clockwise
    AddArcToPoint,    // points: corner, towards; radius
    AddRect,          // rect
    ClosePath,
    FillPath,         // non-zero winding
    EOFillPath,       // even-odd
    StrokePath,
    Clip,             // clip to the current path (non-zero winding) and consume it
    EOClip,
    ClipToRect,       // rect
    FillRect,         // rect
    StrokeRect,       // rect
    ClearRect,        // rect
    DrawImage,        // image, rect: shown upright in the rectangle, orientation and caps applied
    DrawRawImage,     // image, rect: the raster with its first row at the rectangle's largest y
    DrawText,         // text, font (as drawn, after shrinking), rect, lineBreakMode, alignment, singleLine,
                      // baselineAdjustment, minFontSize, value (the font size asked for), color (fill colour),
                      // isolated
    DrawTextLayout,   // layout (its own frame rectangle and origins, glyphs upright in a y-up space)
  };

  Kind kind = Kind::BeginPath;
  Rect rect;
  std::vector<Point> points;
  double radius = 0;
  double startAngle = 0;
  double endAngle = 0;
  bool clockwise = false;
  double value = 0;
  AffineTransform transform;
  Color color;
  Image image;
  std::string text;
  Font font;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  TextAlignment alignment = TextAlignment::Left;
  BaselineAdjustment baselineAdjustment = BaselineAdjustment::AlignBaselines;
  bool singleLine = false;
  double minFontSize = 0;
  std::shared_ptr<const TextLayout> layout;
  IsolatedStretches isolated;  // of the text
};

}  // namespace platform::graphics
