#pragma once
// The avatar of a friends or followers row: downloads one picture, shapes it like every avatar (72×72,
// corners of radius 3) into the image view with tag 8 that its owner adds, and keeps it out of the shared
// image cache. A second load cancels the first, so one buffer never mixes two pictures.
#include "Classes/views/AsyncImageView.h"

namespace veltrin {

class AsyncImageMod : public AsyncImageView {
 public:
  using AsyncImageView::AsyncImageView;

 protected:
  void cacheShapedImage(const platform::graphics::Image&) override {}
};

}  // namespace veltrin
