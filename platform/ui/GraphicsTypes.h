#pragma once
// The graphics layer's value types as the view model names them.
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"
#include "platform/graphics/Size.h"
#include "platform/graphics/TextOptions.h"

namespace platform::ui {

using graphics::AffineTransform;
using graphics::Color;
using graphics::Font;
using graphics::Image;
using graphics::LineBreakMode;
using graphics::Point;
using graphics::Rect;
using graphics::Size;
using graphics::TextAlignment;

// Edge insets (top, left, bottom, right), as scroll views and buttons use them.
struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

}  // namespace platform::ui
