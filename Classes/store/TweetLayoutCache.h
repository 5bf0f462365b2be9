#pragma once
// The laid-out text a tweet or search result keeps, with the font size and colour it was laid out in, so
// that it is laid out again only when the user's font size or the theme changed.
#include <memory>

#include "Classes/store/DecodedText.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Framesetter.h"

namespace veltrin {

class TweetLayoutCache {
 public:
  // Lays the text out with the current font size and theme colour; without text nothing changes.
  void build(const DecodedText& text);
  // The layout, laid out again first when the current font size or colour differ from its own.
  std::shared_ptr<const platform::graphics::Framesetter> current(const DecodedText& text);
  const std::shared_ptr<const platform::graphics::Framesetter>& framesetter() const { return framesetter_; }
  // Height of the text at `width`; 0 without a layout.
  float heightForWidth(double width) const;

 private:
  std::shared_ptr<const platform::graphics::Framesetter> framesetter_;
  int fontSize_ = 0;
  platform::graphics::Color colour_;
};

}  // namespace veltrin
