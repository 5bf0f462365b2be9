#pragma once
// Which pixels of a drawn picture hold ink, and how two such masks compare: for tests that read from the
// renderer where text landed.
#include <functional>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/Rect.h"

namespace veltrin::testing {

class InkMask {
 public:
  // The pixels of `area` where `with` differs clearly from `without`, the same picture drawn with the
  // text left out: by more than `clear` of 255 in a channel (text in a paler ink than black needs less
  // to show the same share of its strokes).
  static InkMask difference(const platform::graphics::Image& with, const platform::graphics::Image& without,
                            const platform::graphics::Rect& area, int clear = 64);
  // The pixels of `area` where `picture` is clearly opaque.
  static InkMask opaque(const platform::graphics::Image& picture, const platform::graphics::Rect& area);

  int width() const { return width_; }
  int height() const { return height_; }
  int inked() const;
  // The smallest rectangle of the area read that holds all the ink; empty without ink.
  platform::graphics::Rect inkBounds() const;
  // Whether the pixel at (x, y) of the area read holds ink.
  bool at(int x, int y) const;
  // The inked pixels on which this mask and `expected` disagree once each is moved to put the top left
  // corner of its ink at the origin; a pixel agrees when the other mask has the same at it or beside it,
  // as anti-aliasing at another fraction of a pixel moves an edge.
  int disagreements(const InkMask& expected) const;

 private:
  InkMask(const platform::graphics::Rect& area, const std::function<bool(int x, int y)>& inked);

  int width_ = 0, height_ = 0;
  int left_ = 0, top_ = 0;  // of the ink
  std::vector<bool> bits_;
};

}  // namespace veltrin::testing
