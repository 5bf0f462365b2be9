// What the composer shows of itself: the account's picture, the title and counter on the screen's own
// background, the attachment button beside the count, the mark of an attached place, and what a memory
// warning gives back.
#include <gtest/gtest.h>

#include "Classes/compose/ComposeView.h"
#include "Classes/views/AsyncImageView.h"
#include "Classes/views/BundleImages.h"
#include "FakeComposeApp.h"
#include "platform/display/CaretBlink.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LocationManager.h"
#include "platform/graphics/Framesetter.h"
#include "support/BidiCases.h"
#include "support/BidiReference.h"
#include "support/GoldenImage.h"
#include "support/InkMask.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"
#include "support/controls/ControlFinder.h"
#include "support/controls/ScreenWindow.h"
#include "platform/ui/TestDriver.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {
namespace {

namespace ui = platform::ui;
using platform::graphics::Color;
using platform::graphics::Image;

Image solid(int side, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4, 255);
  for (std::size_t at = 0; at < rgba.size(); at += 4) {
    rgba[at] = red;
    rgba[at + 1] = green;
    rgba[at + 2] = blue;
  }
  return Image::fromRGBA(side, side, rgba.data());
}

std::shared_ptr<UserAccount> account(const std::string& url, Image picture) {
  return std::make_shared<UserAccount>(platform::foundation::Value(), "ann", "Ann", url, "", "", std::move(picture),
                                       "", 0, "", "", 0, 0, 0, 0, "", 0);
}

class ComposeLookTest : public ::testing::Test {
 protected:
  std::shared_ptr<ComposeView> open() {
    auto composer = ComposeView::initWithText("Lunch at noon?");
    composer->view();
    composer->viewWillAppear(false);
    return composer;
  }
  Image avatarShown(ComposeView& composer) {
    return composer.asyncImage()->viewWithTagAs<ui::ImageView>(AsyncImageView::kImageViewTag)->image();
  }
  TempHome home;
  VirtualClock clock;
  FakeComposeApp app;
};

TEST_F(ComposeLookTest, TheAvatarIsTheAccountsOwnPictureElseTheCachedOneElseItLoads) {
  const std::string url = "http://img.example/ann_bigger.png";
  struct Case {
    const char* name;
    bool ownPicture, cached;
    std::uint8_t red;  // the picture shown, or 0 for none
  } cases[] = {{"own picture first", true, true, 200}, {"the cache next", false, true, 90}, {"else it loads", false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.imageStore().clear();
    if (c.cached) app.imageStore()[url] = std::make_shared<const Image>(solid(120, 90, 90, 90));
    app.account = account(url, c.ownPicture ? solid(48, 200, 10, 10) : Image());
    auto composer = open();
    Image shown = avatarShown(*composer);
    if (c.red == 0) {
      EXPECT_TRUE(shown.isNull());
      EXPECT_EQ(composer->asyncImage()->imageURL(), url);
      continue;
    }
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelWidth(), 72);
    EXPECT_EQ(shown.pixelHeight(), 72);
    EXPECT_EQ(shown.pixel(36, 36).r, c.red) << "the middle of the picture";
    EXPECT_LT(shown.pixel(0, 0).a, 128) << "rounded corners";
  }
}

TEST_F(ComposeLookTest, AMemoryWarningGivesBackTheCachedImagesNothingElseHolds) {
  auto composer = open();
  app.imageStore()["unheld"] = std::make_shared<const Image>(solid(4, 1, 2, 3));
  auto held = std::make_shared<const Image>(solid(4, 1, 2, 3));
  app.imageStore()["held"] = held;
  platform::ui::TestDriver::memoryWarning();
  EXPECT_EQ(app.imageStore().count("unheld"), 0u);
  EXPECT_EQ(app.imageStore().count("held"), 1u);
}

// The dark look with two photos and a place attached, as a person sees it.
TEST_F(ComposeLookTest, TheDarkLookShowsTitleCounterAttachmentsAndTheAttachedPlace) {
  app.theme = 0;
  app.attachedImages() = {solid(30, 10, 200, 10), solid(30, 10, 10, 200)};
  app.imageStore()["http://img.example/ann_bigger.png"] = std::make_shared<const Image>(solid(72, 230, 128, 50));
  app.account = account("http://img.example/ann_bigger.png", Image());
  auto composer = open();
  for (const auto& label : {composer->titleLabel(), composer->charsLeft(), composer->numberOfAttachments()}) {
    EXPECT_EQ(label->backgroundColor().alpha(), 0) << label->text();
    EXPECT_EQ(label->textColor(), Color(0.9, 0.9, 0.9)) << label->text();
    EXPECT_TRUE(label->hasShadow());
  }
  EXPECT_EQ(composer->numberOfAttachments()->text(), "2");
  auto attachments = ControlFinder::byAccessibilityLabel(*composer->view(), "Attachments");
  ASSERT_TRUE(attachments);
  EXPECT_LT(attachments.view()->frame().maxX(), composer->numberOfAttachments()->frame().minX() + 1)
      << "the button stands just before the count";

  {
    // Its place button tapped with the composer on screen; the picture below is of its sheet's size again.
    const auto sheet = composer->view()->frame();
    testing::ScreenWindow shown(composer);
    ASSERT_TRUE(shown.tap(ControlFinder::Query::image("geoTagCompose.png")));
    composer->view()->removeFromSuperview();
    composer->view()->setFrame(sheet);
  }
  ui::LocationManager::deliverAfter(0, [] {
    ui::Location location;
    location.coordinate = {52.5, 13.4};
    location.horizontalAccuracy = 20;
    return location;
  }());
  clock.advance(0);
  clock.runUntil([] { return false; }, 0);
  ASSERT_TRUE(composer->isGeoTagged());
  EXPECT_EQ(composer->locationButton()->imageForState(0), BundleImages::named("geoTagCompose2.png"));

  platform::display::ViewRenderer renderer;
  EXPECT_TRUE(GoldenImage::matches(renderer.renderToImage(*composer->view()),
                                   veltrin::testing::sourceDir() + "/tests/compose/goldens", "composer-dark"));
}

// Presented as a page sheet (the whole height, 768 wide, centred when turned sideways) the screen fills
// the sheet: the toolbar and background span it, the title and controls stand together in its middle,
// and a popover still comes from the button that was tapped.
TEST_F(ComposeLookTest, TheComposerFillsItsPageSheetUprightAndTurned) {
  ui::Application::shared().reset();
  ui::Device::current().reset();
  auto window = std::make_shared<ui::Window>();
  window->makeKeyAndVisible();
  auto opener = std::make_shared<ui::ViewController>();
  ui::ViewController::setRootViewController(*window, opener);
  auto composer = ComposeView::initWithText("Lunch at noon?");
  composer->setModalPresentationStyle(ui::ViewController::PageSheet);
  opener->presentModalViewController(composer, false);

  struct Case {
    const char* name;
    int orientation;
    ui::Rect sheet;
  } cases[] = {{"upright", ui::Device::Portrait, {0, 20, 768, 1004}},
               {"turned", ui::Device::LandscapeLeft, {128, 20, 768, 748}},
               {"upright again", ui::Device::Portrait, {0, 20, 768, 1004}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Device::current().setOrientation(c.orientation);
    ui::View& sheet = *composer->view();
    ASSERT_EQ(sheet.frame(), c.sheet) << "the platform places the sheet";
    const double width = c.sheet.width();
    auto inSheet = [&](const ui::View& view) { return view.superview()->convertRectToView(view.frame(), &sheet); };
    EXPECT_EQ(inSheet(*composer->theToolBar()), ui::Rect(0, 0, width, 44));
    EXPECT_EQ(inSheet(*composer->blackWindow()), ui::Rect(0, 0, width, c.sheet.height()));
    EXPECT_DOUBLE_EQ(inSheet(*composer->titleLabel()).midX(), width / 2);
    // The controls' block: the first button's left gap equals the counter's right gap.
    ui::Rect photo = inSheet(*ControlFinder::byImage(sheet, "photosCompose.png").view());
    ui::Rect counter = inSheet(*composer->charsLeft());
    EXPECT_DOUBLE_EQ(photo.minX(), width - counter.maxX());
    EXPECT_DOUBLE_EQ(photo.minY(), 380) << "the controls keep their place below the toolbar";
    EXPECT_DOUBLE_EQ(inSheet(*composer->TweetText()).width(), 390);

    auto hashes = ControlFinder::byImage(*window, "hashesCompose.png");
    hashes.tap();
    ASSERT_TRUE(composer->popoverController());
    EXPECT_EQ(composer->popoverController()->anchorInWindow(),
              hashes.view()->superview()->convertRectToView(hashes.view()->frame(), window.get()));
    composer->popoverController()->dismissPopoverAnimated(false);
  }
  ui::ViewController::windowWillGoAway(*window);
  ui::Device::current().reset();
  ui::Application::shared().reset();
}

// Typed into the composer, text of either direction reads as the bidirectional algorithm orders it, with
// each tag, mention and link an isolated run as the row will show it once posted: each line's ink where
// the algorithm's runs of that line put it, against the text's left edge for a paragraph that starts left
// to right and against its right edge for one that starts right to left. Where isolating them moves a
// line's ink, it agrees better with them isolated than with the plain paragraph (a Latin tag typed after
// Arabic reads "#travel", not "travel#").
TEST_F(ComposeLookTest, TypedTextReadsInTheDirectionOfItsFirstStrongLetterWithEntitiesIsolated) {
  std::vector<BidiCase> cases = bidiCases();
  cases.push_back({"an Arabic sentence and a Latin tag typed after it", "سافرنا إلى القاهرة #travel", {"#travel"}, true});
  cases.push_back({"a Latin mention in Arabic", "شكرا @farah على الصورة", {"@farah"}, true});
  cases.push_back({"a line starting with an Arabic tag", "#مصر is trending today", {"#مصر"}, false});
  for (const BidiCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto composer = open();
    auto& text = *composer->TweetText();
    ASSERT_TRUE(ui::TestDriver::clear(text));
    // The letters alone are read, between the caret's blinks.
    using platform::display::CaretBlink;
    CaretBlink::update(1, 0, {});
    CaretBlink::update(1, 0.9, {});
    ASSERT_FALSE(CaretBlink::shows());
    platform::display::ViewRenderer renderer;
    const Image without = renderer.renderToImage(text);
    ASSERT_TRUE(ui::TestDriver::type(text, c.text));
    ASSERT_EQ(text.text(), c.text);
    const Image with = renderer.renderToImage(text);
    CaretBlink::reset();

    // Where the lines break at the view's text width (the same wrapping rule as the view's).
    constexpr double kInset = 8;
    const double width = text.bounds().width() - 2 * kInset;
    platform::graphics::TextAttributes plain;
    plain.font = text.font();
    auto lines = platform::graphics::Framesetter(platform::graphics::AttributedString(c.text, plain))
                     .createFrame({0, 0}, ui::Rect(0, 0, width, 1000));
    ASSERT_GE(lines->lines().size(), 1u);
    const auto isolated = BidiReference::rangesOf(c.text, c.entities);
    const double lineHeight = text.font().lineHeight();
    for (std::size_t l = 0; l < lines->lines().size(); ++l) {
      SCOPED_TRACE("line " + std::to_string(l));
      const auto range = lines->lines()[l].stringRange();
      const bool rightToLeft = BidiReference::paragraphRightToLeft(c.text, range, isolated);
      EXPECT_EQ(rightToLeft, c.rightToLeft);
      // Read about the baseline, clear of the deepest and tallest letters of the lines above and below.
      const double ascent = text.font().ascender(), above = 0.7 * ascent, below = -0.5 * text.font().descender();
      const ui::Rect band(0, kInset + double(l) * lineHeight + ascent - above, text.bounds().width(), above + below);
      const ui::Rect referenceBand(0, ascent - above, 1000, above + below);
      const InkMask drawn = InkMask::difference(with, without, band);
      const InkMask expected = InkMask::opaque(
          BidiReference::drawnInOrder(c.text, range, text.font(), {1000, 60}, isolated), referenceBand);
      ASSERT_GT(expected.inked(), 100);
      EXPECT_LE(drawn.disagreements(expected), expected.inked() / 50);
      // Where isolating the line's entities moves its ink.
      const InkMask unisolated =
          InkMask::opaque(BidiReference::drawnInOrder(c.text, range, text.font(), {1000, 60}), referenceBand);
      if (expected.disagreements(unisolated) > expected.inked() / 50) {
        EXPECT_LT(drawn.disagreements(expected), drawn.disagreements(unisolated)) << "entities read as plain text";
      }
      const ui::Rect ink = drawn.inkBounds();
      if (rightToLeft) {
        EXPECT_NEAR(ink.maxX(), kInset + width, 6) << "off the right edge";
      } else {
        EXPECT_NEAR(ink.minX(), kInset, 6) << "off the left edge";
      }
    }
  }
}

}  // namespace
}  // namespace veltrin::testing
