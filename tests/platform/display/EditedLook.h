#pragma once
// What an edited text shows of the caret and the selection, read from a rendered picture.
#include <algorithm>
#include <optional>

#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"

// What an edited text shows of the caret and the selection, read from the picture (within `area` when
// given): the caret's blue, the selection's pale blue and the letters' dark ink, as boxes.
struct EditedLook {
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, pixels = 0;
    void add(int x, int y) {
      left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
      ++pixels;
    }
    platform::graphics::Rect rect() const { return pixels ? platform::graphics::Rect(left, top, right - left, bottom - top) : platform::graphics::Rect(); }
  };
  platform::graphics::Rect caret, selection, letters;
  int caretPixels = 0, selectionPixels = 0;
  explicit EditedLook(const platform::graphics::Image& picture, std::optional<platform::graphics::Rect> area = std::nullopt) {
    Box c, s, l;
    const platform::graphics::Rect within = area.value_or(platform::graphics::Rect(0, 0, picture.pixelWidth(), picture.pixelHeight()));
    for (int y = int(within.minY()); y < int(within.maxY()) && y < picture.pixelHeight(); ++y)
      for (int x = int(within.minX()); x < int(within.maxX()) && x < picture.pixelWidth(); ++x) {
        auto p = picture.pixel(x, y);
        if (p.b > 200 && p.r < 100 && p.g > 80 && p.g < 140) c.add(x, y);
        else if (p.r >= 172 && p.r <= 186 && p.g >= 202 && p.g <= 216 && p.b >= 250) s.add(x, y);  // not the caret's blend
        else if (p.r < 90 && p.g < 90 && p.b < 90 && p.a > 200) l.add(x, y);
      }
    caret = c.rect(), selection = s.rect(), letters = l.rect();
    caretPixels = c.pixels, selectionPixels = s.pixels;
  }
};

