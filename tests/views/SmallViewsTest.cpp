// The aligned label, the scroll view that passes taps on, and the views drawn as one bundle image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Classes/views/BundleImages.h"
#include "Classes/views/ClearToolBar.h"
#include "Classes/views/DarkBottomUIToolBar.h"
#include "Classes/views/DarkUIToolBar.h"
#include "Classes/views/DarkUIView.h"
#include "Classes/views/MyUILabel.h"
#include "Classes/views/MyUIScrollView.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/ui/TestDriver.h"
#include "support/TempHome.h"

namespace veltrin::testing {
namespace {

using platform::graphics::DrawCommand;
using platform::ui::Rect;

// Checks the views mostly through the draw commands they leave behind. firstOfKind looks through a
// view's last drawing and gives nullptr both when there is none and when no command has the kind
// asked for, so a test can demand a drawing or its absence; the tests read its result before the
// view draws again. The background tests share a fixture that points the resource folder at a
// temporary one.
const DrawCommand* firstOfKind(const platform::ui::View& view, DrawCommand::Kind kind) {
  auto drawing = view.lastDrawing();
  if (!drawing) return nullptr;
  for (const auto& command : drawing->commands())
    if (command.kind == kind) return &command;
  return nullptr;
}

TEST(MyUILabelTest, PlacesOneLineOfTextByItsAlignment) {
  MyUILabel label(Rect(10, 20, 200, 100));
  label.setText("One line");
  EXPECT_EQ(label.verticalAlignment(), MyUILabel::Top);
  // The qualified call bypasses MyUILabel's own placement and gives the plain height of one line.
  // With a height of 20 in the box of 100, Middle expects y = 40 and Bottom y = 80; a line as tall
  // as the box would leave the alignments nothing to tell apart.
  double lineHeight = label.Label::textRectForBounds(label.bounds(), 1).size.height;
  ASSERT_GT(lineHeight, 0);
  ASSERT_LT(lineHeight, 100);
  struct Case {
    int alignment;
    double expectedY;
    double expectedHeight;
  };
  const Case cases[] = {
      {MyUILabel::Top, 0, lineHeight},
      {MyUILabel::Middle, (100 - lineHeight) / 2, lineHeight},
      {MyUILabel::Bottom, 100 - lineHeight, lineHeight},
      {7, 0, 100},  // unknown: the whole bounds
      {-1, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    label.setVerticalAlignment(c.alignment);
    // The setter has to mark the label, or displayIfNeeded below would leave the text where the
    // last case put it.
    EXPECT_TRUE(label.needsDisplay());
    Rect r = label.textRectForBounds(label.bounds(), label.numberOfLines());
    EXPECT_DOUBLE_EQ(r.origin.y, c.expectedY);
    EXPECT_DOUBLE_EQ(r.size.height, c.expectedHeight);
    label.displayIfNeeded();
    const DrawCommand* text = firstOfKind(label, DrawCommand::Kind::DrawText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "One line");
    EXPECT_NEAR(text->rect.origin.y, c.expectedY, 0.5);
  }
}

// Sits behind the scroll view as its superview and counts the ended touches that reach it.
class TapCounter : public platform::ui::View {
 public:
  using View::View;
  void touchesEnded(const std::vector<platform::ui::Touch>&, const platform::ui::Event&) override { ++taps; }
  int taps = 0;
};

TEST(MyUIScrollViewTest, PassesTapsButNotDragsToTheViewBehind) {
  auto behind = std::make_shared<TapCounter>(Rect(0, 0, 300, 300));
  auto scroll = std::make_shared<MyUIScrollView>(Rect(0, 0, 300, 300));
  scroll->setContentSize({300, 900});
  behind->addSubview(scroll);

  platform::ui::TestDriver::tap(*scroll);
  EXPECT_EQ(behind->taps, 1);

  // The touch end is handed over directly while a drag is on, so the count has to stay at 1. After
  // endDragging the next tap must pass again.
  scroll->beginDragging();
  scroll->touchesEnded({}, platform::ui::Event());
  EXPECT_EQ(behind->taps, 1);
  scroll->endDragging(false);
  platform::ui::TestDriver::tap(*scroll);
  EXPECT_EQ(behind->taps, 2);
}

class BackgroundViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = home.path() + "/bundle";
    std::filesystem::create_directories(folder);
    const char* previous = std::getenv("VELTRIN_RESOURCES");
    // Copied at once, since setenv may invalidate the pointer getenv returned.
    if (previous) previousResources = previous;
    setenv("VELTRIN_RESOURCES", folder.c_str(), 1);
    // Comes after the folder change, so that images kept from another folder are not served here.
    BundleImages::clear();
  }
  void TearDown() override {
    if (previousResources.empty())
      unsetenv("VELTRIN_RESOURCES");
    else
      setenv("VELTRIN_RESOURCES", previousResources.c_str(), 1);
    BundleImages::clear();
  }
  void writeImage(const std::string& name) {
    std::vector<std::uint8_t> rgba(4 * 4 * 4, 255);
    auto png = platform::graphics::Image::fromRGBA(4, 4, rgba.data()).encodePNG();
    std::ofstream(folder + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  }

  TempHome home;
  std::string folder;
  std::string previousResources;
};

TEST_F(BackgroundViewsTest, EachDrawsItsImageOverItsWholeFrame) {
  struct Case {
    std::shared_ptr<platform::ui::View> view;
    std::string image;
    bool opaque;
    bool clear;
  };
  // The origin is off zero, so the expected rectangle at (0, 0) shows that the image is placed in
  // the view's own coordinates.
  Rect frame(5, 7, 320, 44);
  const Case cases[] = {
      {std::make_shared<DarkUIToolBar>(frame), "toolbarstrip.png", true, false},
      {std::make_shared<DarkBottomUIToolBar>(frame), "bottomstrip.png", false, true},
      {std::make_shared<ClearToolBar>(frame), "toolbarstripBottom.png", false, true},
      {std::make_shared<DarkUIView>(frame), "backLinenDark.png", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    EXPECT_EQ(c.view->isOpaque(), c.opaque);
    if (c.clear) {
      EXPECT_EQ(c.view->backgroundColor().alpha(), 0);
    }
    if (auto* toolbar = dynamic_cast<platform::ui::Toolbar*>(c.view.get())) {
      EXPECT_EQ(toolbar->isTranslucent(), !c.opaque);
    }

    // Without the image nothing is drawn and nothing fails.
    c.view->displayIfNeeded();
    EXPECT_EQ(firstOfKind(*c.view, DrawCommand::Kind::DrawImage), nullptr);

    writeImage(c.image);
    // The view has just been displayed, so it must be marked again. BundleImages is not cleared in
    // between: the earlier miss must not be remembered.
    c.view->setNeedsDisplay();
    c.view->displayIfNeeded();
    const DrawCommand* drawn = firstOfKind(*c.view, DrawCommand::Kind::DrawImage);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->rect, Rect(0, 0, 320, 44));
    EXPECT_EQ(drawn->image.pixelWidth(), 4);
  }
}

}  // namespace
}  // namespace veltrin::testing
