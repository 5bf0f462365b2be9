#pragma once
// How far the real window agrees with the program's own headless rendering of the same moment: both are
// sampled on a grid of screen points and a sample agrees when its colours lie close. Web pages are left
// out (the engine draws them only in the window), and so is the status bar's clock.
#include <string>

#include "WindowDriver.h"

namespace veltrin::endtoend {

class ScreenAgreement {
 public:
  // Share of agreeing samples that counts as the same screen: text antialiasing, a caret and a scroll
  // indicator differ; a screen that is not the one rendered, or one drawn only half, does not reach it.
  static constexpr double kSameScreen = 0.9;

  explicit ScreenAgreement(WindowDriver& driver) : driver_(driver) {}

  // The share of samples agreeing now (0 when the window cannot be read); `detail` says what was compared.
  double measure(std::string* detail);
  // Measures until the share reaches kSameScreen or `seconds` pass (the window may not have drawn the
  // newest frame yet); the last share.
  double awaitSame(std::string* detail, double seconds = 30);

 private:
  WindowDriver& driver_;
};

}  // namespace veltrin::endtoend
