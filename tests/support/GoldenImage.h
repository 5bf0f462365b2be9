#pragma once
// Compares a picture with a golden PNG kept in the source tree. Each colour channel may differ by a
// tolerance, and a small share of pixels may differ by more (font edges); on a mismatch the picture and
// a diff (differing pixels red) are kept under <build>/golden-diffs/ for a look. With
// VELTRIN_UPDATE_GOLDENS=1 in the environment the golden is rewritten instead and the check passes.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Image.h"

namespace veltrin::testing {

class GoldenImage {
 public:
  struct Tolerance {
    int channel = 24;               // how far a channel may be off
    double differingShare = 0.004;  // the share of pixels allowed beyond that
  };
  static ::testing::AssertionResult matches(const platform::graphics::Image& actual, const std::string& goldenFolder,
                                            const std::string& name, Tolerance tolerance);
  static ::testing::AssertionResult matches(const platform::graphics::Image& actual, const std::string& goldenFolder,
                                            const std::string& name) {
    return matches(actual, goldenFolder, name, Tolerance{});
  }
};

}  // namespace veltrin::testing
