#pragma once
// A spinner: large white (0), white (1) or grey (2); hidden while stopped unless told otherwise.
#include "platform/ui/View.h"

namespace platform::ui {

class ActivityIndicator : public View {
 public:
  enum Style : int { WhiteLarge = 0, White = 1, Gray = 2 };

  explicit ActivityIndicator(int style = White);
  explicit ActivityIndicator(const Rect& frame, int style = White);

  int style() const { return style_; }
  void setStyle(int style) { style_ = style; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);

 private:
  int style_;
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
};

}  // namespace platform::ui
