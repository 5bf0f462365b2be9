#pragma once
// A progress bar: default (0) or bar (1) style, progress from 0 to 1.
#include "platform/ui/View.h"

namespace platform::ui {

class ProgressView : public View {
 public:
  enum Style : int { Default = 0, Bar = 1 };

  explicit ProgressView(int style = Default);
  explicit ProgressView(const Rect& frame, int style = Default);

  int style() const { return style_; }
  double progress() const { return progress_; }
  void setProgress(double progress);

 private:
  int style_;
  double progress_ = 0;
};

}  // namespace platform::ui
