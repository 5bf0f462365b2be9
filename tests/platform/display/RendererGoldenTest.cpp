// The renderer's pictures of every view class against golden images: the gallery page in both themes
// and orientations, a table of control states, and the floating views that need a window.
#include <gtest/gtest.h>

#include "Gallery.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/VirtualClock.h"
#include "support/env/BuildFolders.h"

namespace {

using platform::display::ViewRenderer;
using veltrin::gallery::Gallery;
using veltrin::testing::GoldenImage;

// Each test draws Gallery views with a new ViewRenderer and compares the image with a golden file
// found by name, so renaming a case or a theme makes the test look for another file.
class RendererGoldenTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::ui::TestDriver::reset(); }
  void TearDown() override { platform::ui::TestDriver::reset(); }
  // As a member it is built before SetUp and destroyed after TearDown, so both resets run while
  // the virtual clock exists.
  veltrin::testing::VirtualClock clock_;
};

// The word goes into the golden file names as well as the traces; it follows
// Gallery::isLightTheme, not the number itself.
std::string themeName(int theme) { return Gallery::isLightTheme(theme) ? "light" : "dark"; }

TEST_F(RendererGoldenTest, GalleryPageInEachThemeAndOrientation) {
  for (int theme : {1, 0}) {
    for (bool portrait : {false, true}) {
      SCOPED_TRACE(themeName(theme) + (portrait ? " portrait" : " landscape"));
      auto page = Gallery::page(theme, portrait);
      // A renderer made per picture has no surfaces kept from the previous page, so every
      // comparison is of a first frame.
      ViewRenderer renderer;
      EXPECT_TRUE(GoldenImage::matches(renderer.renderToImage(*page), veltrin::testing::sourceDir() + "/tests/platform/display/golden",
                                       "gallery-" + themeName(theme) + (portrait ? "-portrait" : "-landscape")));
    }
  }
}

TEST_F(RendererGoldenTest, ControlStatesInBothThemes) {
  for (const auto& item : Gallery::stateCases()) {
    for (int theme : {1, 0}) {
      SCOPED_TRACE(item.name + " " + themeName(theme));
      auto view = item.make(theme);
      ViewRenderer renderer;
      // Item names must be unique among the state cases: two sharing one would be compared with
      // the same file.
      EXPECT_TRUE(GoldenImage::matches(renderer.renderToImage(*view), veltrin::testing::sourceDir() + "/tests/platform/display/golden",
                                       "state-" + item.name + "-" + themeName(theme)));
    }
  }
}

TEST_F(RendererGoldenTest, AlertsPopoversAndSheetsOverTheirWindow) {
  for (const auto& item : Gallery::windowCases()) {
    SCOPED_TRACE(item.name);
    auto window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
    auto dismiss = item.show(*window, 1);
    ViewRenderer renderer;
    renderer.setScale(0.5);
    // A mismatch must not end the test here, as ASSERT_TRUE would: dismiss() still has to run
    // before the next case shows its view.
    EXPECT_TRUE(GoldenImage::matches(renderer.renderToImage(*window), veltrin::testing::sourceDir() + "/tests/platform/display/golden", "window-" + item.name));
    dismiss();
  }
}

}  // namespace
