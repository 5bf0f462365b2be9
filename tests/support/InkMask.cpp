/*
 * Reads an area of a picture into one bit per pixel, row by row, through a predicate that each
 * factory supplies. The constructor also notes the top left corner of the ink, which inkBounds
 * starts from and disagreements uses to line two masks up.
 */
#include "support/InkMask.h"

#include <algorithm>
#include <cstdlib>

namespace veltrin::testing {

namespace {

constexpr int kClear = 64;  // of 255: fainter differences are edges of anti-aliasing

}  // namespace

InkMask::InkMask(const platform::graphics::Rect& area, const std::function<bool(int x, int y)>& inked) {
  const int x0 = int(area.minX()), y0 = int(area.minY());
  // Both edges are cut to whole pixels before subtracting: 10.7 to 20.2 gives columns 10 to 19, so
  // a width of 10.
  width_ = std::max(0, int(area.maxX()) - x0);
  height_ = std::max(0, int(area.maxY()) - y0);
  bits_.assign(std::size_t(width_) * std::size_t(height_), false);
  // Starting at the far edges makes min work, and without ink leaves the later loops nothing to
  // visit.
  left_ = width_;
  top_ = height_;
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x)
      if (inked(x0 + x, y0 + y)) {
        bits_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = true;
        left_ = std::min(left_, x);
        top_ = std::min(top_, y);
      }
}

InkMask InkMask::difference(const platform::graphics::Image& with, const platform::graphics::Image& without,
                            const platform::graphics::Rect& area, int clear) {
  return InkMask(area, [&](int x, int y) {
    auto a = with.pixel(x, y), b = without.pixel(x, y);
    // The largest difference of the four channels decides; at 64 a pixel is still clear, at 65 it
    // is ink.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)}) > clear;
  });
}

InkMask InkMask::opaque(const platform::graphics::Image& picture, const platform::graphics::Rect& area) {
  return InkMask(area, [&](int x, int y) { return picture.pixel(x, y).a > kClear; });
}

int InkMask::inked() const { return int(std::count(bits_.begin(), bits_.end(), true)); }

platform::graphics::Rect InkMask::inkBounds() const {
  int right = -1, bottom = -1;
  for (int y = top_; y < height_; ++y)
    for (int x = left_; x < width_; ++x)
      if (at(x, y)) {
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  // right and bottom are the last inked pixels, hence the 1 added: ink in columns 3 to 5 is 3
  // wide.
  return platform::graphics::Rect(left_, top_, right + 1 - left_, bottom + 1 - top_);
}

bool InkMask::at(int x, int y) const {
  // Places outside the area count as blank, which lets disagreements probe neighbours past an
  // edge.
  return x >= 0 && y >= 0 && x < width_ && y < height_ && bits_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
}

int InkMask::disagreements(const InkMask& expected) const {
  auto near = [](const InkMask& mask, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (mask.at(x + dx, y + dy)) return true;
    return false;
  };
  int count = 0;
  // Shifts by the ink corners: with ink from column 10 here and 14 there, column 12 is looked up
  // at 16. This pass finds ink the other mask lacks.
  for (int y = top_; y < height_; ++y)
    for (int x = left_; x < width_; ++x)
      if (at(x, y) && !near(expected, x - left_ + expected.left_, y - top_ + expected.top_)) ++count;
  // The same in reverse, so strokes missing from this mask count too.
  for (int y = expected.top_; y < expected.height_; ++y)
    for (int x = expected.left_; x < expected.width_; ++x)
      if (expected.at(x, y) && !near(*this, x - expected.left_ + left_, y - expected.top_ + top_)) ++count;
  return count;
}

}  // namespace veltrin::testing
