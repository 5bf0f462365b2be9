/*
 * Keeps one framesetter together with the font size and colour it was made from. Reading it
 * through current compares both with the application's present values and lays the text out again
 * on a difference.
 */
#include "Classes/store/TweetLayoutCache.h"

#include "Classes/store/ModelAppServices.h"
#include "Classes/store/TweetTextLayout.h"

namespace veltrin {

void TweetLayoutCache::build(const DecodedText& text) {
  if (!text.hasText()) return;
  const ModelAppServices& app = ModelAppServices::current();
  fontSize_ = app.fontSize();
  colour_ = app.CellFontColor2();
  framesetter_ = TweetTextLayout::framesetter(text.text(), fontSize_, colour_);
}

std::shared_ptr<const platform::graphics::Framesetter> TweetLayoutCache::current(const DecodedText& text) {
  const ModelAppServices& app = ModelAppServices::current();
  // The text is not part of the comparison, so a changed text needs its own call to build.
  if (!framesetter_ || app.fontSize() != fontSize_ || !(app.CellFontColor2() == colour_)) build(text);
  return framesetter_;
}

float TweetLayoutCache::heightForWidth(double width) const {
  return framesetter_ ? TweetTextLayout::heightForWidth(*framesetter_, width) : 0.0f;
}

}  // namespace veltrin
