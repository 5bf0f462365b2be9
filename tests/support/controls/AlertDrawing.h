#pragma once
// What an alert on screen shows, read from its drawing: it lies in the key window and its picture, as
// the renderer draws it, is that of an alert with exactly the given title, message and buttons.
//
//   EXPECT_TRUE(AlertDrawing::shows(*alert, "Notice", "Your drafts could not be read.", {"OK"}));
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::ui {
class AlertView;
}

namespace veltrin::testing {

class AlertDrawing {
 public:
  static ::testing::AssertionResult shows(platform::ui::AlertView& alert, const std::string& title,
                                          const std::string& message, const std::vector<std::string>& buttons);
};

}  // namespace veltrin::testing
