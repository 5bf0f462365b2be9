// What the renderer keeps and redraws, and how it copes with hostile input.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "platform/display/BarPainter.h"
#include "platform/display/CaretBlink.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/DisplayOptions.h"
#include "platform/display/DrawingKit.h"
#include "platform/display/FieldText.h"
#include "platform/display/Screenshot.h"
#include "platform/display/TextPainter.h"
#include "platform/display/TextTouch.h"
#include "platform/display/ViewRenderer.h"
#include "platform/foundation/Text.h"
#include "platform/net/UploadProgress.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/BidiCases.h"
#include "support/BidiReference.h"
#include "support/HostileNames.h"
#include "support/InkMask.h"
#include "support/LoopbackProcess.h"
#include "support/ScopedTemporaryFolder.h"
#include "support/VirtualClock.h"
#include "EditedLook.h"
#include "UiGalleryProgram.h"

namespace {

using namespace platform;
using display::ViewRenderer;
using graphics::Color;
using graphics::Image;
using graphics::Rect;
using graphics::TextAlignment;

class Rows : public ui::TableViewDataSource {
 public:
  int numberOfRows(ui::TableView&, int) override { return 200; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const ui::IndexPath& path) override {
    auto cell = table.dequeueReusableCell("row");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Subtitle, "row");
    cell->textLabel()->setText("Row " + std::to_string(path.row));
    cell->detailTextLabel()->setText("Detail of row " + std::to_string(path.row));
    return cell;
  }
};

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::TestDriver::reset(); }
  void TearDown() override { ui::TestDriver::reset(); }

  // One frame of `view` into a scratch surface.
  void frame(ViewRenderer& renderer, ui::View& view) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 1024);
    cairo_t* cr = cairo_create(surface);
    renderer.render(view, cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }

  veltrin::testing::VirtualClock clock_;
};

TEST_F(RendererTest, ScrollingComposesCachedRowsAndDrawsOnlyRowsThatAppear) {
  auto source = std::make_shared<Rows>();
  auto table = std::make_shared<ui::TableView>(Rect(0, 0, 400, 440));
  table->setDataSource(source);
  ViewRenderer renderer;
  frame(renderer, *table);
  ASSERT_GT(renderer.stats().surfacesDrawn, 10);

  struct Step {
    double offset;
    int newRows;  // rows that come on screen
  };
  // Rows are 44 points: 10 points reveal a sliver of row 10 (a new cell, drawn straight while mostly
  // hidden), 30 more show most of it (its picture kept from then on), 88 more bring two more rows.
  const Step steps[] = {{10, 0}, {40, 1}, {128, 2}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.offset);
    renderer.resetStats();
    table->setContentOffset({0, step.offset});
    frame(renderer, *table);
    // Each new cell draws its own picture and its labels'.
    EXPECT_LE(renderer.stats().surfacesDrawn, step.newRows * 4);
    EXPECT_GT(renderer.stats().surfacesReused, 10);
  }
}

// A view keeps its picture only while at least half of it shows, and all kept pictures together stay within
// the renderer's budget; past either, the view is drawn straight into the frame, looking the same.
TEST_F(RendererTest, KeepsPicturesOnlyOfViewsMostlyShownAndWithinItsBudget) {
  auto labelAt = [](Rect frame) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setText("Kept or drawn straight");
    label->setBackgroundColor(Color(0.2, 0.5, 0.8, 1));
    return label;
  };
  // Large enough that three of them pass the budget, two do not.
  const double side = std::sqrt(ViewRenderer::kCachedPixelsBudget * 0.4);
  struct Case {
    const char* name;
    std::vector<Rect> labels;
    int kept;
  };
  const Case cases[] = {
      {"wholly shown", {Rect(10, 10, 200, 100)}, 1},
      {"half beyond the right edge", {Rect(924, 10, 200, 100)}, 1},
      {"two thirds beyond the right edge", {Rect(958, 10, 200, 100)}, 0},
      {"mostly below the bottom edge", {Rect(10, 980, 200, 100)}, 0},
      {"two within the budget", {Rect(0, 0, side, side), Rect(10, 10, side, side)}, 2},
      {"the third past the budget", {Rect(0, 0, side, side), Rect(10, 10, side, side), Rect(20, 20, side, side)}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = std::make_shared<ui::View>(Rect(0, 0, 1024, 1024));
    for (const Rect& frame : c.labels) root->addSubview(labelAt(frame));
    ViewRenderer kept, straight;
    straight.setKeepsSurfaces(false);
    auto draw = [&](ViewRenderer& renderer) {
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 1024);
      cairo_t* cr = cairo_create(surface);
      renderer.render(*root, cr);
      cairo_destroy(cr);
      cairo_surface_flush(surface);
      const unsigned char* data = cairo_image_surface_get_data(surface);
      std::vector<unsigned char> pixels(data, data + std::size_t(cairo_image_surface_get_stride(surface)) * 1024);
      cairo_surface_destroy(surface);
      return pixels;
    };
    auto first = draw(kept);
    // The root's (a plain view's, which holds no picture) and each kept label's.
    EXPECT_EQ(kept.stats().surfacesDrawn, 1 + c.kept);
    EXPECT_TRUE(first == draw(straight));
    kept.resetStats();
    EXPECT_TRUE(draw(kept) == first) << "the next frame looks the same";
  }
}

TEST_F(RendererTest, RedrawsAViewAfterSetNeedsDisplayAResizeOrAChangeOfWhatItShows) {
  auto root = std::make_shared<ui::View>(Rect(0, 0, 300, 200));
  auto label = std::make_shared<ui::Label>(Rect(10, 10, 200, 30));
  label->setText("Hello");
  auto toggle = std::make_shared<ui::Switch>(Rect(10, 60, 94, 27));
  root->addSubview(label);
  root->addSubview(toggle);
  ViewRenderer renderer;
  frame(renderer, *root);

  struct Case {
    const char* name;
    std::function<void()> change;
    int drawn;
  };
  const Case cases[] = {
      {"nothing", [] {}, 0},
      {"set needs display", [&] { label->setNeedsDisplay(); }, 1},
      {"new text", [&] { label->setText("Goodbye"); }, 1},
      {"resize", [&] { label->setFrame(Rect(10, 10, 250, 30)); }, 1},
      {"switch flipped from code", [&] { toggle->setOn(true); }, 1},
      {"move only", [&] { label->setFrame(Rect(20, 10, 250, 30)); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    renderer.resetStats();
    frame(renderer, *root);
    EXPECT_EQ(renderer.stats().surfacesDrawn, c.drawn);
  }
}

// A stretched picture grown with its superview (a sheet turned upright) fills its new size; the drawing made
// at the old size is not shown again.
TEST_F(RendererTest, AnImageViewGrownWithItsSuperviewFillsItsNewSize) {
  std::vector<std::uint8_t> red(8 * 8 * 4);
  for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  auto root = std::make_shared<ui::View>(Rect(0, 0, 100, 60));
  root->setBackgroundColor(Color::white());
  auto picture = std::make_shared<ui::ImageView>(Image::fromRGBA(8, 8, red.data()));
  picture->setFrame(root->bounds());
  picture->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  root->addSubview(picture);
  ViewRenderer renderer;
  Image before = renderer.renderToImage(*root);
  EXPECT_EQ(before.pixel(50, 50), (Image::RGBA{255, 0, 0, 255}));
  root->setFrame(Rect(0, 0, 100, 120));
  Image after = renderer.renderToImage(*root);
  EXPECT_EQ(after.pixel(50, 50), (Image::RGBA{255, 0, 0, 255}));
  EXPECT_EQ(after.pixel(50, 110), (Image::RGBA{255, 0, 0, 255})) << "the lower part the picture grew into";
}

// A label that grows with its superview (a screen turned on its side) lays its text out across its new
// width: centred text stays in the middle, instead of where the old width put it.
TEST_F(RendererTest, ALabelGrownWithItsSuperviewLaysItsTextOutAcrossItsNewWidth) {
  auto root = std::make_shared<ui::View>(Rect(0, 0, 320, 60));
  root->setBackgroundColor(Color::white());
  auto label = std::make_shared<ui::Label>(Rect(10, 10, 300, 40));
  label->setText("Tap here");
  label->setTextAlignment(graphics::TextAlignment::Center);
  label->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
  root->addSubview(label);
  ViewRenderer renderer;
  // The middle of the dark pixels across the picture.
  auto inkMiddle = [&] {
    Image image = renderer.renderToImage(*root);
    int left = image.pixelWidth(), right = -1;
    for (int y = 0; y < image.pixelHeight(); ++y) {
      for (int x = 0; x < image.pixelWidth(); ++x) {
        if (image.pixel(x, y).r > 128) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    return right < 0 ? -1.0 : (left + right + 1) / 2.0;
  };
  EXPECT_NEAR(inkMiddle(), 160, 3);
  for (double width : {1024.0, 768.0}) {
    SCOPED_TRACE(width);
    root->setFrame(Rect(0, 0, width, 60));
    EXPECT_NEAR(inkMiddle(), width / 2, 3);
  }
}

// A label's glyphs show whole from its first frame on: the descenders under a one-line frame too short for
// them, drawn straight into the frame (the window's first frames), kept as a picture, or drawn straight for
// showing less than half of itself (its pane cut it off on the right). Its ink on the frame is as high and
// as wide as its own drawing's laid over the frame without it, cut by nothing but the pane.
TEST_F(RendererTest, ALabelsFirstFrameShowsItsGlyphsWhole) {
  struct Case {
    const char* name;
    bool keeps;
    double paneWidth;  // the pane holding the label clips to its bounds
  };
  const Case cases[] = {
      {"drawn straight", false, 400},
      {"kept as a picture", true, 400},
      {"mostly out of its pane's sight", true, 150},
  };
  const Rect everywhere(0, 0, 400, 120);
  const Rect frame(20, 40, 360, 14);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = std::make_shared<ui::View>(everywhere);
    root->setBackgroundColor(Color::white());
    auto pane = std::make_shared<ui::View>(Rect(0, 0, c.paneWidth, 120));
    pane->setClipsToBounds(true);
    root->addSubview(pane);
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(graphics::Font::systemFont(20));
    label->setText("Jaqueline's gypsy quipping");
    pane->addSubview(label);
    auto firstFrame = [&] {
      ViewRenderer renderer;
      renderer.setKeepsSurfaces(c.keeps);
      return renderer.renderToImage(*root);
    };
    const Image with = firstFrame();
    label->setHidden(true);
    const Image without = firstFrame();
    label->setHidden(false);
    graphics::GraphicsContext whole(everywhere.size);
    whole.drawImage(without, everywhere);
    whole.clipToRect(Rect(0, 0, c.paneWidth, 120));
    whole.translateCTM(frame.minX(), frame.minY());
    for (const auto& command : label->lastDrawing()->commands()) whole.record(command);
    const Rect shown = veltrin::testing::InkMask::difference(with, without, everywhere).inkBounds();
    const Rect drawn = veltrin::testing::InkMask::difference(whole.makeImage(), without, everywhere).inkBounds();
    ASSERT_GT(drawn.maxY(), frame.maxY() + 2) << "no descender below the frame to show";
    EXPECT_NEAR(shown.minY(), drawn.minY(), 1);
    EXPECT_NEAR(shown.maxY(), drawn.maxY(), 1) << "descenders cut";
    EXPECT_NEAR(shown.width(), drawn.width(), 1);
  }
}

TEST_F(RendererTest, HostileContentDrawsWhatItCanAndNeverCrashes) {
  auto root = std::make_shared<ui::View>(Rect(0, 0, 600, 400));
  root->setBackgroundColor(Color::white());
  // An image over the pixel limit is refused when made, so its view shows nothing.
  auto huge = std::make_shared<ui::ImageView>(Rect(0, 0, 100, 100));
  huge->setImage(Image::create(30000, 30000));
  root->addSubview(huge);
  auto broken = std::make_shared<ui::Label>(Rect(0, 110, 600, 30));
  broken->setText(std::string("bad \xC3\x28 \xFF\xFE tail"));
  root->addSubview(broken);
  auto big = std::make_shared<ui::Label>(Rect(0, 150, 600, 100));
  big->setNumberOfLines(0);
  big->setText(std::string(1 << 20, 'x'));
  root->addSubview(big);
  auto text = std::make_shared<ui::TextView>(Rect(0, 260, 600, 140));
  std::string longText;
  for (int i = 0; i < 3000; ++i) longText += "line " + std::to_string(i) + " of a long text view\n";
  text->setText(longText);
  text->setContentOffset({0, 30000});
  root->addSubview(text);
  // A view far larger than any surface is drawn straight into the frame.
  auto vast = std::make_shared<ui::View>(Rect(0, 0, 40000, 40000));
  vast->setBackgroundColor(Color(0, 0, 1, 0.1));
  root->addSubview(vast);

  ViewRenderer renderer;
  Image image = renderer.renderToImage(*root);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelWidth(), 600);
  // Where the huge image would be, the white background shows (through the faint blue).
  auto pixel = image.pixel(50, 50);
  EXPECT_GT(pixel.r, 200);
  EXPECT_GT(pixel.b, 200);
}

class TurningController : public ui::ViewController {
 public:
  void loadView() override {
    auto view = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
    view->setBackgroundColor(Color::red());
    view->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    setView(view);
  }
  bool shouldAutorotateToInterfaceOrientation(int) override { return true; }
};

TEST_F(RendererTest, ScreenshotIsLandscapeUnlessPortraitIsAsked) {
  auto window = std::make_shared<ui::Window>();
  ui::ViewController::setRootViewController(*window, std::make_shared<TurningController>());
  window->makeKeyAndVisible();
  veltrin::testing::ScopedTemporaryFolder shots("veltrin-shot");
  const std::string& folder = shots.path();
  struct Case {
    bool portrait;
    int width, height;
  };
  for (const Case& c : {Case{false, 1024, 768}, Case{true, 768, 1024}}) {
    SCOPED_TRACE(c.portrait ? "portrait" : "landscape");
    std::string path = folder + "/shot.png";
    foundation::Error error;
    ASSERT_TRUE(display::Screenshot::write(path, c.portrait, 0.5, &error)) << error.localizedDescription();
    std::string bytes = veltrin::testing::LoopbackProcess::readFile(path);
    Image image = Image::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelWidth(), c.width);
    EXPECT_EQ(image.pixelHeight(), c.height);
    EXPECT_EQ(image.pixel(c.width / 2, c.height / 2), (Image::RGBA{255, 0, 0, 255}));
  }
  foundation::Error error;
  EXPECT_FALSE(display::Screenshot::write(folder + "/missing/folder/shot.png", false, 0.1, &error));
  EXPECT_FALSE(error.localizedDescription().empty());
}

// While a large body is sent, a thin bar under the status bar (or along the top when it is hidden)
// shows the share sent; it goes away with the last upload.
TEST_F(RendererTest, UploadBarShowsTheShareSentUnderTheStatusBar) {
  auto window = std::make_shared<ui::Window>();
  ui::ViewController::setRootViewController(*window, std::make_shared<TurningController>());
  window->makeKeyAndVisible();
  net::UploadProgress::reset();
  auto isBlue = [](Image::RGBA p) { return p.b > 200 && p.r < 40 && p.g > 90 && p.g < 140; };
  auto isTrack = [](Image::RGBA p) { return p.r > 170 && p.g > 170 && p.b > 170 && p.g == p.b; };
  struct Case {
    bool statusBarHidden;
    double fraction;
  };
  for (const Case& c : {Case{false, 0.5}, Case{false, 0.25}, Case{true, 0.75}, Case{false, 1.0}}) {
    SCOPED_TRACE(::testing::Message() << "hidden " << c.statusBarHidden << " fraction " << c.fraction);
    ui::Application::shared().setStatusBarHidden(c.statusBarHidden);
    Image before = display::Screenshot::capture("9:41");
    int entry = net::UploadProgress::begin(1000000);
    net::UploadProgress::update(entry, std::uint64_t(1000000 * c.fraction));
    Image image = display::Screenshot::capture("9:41");
    ASSERT_FALSE(image.isNull());
    int width = image.pixelWidth();
    int top = c.statusBarHidden ? 0 : int(display::BarPainter::kStatusBarHeight);
    int mid = top + 1, below = top + int(display::BarPainter::kUploadBarHeight) + 1;
    int edge = int(width * c.fraction);
    EXPECT_TRUE(isBlue(image.pixel(2, mid)));
    EXPECT_TRUE(isBlue(image.pixel(edge - 3, mid)));
    if (c.fraction < 1) {
      EXPECT_TRUE(isTrack(image.pixel(edge + 3, mid)));
      EXPECT_TRUE(isTrack(image.pixel(width - 2, mid)));
    }
    EXPECT_EQ(image.pixel(width / 2, below), before.pixel(width / 2, below));
    net::UploadProgress::end(entry);
    Image after = display::Screenshot::capture("9:41");
    for (int x : {2, width / 2, width - 2}) EXPECT_EQ(after.pixel(x, mid), before.pixel(x, mid)) << x;
  }
  ui::Application::shared().setStatusBarHidden(false);
}

// Labels made without a colour show the bar or pane behind them, as the screens' interfaces place them;
// one given a colour shows that colour.
TEST_F(RendererTest, ALabelShowsWhatLiesBehindItUnlessItIsGivenAColour) {
  struct Case {
    std::string name;
    std::function<std::shared_ptr<ui::View>()> behind;
    std::optional<Color> own;
  };
  const std::vector<Case> cases = {
      {"title on a toolbar", [] { return std::make_shared<ui::Toolbar>(Rect(0, 0, 400, 44)); }, {}},
      {"name on a dark pane",
       [] {
         auto pane = std::make_shared<ui::View>(Rect(0, 0, 400, 44));
         pane->setBackgroundColor(Color(0.1, 0.1, 0.1));
         return pane;
       },
       {}},
      {"a label given red", [] { return std::make_shared<ui::Toolbar>(Rect(0, 0, 400, 44)); }, Color(1, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto behind = c.behind();
    auto label = std::make_shared<ui::Label>(Rect(100, 4, 200, 36));
    label->setText("veltrin_demo");
    label->setTextAlignment(ui::TextAlignment::Center);
    if (c.own) label->setBackgroundColor(*c.own);
    behind->addSubview(label);
    ViewRenderer renderer;
    Image with = renderer.renderToImage(*behind);
    label->setHidden(true);
    Image without = renderer.renderToImage(*behind);
    ASSERT_FALSE(with.isNull());
    // The label's corners hold no text: there it shows its own colour or what is behind it.
    for (auto [x, y] : {std::pair{102, 6}, std::pair{297, 38}}) {
      if (c.own) {
        EXPECT_EQ(with.pixel(x, y), (Image::RGBA{255, 0, 0, 255}));
      } else {
        EXPECT_EQ(with.pixel(x, y), without.pixel(x, y));
      }
    }
  }
}

// A label keeps the alignment it was given whatever its text reads in: each hostile name (right-to-left
// scripts, an override left open, mixed and nested directions) is drawn inside the label's frame, on the
// side its alignment puts it, in a frame wider than the name and in one the name must be truncated to fit.
TEST_F(RendererTest, ALabelKeepsItsAlignmentAndFrameWhateverItsTextsDirection) {
  using veltrin::testing::InkMask;
  const struct {
    const char* name;
    TextAlignment alignment;
  } alignments[] = {{"left", TextAlignment::Left}, {"centred", TextAlignment::Center}, {"right", TextAlignment::Right}};
  for (const auto& name : veltrin::testing::HostileNames::all()) {
    for (const auto& a : alignments) {
      for (double width : {600.0, 120.0}) {
        SCOPED_TRACE(std::string(name.what) + ", " + a.name + ", " + std::to_string(int(width)) + " wide");
        auto page = std::make_shared<ui::View>(Rect(0, 0, 800, 60));
        page->setBackgroundColor(Color::white());
        auto label = std::make_shared<ui::Label>(Rect(100, 10, width, 30));
        label->setFont(graphics::Font("Helvetica-Bold", 22));
        label->setTextAlignment(a.alignment);
        page->addSubview(label);
        ViewRenderer renderer;
        label->setText(name.name);
        const Image with = renderer.renderToImage(*page);
        label->setText("");
        const Image without = renderer.renderToImage(*page);
        const Rect ink = InkMask::difference(with, without, Rect(0, 0, 800, 60)).inkBounds();
        ASSERT_GT(ink.width(), 10) << "nothing drawn";
        EXPECT_GE(ink.minX(), 100 - 1) << "ink left of the frame";
        EXPECT_LE(ink.maxX(), 100 + width + 1) << "ink right of the frame";
        switch (a.alignment) {
          case TextAlignment::Left: EXPECT_LE(ink.minX(), 100 + 4) << "not at the left"; break;
          case TextAlignment::Right: EXPECT_GE(ink.maxX(), 100 + width - 4) << "not at the right"; break;
          default: EXPECT_NEAR(ink.midX(), 100 + width / 2, 4) << "not centred"; break;
        }
      }
    }
  }
}

// A label, a text view and a text field set text of either direction as the bidirectional algorithm
// orders its paragraph (in the direction of its first strong letter): their ink lies where the
// algorithm's runs, drawn one by one side by side, put it. Typed text (a text view's, a field's) stands
// against the left edge for a paragraph that reads left to right and against the right edge for one that
// reads right to left; a label keeps to the left, where its alignment puts it, in either direction. An
// editing field's caret stands at the text's end: right of it, or left of right-to-left text.
TEST_F(RendererTest, LabelsTextViewsAndFieldsSetTextInTheDirectionOfItsFirstStrongLetter) {
  using veltrin::testing::BidiReference;
  using veltrin::testing::InkMask;
  const graphics::Font font = graphics::Font::systemFont(18);
  struct Control {
    std::string name;
    std::function<std::shared_ptr<ui::View>()> make;
    std::function<void(ui::View&, const std::string&)> show;
    double inset;  // between the control's edge and its text
    bool typed = true;  // sets a right-to-left paragraph against its right edge
  };
  const std::vector<Control> controls = {
      {"label", [&] {
         auto label = std::make_shared<ui::Label>(Rect(10, 10, 700, 40));
         label->setFont(font);
         return label;
       },
       [](ui::View& v, const std::string& text) { static_cast<ui::Label&>(v).setText(text); }, 0, false},
      {"text view", [&] {
         auto view = std::make_shared<ui::TextView>(Rect(10, 10, 700, 60));
         view->setFont(font);
         return view;
       },
       [](ui::View& v, const std::string& text) { static_cast<ui::TextView&>(v).setText(text); }, 8},
      {"text field", [&] {
         auto field = std::make_shared<ui::TextField>(Rect(10, 10, 700, 40));
         field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
         field->setFont(font);
         return field;
       },
       [](ui::View& v, const std::string& text) { static_cast<ui::TextField&>(v).setText(text); }, 8},
  };
  for (const auto& status : veltrin::testing::bidiCases()) {
    SCOPED_TRACE(status.name);
    // Plain text: no entities are marked, so the whole paragraph follows the algorithm alone.
    const foundation::Range whole{0, foundation::text::utf16Length(status.text)};
    const bool rightToLeft = BidiReference::paragraphRightToLeft(status.text, whole);
    const InkMask expected = InkMask::opaque(BidiReference::drawnInOrder(status.text, whole, font, {700, 40}), Rect(0, 0, 700, 40));
    ASSERT_GT(expected.inked(), 300);
    for (const auto& c : controls) {
      SCOPED_TRACE(c.name);
      auto page = std::make_shared<ui::View>(Rect(0, 0, 720, 80));
      page->setBackgroundColor(Color::white());
      auto control = c.make();
      page->addSubview(control);
      ViewRenderer renderer;
      c.show(*control, status.text);
      Image with = renderer.renderToImage(*page);
      c.show(*control, "");
      Image without = renderer.renderToImage(*page);
      const InkMask drawn = InkMask::difference(with, without, Rect(0, 0, 720, 80));
      EXPECT_LE(drawn.disagreements(expected), expected.inked() / 50);
      const Rect ink = drawn.inkBounds();
      if (rightToLeft && c.typed) {
        EXPECT_NEAR(ink.maxX(), 710 - c.inset, 6) << "off the right edge";
      } else {
        EXPECT_NEAR(ink.minX(), 10 + c.inset, 6) << "off the left edge";
      }
    }

    // The caret of a field being typed into.
    auto window = std::make_shared<ui::Window>();
    window->setBackgroundColor(Color::white());
    auto field = std::make_shared<ui::TextField>(Rect(10, 10, 700, 40));
    field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    field->setFont(font);
    window->addSubview(field);
    ASSERT_TRUE(ui::TestDriver::type(*field, status.text));
    ASSERT_TRUE(field->isFirstResponder());
    ViewRenderer renderer;
    const Image typed = renderer.renderToImage(*field);
    int caretX = -1;
    double inkLeft = 1e9, inkRight = -1;
    for (int y = 0; y < typed.pixelHeight(); ++y)
      for (int x = 0; x < typed.pixelWidth(); ++x) {
        auto p = typed.pixel(x, y);
        if (p.b > 200 && p.r < 100 && p.g > 80 && p.g < 140) caretX = x;
        else if (p.r < 90 && p.g < 90 && p.b < 90 && p.a > 200) inkLeft = std::min(inkLeft, double(x)), inkRight = std::max(inkRight, double(x));
      }
    ASSERT_GE(caretX, 0) << "no caret";
    if (rightToLeft) {
      EXPECT_LT(caretX, inkLeft) << "the caret stands right of right-to-left text";
    } else {
      EXPECT_GT(caretX, inkRight) << "the caret stands left of the text's end";
    }
  }
}

// Where their owner hands them a finder (as the composer and the search fields do with a status's tags,
// mentions and links), a text view, a field and a search bar set each stretch it picks out of their text
// as an isolated run: the ink lies where the algorithm's runs, with those stretches isolated, put it, and
// agrees better with that than with the plain paragraph where the two differ. The paragraph takes its
// direction passing over them, so a line that starts with an Arabic tag reads left to right; the caret of
// a field or search bar being typed into stands after the last typed letter: right of such text, left of
// right-to-left text.
TEST_F(RendererTest, TextViewsFieldsAndSearchBarsSetWhatTheirFinderPicksOutAsIsolatedRuns) {
  using veltrin::testing::BidiCase;
  using veltrin::testing::BidiReference;
  using veltrin::testing::InkMask;
  std::vector<BidiCase> cases = veltrin::testing::bidiCases();
  cases.push_back({"an Arabic sentence and a Latin tag typed after it", "سافرنا إلى القاهرة #travel", {"#travel"}, true});
  cases.push_back({"a Latin mention in Arabic", "شكرا @farah على الصورة", {"@farah"}, true});
  cases.push_back({"a line starting with an Arabic tag", "#مصر is trending today", {"#مصر"}, false});
  struct Control {
    std::string name;
    graphics::Font font;
    std::function<std::shared_ptr<ui::View>(const graphics::IsolateFinder&)> make;
    std::function<void(ui::View&, const std::string&)> show;
    std::function<bool(ui::View&, const std::string&)> type;  // none for a view without a caret
    double inset;  // between the control's edge and its text; negative where the edges are not checked
    int clear;     // how far from the background ink stands (the search bar's clear button is pale)
    int share;     // the ink may disagree on one pixel in this many (fewer edges of smaller text pass `clear`)
  };
  const std::vector<Control> controls = {
      {"text view", graphics::Font::systemFont(18),
       [](const graphics::IsolateFinder& finder) {
         auto view = std::make_shared<ui::TextView>(Rect(10, 10, 700, 60));
         view->setFont(graphics::Font::systemFont(18));
         view->setIsolateFinder(finder);
         return view;
       },
       [](ui::View& v, const std::string& text) { static_cast<ui::TextView&>(v).setText(text); }, nullptr, 8, 64, 50},
      {"text field", graphics::Font::systemFont(18),
       [](const graphics::IsolateFinder& finder) {
         auto field = std::make_shared<ui::TextField>(Rect(10, 10, 700, 40));
         field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
         field->setFont(graphics::Font::systemFont(18));
         field->setIsolateFinder(finder);
         return field;
       },
       [](ui::View& v, const std::string& text) { static_cast<ui::TextField&>(v).setText(text); },
       [](ui::View& v, const std::string& text) { return ui::TestDriver::type(static_cast<ui::TextField&>(v), text); },
       8, 64, 50},
      {"search bar", graphics::Font::systemFont(14),
       [](const graphics::IsolateFinder& finder) {
         auto bar = std::make_shared<ui::SearchBar>(Rect(10, 10, 700, 44));
         bar->setIsolateFinder(finder);
         return bar;
       },
       [](ui::View& v, const std::string& text) { static_cast<ui::SearchBar&>(v).setText(text); },
       [](ui::View& v, const std::string& text) { return ui::TestDriver::type(static_cast<ui::SearchBar&>(v), text); },
       -1, 110, 30},
  };
  for (const BidiCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The finder picks out the case's entities, in bytes.
    const graphics::IsolateFinder finder = [entities = c.entities](std::string_view text) {
      graphics::IsolatedStretches found;
      std::size_t from = 0;
      for (const std::string& entity : entities) {
        const std::size_t at = text.find(entity, from);
        if (at == std::string_view::npos) continue;
        found.push_back({at, at + entity.size()});
        from = at + entity.size();
      }
      return found;
    };
    const foundation::Range whole{0, foundation::text::utf16Length(c.text)};
    const auto isolated = BidiReference::rangesOf(c.text, c.entities);
    const bool rightToLeft = BidiReference::paragraphRightToLeft(c.text, whole, isolated);
    EXPECT_EQ(rightToLeft, c.rightToLeft);
    for (const Control& control : controls) {
      SCOPED_TRACE(control.name);
      const InkMask expected = InkMask::opaque(
          BidiReference::drawnInOrder(c.text, whole, control.font, {700, 40}, isolated), Rect(0, 0, 700, 40));
      const InkMask plain =
          InkMask::opaque(BidiReference::drawnInOrder(c.text, whole, control.font, {700, 40}), Rect(0, 0, 700, 40));
      ASSERT_GT(expected.inked(), 200);
      auto window = std::make_shared<ui::Window>();
      window->setBackgroundColor(Color::white());
      auto view = control.make(finder);
      window->addSubview(view);
      ViewRenderer renderer;
      control.show(*view, c.text);
      const Image with = renderer.renderToImage(*view);
      control.show(*view, "");
      const Image without = renderer.renderToImage(*view);
      const InkMask drawn =
          InkMask::difference(with, without, Rect(0, 0, with.pixelWidth(), with.pixelHeight()), control.clear);
      EXPECT_LE(drawn.disagreements(expected), expected.inked() / control.share);
      if (expected.disagreements(plain) > expected.inked() / 50) {
        EXPECT_LT(drawn.disagreements(expected), drawn.disagreements(plain)) << "read as plain text";
      }
      const Rect ink = drawn.inkBounds();
      if (control.inset >= 0) {
        if (rightToLeft) {
          EXPECT_NEAR(ink.maxX(), 700 - control.inset, 6) << "off the right edge";
        } else {
          EXPECT_NEAR(ink.minX(), control.inset, 6) << "off the left edge";
        }
      }
      if (!control.type) continue;
      ASSERT_TRUE(control.type(*view, c.text));
      ASSERT_TRUE(view->isFirstResponder());
      const Image typed = renderer.renderToImage(*view);
      int caretX = -1;
      for (int y = 0; y < typed.pixelHeight(); ++y)
        for (int x = 0; x < typed.pixelWidth(); ++x) {
          auto p = typed.pixel(x, y);
          if (p.b > 200 && p.r < 100 && p.g > 80 && p.g < 140) caretX = x;
        }
      ASSERT_GE(caretX, 0) << "no caret";
      if (rightToLeft) {
        EXPECT_LT(caretX, ink.minX()) << "the caret stands right of right-to-left text";
      } else {
        EXPECT_GT(caretX, ink.maxX()) << "the caret stands left of the text's end";
      }
    }
  }
}

// A text view being edited draws its caret where the next letter goes: after the last letter typed (on its
// left in right-to-left text), before the first once moved there, on the line it stands on; and what is
// selected shows its letters on the selection's pale blue, the caret gone meanwhile. A text view nobody
// edits shows neither, nor does the caret between blinks.
TEST_F(RendererTest, AnEditedTextViewDrawsItsCaretWhereTheNextLetterGoesAndItsSelectionBehindItsLetters) {
  enum class Caret { AfterTheText, BeforeTheText, None };
  struct Case {
    std::string name;
    std::string text;
    bool rightToLeft;
    std::optional<foundation::Range> selection;  // none: the caret stays where typing left it
    Caret caret;
    int line;  // of the caret or the selection, from 0
  };
  const Case cases[] = {
      {"typed left to right", "Caret goes here", false, std::nullopt, Caret::AfterTheText, 0},
      {"typed right to left", "مرحبا بكم في البيت", true, std::nullopt, Caret::AfterTheText, 0},
      {"moved to the start", "Caret goes here", false, foundation::Range{0, 0}, Caret::BeforeTheText, 0},
      {"moved to the start of right-to-left text", "مرحبا بكم في البيت", true, foundation::Range{0, 0},
       Caret::BeforeTheText, 0},
      {"on a second line", "first line\nsecond", false, std::nullopt, Caret::AfterTheText, 1},
      {"the first word selected", "Select this word", false, foundation::Range{0, 6}, Caret::None, 0},
      {"the first right-to-left word selected", "مرحبا بكم في البيت", true, foundation::Range{0, 5}, Caret::None, 0},
      {"a word of the second line selected", "first line\nsecond and third line", false, foundation::Range{11, 6},
       Caret::None, 1},
  };
  const graphics::Font font = graphics::Font::systemFont(18);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = std::make_shared<ui::Window>();
    window->setBackgroundColor(Color::white());
    auto view = std::make_shared<ui::TextView>(Rect(0, 0, 600, 120));
    view->setFont(font);
    window->addSubview(view);
    ViewRenderer renderer;
    view->setText(c.text);
    const EditedLook idle(renderer.renderToImage(*view));
    EXPECT_EQ(idle.caretPixels + idle.selectionPixels, 0) << "drawn while nobody edits the text";
    view->setText("");
    ASSERT_TRUE(ui::TestDriver::type(*view, c.text));
    if (c.selection) view->userSelectRange(*c.selection);
    // Read on the line it stands on, the letters of that line alone; nothing of it shows elsewhere.
    const double lineTop = 8 + c.line * font.lineHeight(), lineBottom = lineTop + font.lineHeight();
    const Image picture = renderer.renderToImage(*view);
    const EditedLook look(picture, Rect(0, std::floor(lineTop) - 1, 600, font.lineHeight() + 2));
    const EditedLook whole(picture);
    EXPECT_EQ(look.caretPixels, whole.caretPixels) << "a caret on another line";
    EXPECT_EQ(look.selectionPixels, whole.selectionPixels) << "a selection on another line";
    if (c.caret == Caret::None) {
      EXPECT_EQ(look.caretPixels, 0) << "a caret beside the selection";
      ASSERT_GT(look.selectionPixels, 100) << "no selection drawn";
      EXPECT_NEAR(look.selection.minY(), lineTop, 2);
      EXPECT_NEAR(look.selection.maxY(), lineBottom, 2);
      // It covers the selected word only, from the side the text starts on, and its letters show on it.
      const double edge = c.rightToLeft ? look.selection.maxX() : look.selection.minX();
      EXPECT_NEAR(edge, c.rightToLeft ? look.letters.maxX() : look.letters.minX(), 3) << "not from the text's start";
      EXPECT_GT(look.selection.width(), 20);
      EXPECT_LT(look.selection.width(), look.letters.width() * 0.6) << "more than the word";
      view->userSelectRange({c.selection->location, 0});
      const EditedLook unselected(renderer.renderToImage(*view));  // a caret now
      EXPECT_EQ(unselected.selectionPixels, 0) << "the selection stays after it ended";
      continue;
    }
    EXPECT_EQ(look.selectionPixels, 0);
    ASSERT_GT(look.caretPixels, 10) << "no caret";
    EXPECT_LE(look.caret.width(), 3);
    EXPECT_NEAR(look.caret.minY(), lineTop, 2);
    EXPECT_NEAR(look.caret.maxY(), lineBottom, 2);
    const bool onTheRight = (c.caret == Caret::AfterTheText) != c.rightToLeft;
    if (onTheRight) {
      EXPECT_GE(look.caret.minX(), look.letters.maxX() - 2) << "the caret stands inside the text";
      EXPECT_LT(look.caret.minX(), look.letters.maxX() + 6) << "the caret stands off the text";
    } else {
      EXPECT_LE(look.caret.maxX(), look.letters.minX() + 2) << "the caret stands inside the text";
      EXPECT_GT(look.caret.maxX(), look.letters.minX() - 6) << "the caret stands off the text";
    }
    // Between blinks the caret is off; the text stays.
    display::CaretBlink::update(1, 0, {});
    display::CaretBlink::update(1, 0.9, {});
    const EditedLook blinked(renderer.renderToImage(*view), Rect(0, std::floor(lineTop) - 1, 600, font.lineHeight() + 2));
    display::CaretBlink::reset();
    EXPECT_EQ(blinked.caretPixels, 0) << "drawn between blinks";
    EXPECT_EQ(blinked.letters.width(), look.letters.width());
  }
}

// Sixty accents typed on one letter into each kind of text input, or shown by a label, pile up on their
// letter: the letters take the room the letter with one accent takes, not a row of boxes beside it, and
// the pile stays inside the control.
TEST_F(RendererTest, AccentsTypedOnOneLetterSitOnItInEveryKindOfTextInput) {
  std::string pile = "x";
  for (int i = 0; i < 60; ++i) pile += "\u0301";
  struct Input {
    std::string name;
    std::function<std::shared_ptr<ui::View>()> make;
    std::function<bool(ui::View&, const std::string&)> enter;
  };
  const Input inputs[] = {
      {"text field",
       [] {
         auto field = std::make_shared<ui::TextField>(Rect(10, 300, 500, 40));
         field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
         field->setFont(graphics::Font::systemFont(18));
         return field;
       },
       [](ui::View& v, const std::string& text) { return ui::TestDriver::type(static_cast<ui::TextField&>(v), text); }},
      {"search bar", [] { return std::make_shared<ui::SearchBar>(Rect(10, 300, 500, 44)); },
       [](ui::View& v, const std::string& text) { return ui::TestDriver::type(static_cast<ui::SearchBar&>(v), text); }},
      {"text view",
       [] {
         auto view = std::make_shared<ui::TextView>(Rect(10, 300, 500, 120));
         view->setFont(graphics::Font::systemFont(18));
         return view;
       },
       [](ui::View& v, const std::string& text) { return ui::TestDriver::type(static_cast<ui::TextView&>(v), text); }},
      {"label",
       [] {
         auto label = std::make_shared<ui::Label>(Rect(10, 300, 500, 40));
         label->setFont(graphics::Font::systemFont(18));
         return label;
       },
       [](ui::View& v, const std::string& text) {
         static_cast<ui::Label&>(v).setText(text);
         return true;
       }},
  };
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    // The letters as drawn over the whole window, so what lands outside the control shows too.
    auto lettersOf = [&](const std::string& text) {
      auto window = std::make_shared<ui::Window>();
      window->setBackgroundColor(Color::white());
      auto view = input.make();
      window->addSubview(view);
      EXPECT_TRUE(input.enter(*view, text + " done"));
      ViewRenderer renderer;
      return EditedLook(renderer.renderToImage(*window), Rect(0, 0, 768, 700)).letters;
    };
    const Rect piled = lettersOf(pile), single = lettersOf("x\u0301");
    const Rect control = input.make()->frame();
    ASSERT_GT(single.width(), 20);
    EXPECT_NEAR(piled.minX(), single.minX(), 2);
    EXPECT_NEAR(piled.maxX(), single.maxX(), 2) << "the accents are drawn beside their letter";
    EXPECT_LE(piled.minY(), single.minY()) << "the accents are not above their letter";
    EXPECT_GE(piled.minY(), control.minY() - 1) << "the pile runs out of the control";
  }
}

// Ctrl+A in a field or search bar being edited shows the whole text on the selection's pale blue with no
// caret; typing then replaces it, and the caret shows again after what was typed.
TEST_F(RendererTest, AWholeFieldSelectedShowsBehindItsLettersWithoutACaret) {
  struct Input {
    std::string name;
    std::function<std::shared_ptr<ui::View>()> make;
    std::function<bool(ui::View&, const std::string&)> type;
    std::function<bool(ui::View&)> selectAll;
    std::function<std::optional<Rect>(ui::View&)> field;  // where its text is edited, if not all of it
  };
  const Input inputs[] = {
      {"text field",
       [] {
         auto field = std::make_shared<ui::TextField>(Rect(10, 10, 500, 40));
         field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
         field->setFont(graphics::Font::systemFont(18));
         return field;
       },
       [](ui::View& v, const std::string& text) { return ui::TestDriver::type(static_cast<ui::TextField&>(v), text); },
       [](ui::View& v) { return static_cast<ui::TextField&>(v).selectAll(); },
       [](ui::View&) { return std::optional<Rect>(); }},
      {"search bar", [] { return std::make_shared<ui::SearchBar>(Rect(10, 10, 500, 44)); },
       [](ui::View& v, const std::string& text) { return ui::TestDriver::type(static_cast<ui::SearchBar&>(v), text); },
       [](ui::View& v) { return static_cast<ui::SearchBar&>(v).selectAll(); },
       [](ui::View& v) { return std::optional<Rect>(display::ChromeLayout::searchBar(static_cast<ui::SearchBar&>(v)).field.insetBy(2, 2)); }},
  };
  for (const Input& input : inputs) {
    for (const std::string text : {"select me", "اختر هذا"}) {
      SCOPED_TRACE(input.name + ": " + text);
      auto window = std::make_shared<ui::Window>();
      window->setBackgroundColor(Color::white());
      auto view = input.make();
      window->addSubview(view);
      ViewRenderer renderer;
      ASSERT_TRUE(input.type(*view, text));
      const std::optional<Rect> area = input.field(*view);
      const EditedLook typed(renderer.renderToImage(*view), area);
      ASSERT_GT(typed.caretPixels, 10);
      EXPECT_EQ(typed.selectionPixels, 0);
      ASSERT_TRUE(input.selectAll(*view));
      const EditedLook selected(renderer.renderToImage(*view), area);
      EXPECT_EQ(selected.caretPixels, 0);
      ASSERT_GT(selected.selectionPixels, 100);
      EXPECT_NEAR(selected.selection.minX(), typed.letters.minX(), 3);
      EXPECT_NEAR(selected.selection.maxX(), typed.letters.maxX(), 3);
      EXPECT_LE(selected.selection.minY(), typed.letters.minY());
      EXPECT_GE(selected.selection.maxY(), typed.letters.maxY());
      EXPECT_EQ(selected.letters.width(), typed.letters.width()) << "the letters hidden by the selection";
      ASSERT_TRUE(input.type(*view, "x"));
      const EditedLook replaced(renderer.renderToImage(*view), area);
      EXPECT_EQ(replaced.selectionPixels, 0);
      EXPECT_GT(replaced.caretPixels, 10);
    }
  }
}

// A field, a secure field and a search bar being edited draw the caret where a click or a key put it, on
// the letter boundary (the dots' for secure text, from the right in right-to-left text), and a part of the
// text selected behind those letters alone.
TEST_F(RendererTest, AnEditedFieldDrawsItsCaretAndSelectionWhereTheyWereMoved) {
  struct Input {
    std::string name;
    std::shared_ptr<ui::View> view;
    std::function<void(std::size_t, std::size_t)> select;  // anchor, caret
    Rect area;  // where its text is edited
  };
  auto field = [](bool secure) {
    auto f = std::make_shared<ui::TextField>(Rect(10, 10, 500, 40));
    f->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    f->setFont(graphics::Font::systemFont(18));
    f->setSecureTextEntry(secure);
    return f;
  };
  auto plain = field(false), secure = field(true);
  auto bar = std::make_shared<ui::SearchBar>(Rect(10, 10, 500, 44));
  const Input inputs[] = {
      {"text field", plain, [&](std::size_t a, std::size_t c) { plain->userSelect(a, c); }, Rect(2, 2, 496, 36)},
      {"secure field", secure, [&](std::size_t a, std::size_t c) { secure->userSelect(a, c); }, Rect(2, 2, 496, 36)},
      {"search bar", bar, [&](std::size_t a, std::size_t c) { bar->userSelect(a, c); },
       display::ChromeLayout::searchBar(*bar).field.insetBy(2, 2)},
  };
  struct Case {
    std::string text;
    bool rightToLeft;
    std::size_t anchor, caret;
  };
  const Case cases[] = {
      {"Hello world", false, 0, 0},
      {"Hello world", false, 5, 5},
      {"Hello world", false, 6, 11},
      {"שלום עולם", true, 0, 0},
      {"שלום עולם", true, 4, 4},
      {"שלום עולם", true, 0, 4},
  };
  for (const Input& input : inputs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(input.name + ": " + c.text + " " + std::to_string(c.anchor) + "-" + std::to_string(c.caret));
      auto window = std::make_shared<ui::Window>();
      window->setBackgroundColor(Color::white());
      window->addSubview(input.view);
      ASSERT_TRUE(input.view->becomeFirstResponder());
      ViewRenderer renderer;
      auto* asField = dynamic_cast<ui::TextField*>(input.view.get());
      auto* asBar = dynamic_cast<ui::SearchBar*>(input.view.get());
      ASSERT_TRUE(asField ? ui::TestDriver::type(*asField, c.text) : ui::TestDriver::type(*asBar, c.text));
      const EditedLook typed(renderer.renderToImage(*input.view), input.area);
      input.select(c.anchor, c.caret);
      const EditedLook look(renderer.renderToImage(*input.view), input.area);
      // Secure text reads left to right as dots. A boundary stands the width of the letters before it from
      // the line's first ink, within the first letter's side bearing and a pixel's rounding: well under the
      // narrowest letter, so a caret or a selection's edge one letter off fails.
      const bool rightToLeft = c.rightToLeft && input.view != secure;
      std::string shown = c.text;
      if (input.view == secure) {
        shown.clear();
        for (std::size_t i = 0; i < foundation::text::utf16Length(c.text); ++i) shown += "\u2022";
      }
      const graphics::Font font = graphics::Font::systemFont(asBar ? display::FieldText::kSearchFontSize : 18);
      auto boundary = [&](std::size_t units) {
        const double before = display::DrawingKit::textWidth(foundation::text::substringTo(shown, units), font);
        return rightToLeft ? typed.letters.maxX() - before : typed.letters.minX() + before;
      };
      const double slack = 3;
      if (c.anchor == c.caret) {
        EXPECT_EQ(look.selectionPixels, 0);
        ASSERT_GT(look.caretPixels, 10) << "no caret";
        EXPECT_LE(look.caret.width(), 3);
        // At the text's start it stands clear before the first letter.
        EXPECT_NEAR(look.caret.midX(), boundary(c.caret), c.caret == 0 ? 5 : slack);
        EXPECT_LE(look.caret.minY(), typed.letters.minY());
        EXPECT_GE(look.caret.maxY(), typed.letters.maxY());
      } else {
        EXPECT_EQ(look.caretPixels, 0) << "a caret beside the selection";
        ASSERT_GT(look.selectionPixels, 50) << "no selection drawn";
        const double from = boundary(std::min(c.anchor, c.caret)), to = boundary(std::max(c.anchor, c.caret));
        EXPECT_NEAR(look.selection.minX(), std::min(from, to), slack);
        EXPECT_NEAR(look.selection.maxX(), std::max(from, to), slack);
        EXPECT_LT(look.selection.width(), typed.letters.width() * 0.8) << "more than the part selected";
      }
      EXPECT_EQ(look.letters.width(), typed.letters.width()) << "the letters moved";
      input.view->resignFirstResponder();
      input.view->removeFromSuperview();
      if (asField) asField->setText("");
      else asBar->setText("");
    }
  }
}

// A text longer than its field slides while edited so that the caret stays in sight: at the end its last
// letters show against the field's right edge, at the start its first against the left. It slides no
// further than that: the caret moves over letters in sight without moving them, and a click lands on the
// letter drawn under it, also in a field not yet edited (drawn from its start).
TEST_F(RendererTest, AFieldsTextSlidesToKeepTheCaretInSight) {
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(Color::white());
  auto field = std::make_shared<ui::TextField>(Rect(10, 10, 200, 40));
  field->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
  field->setFont(graphics::Font::systemFont(18));
  window->addSubview(field);
  ViewRenderer renderer;
  const Rect inside(2, 2, 196, 36);
  auto look = [&] { return EditedLook(renderer.renderToImage(*field), inside); };
  // A click at `x` of the field: the caret must then be drawn there and the letters not move.
  auto clickAt = [&](double x, const EditedLook& before) {
    display::TextTouch touch;
    ASSERT_TRUE(touch.press(field.get(), field->convertPointToWindow({x, 20})));
    touch.end();
    const EditedLook after = look();
    ASSERT_GT(after.caretPixels, 10) << "the caret out of sight";
    EXPECT_NEAR(after.caret.midX(), x, 7) << "the caret is not where the click was";
    EXPECT_NEAR(after.letters.minX(), before.letters.minX(), 1) << "the letters moved";
    EXPECT_NEAR(after.letters.maxX(), before.letters.maxX(), 1) << "the letters moved";
  };
  ASSERT_TRUE(ui::TestDriver::type(*field, "a line of text far longer than its field"));
  const Rect box = field->editingRect();
  const EditedLook atEnd = look();
  ASSERT_GT(atEnd.caretPixels, 10) << "the caret out of sight";
  EXPECT_NEAR(atEnd.caret.minX(), box.maxX(), 4);
  EXPECT_NEAR(atEnd.letters.maxX(), box.maxX(), 4) << "the last letters not at the right edge";
  EXPECT_GE(atEnd.letters.minX(), box.minX() - 1) << "letters drawn outside the field's text";
  for (int i = 0; i < 3; ++i) field->userMoveCaret(ui::CaretMove::Left, false);
  const EditedLook leftThree = look();
  ASSERT_GT(leftThree.caretPixels, 10);
  EXPECT_LT(leftThree.caret.maxX(), atEnd.caret.minX() - 15) << "the caret did not go back over \"eld\"";
  EXPECT_NEAR(leftThree.letters.maxX(), atEnd.letters.maxX(), 1) << "the letters slid with the caret in sight";
  {
    SCOPED_TRACE("a click in the slid line");
    clickAt(box.minX() + 60, leftThree);
  }
  field->userMoveCaret(ui::CaretMove::LineStart, false);
  const EditedLook atStart = look();
  ASSERT_GT(atStart.caretPixels, 10);
  EXPECT_NEAR(atStart.caret.maxX(), box.minX(), 4);
  EXPECT_NEAR(atStart.letters.minX(), box.minX(), 4) << "the first letters not at the left edge";
  field->resignFirstResponder();
  {
    SCOPED_TRACE("a click in a field not being edited");
    clickAt(box.minX() + 45, look());
  }
}

// How far an edited line slid is that view's own, kept by the display: drawn in a window beside an input of
// the same kind that nobody edits (drawn after it), the edited line's letters stay put while its caret steps
// back over letters in sight, and a click lands on the letter drawn under it.
TEST_F(RendererTest, AnEditedLinesSlideIsItsOwnWhateverElseTheWindowDraws) {
  const std::string longText = "a line of text far longer than its field";
  struct Input {
    std::string name;
    std::shared_ptr<ui::View> edited, idle;
    std::function<bool()> type;
    std::function<void()> stepLeft;
  };
  auto field = [](double y) {
    auto f = std::make_shared<ui::TextField>(Rect(10, y, 200, 40));
    f->setBorderStyle(ui::TextField::BorderStyle::RoundedRect);
    f->setFont(graphics::Font::systemFont(18));
    return f;
  };
  auto editedField = field(10), idleField = field(70);
  auto editedBar = std::make_shared<ui::SearchBar>(Rect(10, 10, 240, 44));
  auto idleBar = std::make_shared<ui::SearchBar>(Rect(10, 70, 240, 44));
  idleField->setText(longText);
  idleBar->setText(longText);
  const Input inputs[] = {
      {"text field", editedField, idleField, [&] { return ui::TestDriver::type(*editedField, longText); },
       [&] { editedField->userMoveCaret(ui::CaretMove::Left, false); }},
      {"search bar", editedBar, idleBar, [&] { return ui::TestDriver::type(*editedBar, longText); },
       [&] { editedBar->userMoveCaret(ui::CaretMove::Left, false); }},
  };
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    auto window = std::make_shared<ui::Window>();
    window->setBackgroundColor(Color::white());
    window->addSubview(input.edited);
    window->addSubview(input.idle);
    ASSERT_TRUE(input.type());
    // The edited line's box in the window, with room for the caret beside its ends.
    auto* asField = dynamic_cast<ui::TextField*>(input.edited.get());
    const Rect box = asField ? display::FieldText(*asField).box()
                             : display::FieldText(*dynamic_cast<ui::SearchBar*>(input.edited.get())).box();
    const graphics::Point origin = input.edited->convertPointToWindow({0, 0});
    const Rect area(origin.x + box.minX() - 4, origin.y + box.minY(), box.width() + 8, box.height());
    ViewRenderer renderer;
    auto look = [&] { return EditedLook(renderer.renderToImage(*window), area); };
    const EditedLook atEnd = look();
    ASSERT_GT(atEnd.caretPixels, 10) << "the caret out of sight";
    EXPECT_NEAR(atEnd.letters.maxX(), area.maxX() - 4, 4) << "the last letters not at the box's right edge";
    for (int i = 0; i < 3; ++i) input.stepLeft();
    const EditedLook leftThree = look();
    ASSERT_GT(leftThree.caretPixels, 10);
    EXPECT_LT(leftThree.caret.maxX(), atEnd.caret.minX() - 15) << "the caret did not go back over \"eld\"";
    EXPECT_NEAR(leftThree.letters.minX(), atEnd.letters.minX(), 1) << "the letters slid with the caret in sight";
    EXPECT_NEAR(leftThree.letters.maxX(), atEnd.letters.maxX(), 1) << "the letters slid with the caret in sight";

    const double x = area.minX() + 60;
    display::TextTouch touch;
    ASSERT_TRUE(touch.press(input.edited.get(), {x, area.midY()}));
    touch.end();
    const EditedLook clicked = look();
    ASSERT_GT(clicked.caretPixels, 10) << "the caret out of sight";
    EXPECT_NEAR(clicked.caret.midX(), x, 7) << "the caret is not where the click was";
    EXPECT_NEAR(clicked.letters.minX(), leftThree.letters.minX(), 1) << "the letters moved";
    input.edited->resignFirstResponder();
    input.edited->removeFromSuperview();
    input.idle->removeFromSuperview();
  }
}

// A text view too long to be drawn as recorded draws the caret and the selection of a person editing it on
// the stretch it shows, where that stretch's letters stand, scrolled or not. One line stands out by its
// length among short ones: its letters are the only ink far to the right.
TEST_F(RendererTest, ALongEditedTextViewDrawsItsCaretAndSelectionOnTheLinesShown) {
  std::string text;
  const std::string shortLine = "short\n", longLine = "a much longer line that stands out of all the others\n";
  const int before = 3200;
  for (int i = 0; i < before; ++i) text += shortLine;
  const std::size_t longStart = text.size();
  text += longLine;
  for (int i = 0; i < 40; ++i) text += shortLine;
  ASSERT_GT(text.size(), display::TextPainter::kLongText);
  const graphics::Font font = graphics::Font::systemFont(18);
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(Color::white());
  auto view = std::make_shared<ui::TextView>(Rect(0, 0, 600, 300));
  view->setFont(font);
  view->setText(text);
  window->addSubview(view);
  ASSERT_TRUE(view->becomeFirstResponder());
  ViewRenderer renderer;
  // The long line's band of rows, read where only its letters reach.
  auto longLineBand = [&](const Image& picture) {
    const EditedLook far(picture, Rect(120, 0, 480, 300));
    return far.letters;
  };
  const std::size_t longEnd = longStart + longLine.size() - 1;  // before its line break
  for (double lines : {0.0, 1.0, 3.0}) {
    SCOPED_TRACE(lines);
    view->setContentOffset({0, view->caretRectForIndex(longStart).minY() - 150 + lines * font.lineHeight()});
    view->userSelect(longStart, longEnd);
    const Image selected = renderer.renderToImage(*view);
    const Rect band = longLineBand(selected);
    ASSERT_FALSE(band.isEmpty()) << "the long line is not in sight";
    const EditedLook look(selected);
    EXPECT_EQ(look.caretPixels, 0);
    ASSERT_GT(look.selectionPixels, 200) << "no selection drawn";
    EXPECT_LE(look.selection.minY(), band.minY());
    EXPECT_GE(look.selection.maxY(), band.maxY());
    EXPECT_LT(look.selection.height(), font.lineHeight() + 3) << "more lines than the one selected";
    EXPECT_NEAR(look.selection.maxX(), band.maxX(), 4);
    // A click past the long line's end, where it shows, puts the caret there (the view stands at the
    // window's origin: the picture's pixels are the window's points).
    display::TextTouch click;
    ASSERT_TRUE(click.press(view.get(), graphics::Point{band.maxX() + 30, band.midY()}));
    click.end();
    EXPECT_EQ(view->selectedRange().location, longEnd) << "not placed where the click saw the line";
    EXPECT_EQ(view->selectedRange().length, 0u);
    const EditedLook caret(renderer.renderToImage(*view));
    ASSERT_GT(caret.caretPixels, 10) << "no caret";
    EXPECT_EQ(caret.selectionPixels, 0);
    EXPECT_NEAR(caret.caret.midX(), band.maxX(), 4) << "not after the line's last letter";
    EXPECT_LE(caret.caret.minY(), band.minY());
    EXPECT_GE(caret.caret.maxY(), band.maxY());
  }
  // Where nobody edits it, neither shows.
  view->resignFirstResponder();
  const EditedLook idle(renderer.renderToImage(*view));
  EXPECT_EQ(idle.caretPixels + idle.selectionPixels, 0);
}

// Toolbar items on a dark bar draw their images as white glyphs, dimmed only while disabled, whatever ink
// the image itself is drawn in.
TEST_F(RendererTest, BarItemsDrawBrightWhileEnabledAndDimWhileDisabled) {
  auto glyph = [](std::uint8_t ink) {
    std::vector<std::uint8_t> rgba(28 * 28 * 4, 0);
    for (int y = 4; y < 24; ++y)
      for (int x = 4; x < 24; ++x) {
        std::uint8_t* p = &rgba[std::size_t(y * 28 + x) * 4];
        p[0] = p[1] = p[2] = ink;
        p[3] = 255;
      }
    return Image::fromRGBA(28, 28, rgba.data());
  };
  // An icon button as the item's own view: the item's flag reaches it.
  auto customButton = [](const Image& icon) {
    auto button = std::make_shared<ui::Button>(Rect(0, 0, 44, 44));
    button->setImage(icon, ui::Control::Normal);
    return ui::BarButtonItem::withCustomView(button);
  };
  struct Case {
    std::string name;
    std::shared_ptr<ui::BarButtonItem> item;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"grey glyph, working", ui::BarButtonItem::withImage(glyph(0x8b)), true},
      {"white glyph, disabled", ui::BarButtonItem::withImage(glyph(0xff)), false},
      {"trash, disabled", ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Trash), false},
      {"trash, working", ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Trash), true},
      {"custom button, working", customButton(glyph(0xff)), true},
      {"custom button, disabled", customButton(glyph(0xff)), false},
  };
  auto bar = std::make_shared<ui::Toolbar>(Rect(0, 0, 540, 44));
  bar->setBarStyle(1);
  std::vector<std::shared_ptr<ui::BarButtonItem>> items;
  for (const auto& c : cases) {
    c.item->setEnabled(c.enabled);
    items.push_back(c.item);
    items.push_back(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::FlexibleSpace));
  }
  bar->setItems(items);
  ViewRenderer renderer;
  Image image = renderer.renderToImage(*bar);
  ASSERT_FALSE(image.isNull());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rect frame = c.item->itemView()->frame();
    int brightest = 0;
    for (int y = int(frame.minY()); y < int(frame.maxY()); ++y)
      for (int x = int(frame.minX()); x < int(frame.maxX()); ++x) {
        Image::RGBA p = image.pixel(x, y);
        brightest = std::max(brightest, std::min({int(p.r), int(p.g), int(p.b)}));
      }
    if (c.enabled) {
      EXPECT_GE(brightest, 245);
    } else {
      EXPECT_LE(brightest, 215);
    }
    if (auto* button = dynamic_cast<ui::Control*>(c.item->customView().get())) {
      EXPECT_EQ(button->isEnabled(), c.enabled) << "a disabled item's button takes no tap";
    }
  }
}

TEST(DisplayOptionsTest, TakesItsOwnArgumentsAndLeavesTheRest) {
  struct Case {
    std::vector<std::string> arguments;
    std::string path;
    bool portrait;
    bool error;
    std::vector<std::string> rest;
  };
  const Case cases[] = {
      {{"veltrin"}, "", false, false, {"veltrin"}},
      {{"veltrin", "--screenshot", "a.png"}, "a.png", false, false, {"veltrin"}},
      {{"veltrin", "--portrait", "--screenshot=b.png", "-x"}, "b.png", true, false, {"veltrin", "-x"}},
      {{"veltrin", "--screenshot"}, "", false, true, {"veltrin"}},
      {{"veltrin", "--screenshot", "--portrait"}, "", true, true, {"veltrin"}},
  };
  for (const auto& c : cases) {
    auto arguments = c.arguments;
    auto options = display::DisplayOptions::parse(arguments);
    EXPECT_EQ(options.screenshotPath, c.path);
    EXPECT_EQ(options.portrait, c.portrait);
    EXPECT_EQ(!options.error.empty(), c.error);
    EXPECT_EQ(arguments, c.rest);
    EXPECT_FALSE(options.fallbackScreenshotPath.empty());
  }
}

}  // namespace

namespace {

std::string runProgram(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ::pclose(pipe);
  }
  return output;
}

TEST(DisplayHostTest, WithoutADisplayTheProgramWritesAScreenshotAndSaysWhere) {
  veltrin::testing::ScopedTemporaryFolder home("veltrin-headless");
  const std::string& folder = home.path();
  std::string output = runProgram("env -u DISPLAY -u WAYLAND_DISPLAY VELTRIN_BUILD_DIR=" + folder + " timeout 60 " +
                                  uiGalleryProgram() + " 2>/dev/null");
  EXPECT_EQ(output, "No display: wrote screenshot to " + folder + "/veltrin-screenshot.png\n");
  std::string bytes = veltrin::testing::LoopbackProcess::readFile(folder + "/veltrin-screenshot.png");
  Image image = Image::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelWidth(), 1024);

  std::string asked = folder + "/asked.png";
  output = runProgram("timeout 60 " + uiGalleryProgram() + " --portrait --theme dark --screenshot " + asked + " 2>/dev/null");
  EXPECT_EQ(output, "Wrote screenshot to " + asked + "\n");
  bytes = veltrin::testing::LoopbackProcess::readFile(asked);
  image = Image::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelWidth(), 768);
}

}  // namespace

// Whatever a bar's style or tint, its items' glyphs and words read against it, light on a dark bar and
// dark on a light one; on a light bar a grey title (white 0.4) reads too.
TEST_F(RendererTest, BarItemsAndGreyTitlesReadOnEveryBarStyleAndTint) {
  using display::DrawingKit;
  std::vector<std::uint8_t> square(28 * 28 * 4, 0);
  for (int y = 4; y < 24; ++y)
    for (int x = 4; x < 24; ++x) std::fill_n(&square[std::size_t(y * 28 + x) * 4], 4, std::uint8_t(255));
  Image glyph = Image::fromRGBA(28, 28, square.data());
  struct Case {
    std::string name;
    int barStyle;
    std::optional<Color> tint;
    bool light;
  };
  const std::vector<Case> cases = {
      {"default", 0, {}, true},
      {"black", 1, {}, false},
      {"black translucent", 2, {}, false},
      {"light tint", 0, Color(0.85, 0.88, 0.9), true},
      {"dark tint", 0, Color(0.15, 0.2, 0.3), false},
      {"mid blue tint", 0, Color(0.25, 0.4, 0.65), false},
  };
  using Item = ui::BarButtonItem;
  auto edit = Item::withSystemItem(Item::SystemItem::Edit);
  edit->setStyle(Item::Style::Bordered);
  auto done = Item::withSystemItem(Item::SystemItem::Done);
  done->setStyle(Item::Style::Done);
  const std::vector<std::pair<std::string, std::shared_ptr<Item>>> items = {
      {"image", Item::withImage(glyph)},
      {"system glyph", Item::withSystemItem(Item::SystemItem::Trash)},
      {"bordered word", edit},
      {"done word", done},
  };
  auto luminance = [](Image::RGBA p) { return DrawingKit::relativeLuminance(Color(p.r / 255.0, p.g / 255.0, p.b / 255.0)); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = std::make_shared<ui::View>(Rect(0, 0, 540, 44));
    window->setBackgroundColor(Color::white());
    auto bar = std::make_shared<ui::Toolbar>(Rect(0, 0, 540, 44));
    bar->setBarStyle(c.barStyle);
    if (c.tint) bar->setTintColor(*c.tint);
    std::vector<std::shared_ptr<Item>> shown;
    for (const auto& [name, item] : items) {
      shown.push_back(item);
      shown.push_back(Item::withSystemItem(Item::SystemItem::FlexibleSpace));
    }
    bar->setItems(shown);
    window->addSubview(bar);
    ViewRenderer renderer;
    Image image = renderer.renderToImage(*window);
    ASSERT_FALSE(image.isNull());
    Rect first = items[0].second->itemView()->frame();
    Image::RGBA barPixel = image.pixel(int(first.maxX()) + 6, 22);
    Color barColour(barPixel.r / 255.0, barPixel.g / 255.0, barPixel.b / 255.0);
    if (c.light) {
      EXPECT_GE(DrawingKit::contrastRatio(Color::fromWhite(0.4), barColour), 3.0) << "grey title";
    }
    for (const auto& [name, item] : items) {
      SCOPED_TRACE(name);
      Rect frame = item->itemView()->frame();
      // What the face lies on: the bar, or the bordered item's own fill, beside the face.
      Image::RGBA behind = image.pixel(int(frame.minX()) + 3, int(frame.midY()));
      double best = 1;
      Image::RGBA ink = behind;
      for (int y = int(frame.minY()); y < int(frame.maxY()); ++y)
        for (int x = int(frame.minX()); x < int(frame.maxX()); ++x) {
          Image::RGBA p = image.pixel(x, y);
          double lp = luminance(p), lb = luminance(behind);
          double ratio = (std::max(lp, lb) + 0.05) / (std::min(lp, lb) + 0.05);
          if (ratio > best) best = ratio, ink = p;
        }
      EXPECT_GE(best, 3.0);
      bool plainOnDarkBar = !c.light && item->style() == Item::Style::Plain;
      if (plainOnDarkBar) {
        EXPECT_GT(luminance(ink), 0.9) << "white glyphs stay on a dark bar";
      }
    }
  }
}
