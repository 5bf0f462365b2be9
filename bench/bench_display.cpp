// A home-like screen (navigation bar, side pane, tab bar, 20 visible rows of avatar, two labels and three
// lines of text) at 1024 × 768: one composed frame against a bare Cairo fill of the same rectangles, and
// 600 frames scrolled 3 points each, counting the surfaces drawn anew (text laid out) per frame.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include "Gallery.h"
#include "platform/display/ViewRenderer.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/Window.h"

namespace {

using namespace platform;
using graphics::Color;
using graphics::Font;
using graphics::Rect;

// Shared by the delegate, the table's height and the expected rate of entering rows, which must
// agree.
constexpr double kRowHeight = 34;

// Serves the table as both data source and delegate. The 5,000 rows are 170,000 points high, while
// the scrolling benchmark moves 1,800, so it never comes near the end.
class Timeline : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  int numberOfRows(ui::TableView&, int) override { return 5000; }
  double heightForRow(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, const ui::IndexPath& path) override {
    // Subviews are built only when no cell can be reused. A reused cell finds them again by tags 1
    // to 4, and all four contents are set below for every row, so nothing of the former row
    // remains.
    auto cell = table.dequeueReusableCell("tweet");
    if (!cell) {
      cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, "tweet");
      auto avatar = std::make_shared<ui::ImageView>(Rect(4, 2, 30, 30));
      avatar->setTag(1);
      auto name = std::make_shared<ui::Label>(Rect(40, 1, 200, 11));
      name->setTag(2);
      name->setFont(Font::boldSystemFont(10));
      auto time = std::make_shared<ui::Label>(Rect(600, 1, 80, 11));
      time->setTag(3);
      time->setFont(Font::systemFont(9));
      auto text = std::make_shared<ui::Label>(Rect(40, 11, 640, 22));
      text->setTag(4);
      text->setFont(Font::systemFont(7));
      text->setNumberOfLines(3);
      for (auto view : std::vector<std::shared_ptr<ui::View>>{avatar, name, time, text}) cell->contentView()->addSubview(view);
    }
    int row = path.row;
    // The modulus must not exceed the number of images made in avatars_, which is eight.
    cell->viewWithTagAs<ui::ImageView>(1)->setImage(avatars_[std::size_t(row % 8)]);
    cell->viewWithTagAs<ui::Label>(2)->setText("@user" + std::to_string(row));
    cell->viewWithTagAs<ui::Label>(3)->setText(std::to_string(row % 59) + "m");
    cell->viewWithTagAs<ui::Label>(4)->setText("Status " + std::to_string(row) +
                                               ": a tweet of a few words with a link http://example.com/" +
                                               std::to_string(row) + " and #tags that wrap over three short lines here");
    return cell;
  }

 private:
  // Made once with the data source, so that a row coming on screen only picks an image and does
  // not draw one.
  std::vector<graphics::Image> avatars_ = [] {
    std::vector<graphics::Image> images;
    for (int i = 0; i < 8; ++i) images.push_back(veltrin::gallery::Gallery::avatar(30, i));
    return images;
  }();
};

// Builds the whole screen on construction and holds the window, the table and its data source for
// as long as a benchmark needs them.
struct HomeScreen {
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 1024, 768));
  std::shared_ptr<Timeline> source = std::make_shared<Timeline>();
  std::shared_ptr<ui::TableView> table;

  HomeScreen() {
    window->setBackgroundColor(Color::white());
    auto bar = std::make_shared<ui::NavigationBar>(Rect(0, 20, 1024, 44));
    bar->pushNavigationItem(std::make_shared<ui::NavigationItem>("Timeline"));
    window->addSubview(bar);
    auto pane = std::make_shared<ui::View>(Rect(0, 64, 320, 655));
    pane->setBackgroundColor(Color(0.9, 0.92, 0.95));
    auto paneTitle = std::make_shared<ui::Label>(Rect(10, 10, 300, 24));
    paneTitle->setText("Lists");
    pane->addSubview(paneTitle);
    window->addSubview(pane);
    // Exactly 20 rows high: 20 * 34 = 680 points.
    table = std::make_shared<ui::TableView>(Rect(320, 64, 704, 20 * kRowHeight));
    table->setDataSource(source);
    table->setDelegate(source);
    window->addSubview(table);
    auto tabs = std::make_shared<ui::TabBar>(Rect(0, 719, 1024, ui::TabBar::kHeight));
    std::vector<std::shared_ptr<ui::TabBarItem>> items;
    for (int i = 0; i < 5; ++i) items.push_back(std::make_shared<ui::TabBarItem>(ui::TabBarItem::SystemItem(i), i));
    tabs->setItems(items);
    window->addSubview(tabs);
    // The renderer is never handed this window, so it has to be made visible before renderScreen
    // can show it.
    window->makeKeyAndVisible();
  }
};

// Owns the surface and its context and frees both at the end of the scope. It must not be copied,
// as both copies would destroy the same pair.
struct Canvas {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1024, 768);
  cairo_t* cr = cairo_create(surface);
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

// Appends the view's rectangle in window coordinates, then those of its subviews, so parents are
// filled before what lies on them. A hidden view is left out with everything below it.
void collectFrames(ui::View& view, graphics::Point origin, std::vector<Rect>& out) {
  if (view.isHidden()) return;
  // `origin` is where the parent's coordinate zero falls in the window, its scroll offset already
  // taken off. With the table at y 64 scrolled by 102, it is -38, and row 3 at 3 * 34 = 102 lands
  // at 64.
  Rect frame = view.frame().offsetBy(origin.x, origin.y);
  out.push_back(frame);
  for (auto& sub : view.subviews())
    collectFrames(*sub, {frame.minX() - view.bounds().minX(), frame.minY() - view.bounds().minY()}, out);
}

void BM_HomeScreenFrame(benchmark::State& state) {
  HomeScreen home;
  Canvas canvas;
  display::ViewRenderer renderer;
  // Rendered once untimed, so that the loop measures composing a frame from surfaces already in
  // the renderer's cache.
  renderer.renderScreen(canvas.cr, {1024, 768}, "9:41");
  for (auto _ : state) renderer.renderScreen(canvas.cr, {1024, 768}, "9:41");
  state.counters["views"] = double(renderer.cachedSurfaceCount());
}
BENCHMARK(BM_HomeScreenFrame)->Unit(benchmark::kMillisecond);

void BM_BareCairoFillOfTheSameRectangles(benchmark::State& state) {
  HomeScreen home;
  // No renderer runs here, so the layout is asked for directly. The table's rows must exist before
  // the rectangles are collected.
  home.window->layoutAndDisplayTree();
  std::vector<Rect> rects;
  collectFrames(*home.window, {0, 0}, rects);
  Canvas canvas;
  for (auto _ : state) {
    int i = 0;
    for (const Rect& r : rects) {
      cairo_set_source_rgb(canvas.cr, (i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0);
      cairo_rectangle(canvas.cr, r.minX(), r.minY(), r.width(), r.height());
      cairo_fill(canvas.cr);
      ++i;
    }
    // Completes any pending drawing to the surface within the measured time.
    cairo_surface_flush(canvas.surface);
  }
  state.counters["rects"] = double(rects.size());
}
BENCHMARK(BM_BareCairoFillOfTheSameRectangles)->Unit(benchmark::kMillisecond);

// 600 frames, each scrolled 3 points: the counters give the slowest frame and the pictures drawn anew
// per frame (only rows coming on screen lay out text).
void BM_SixHundredScrolledFrames(benchmark::State& state) {
  double slowest = 0, drawn = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    HomeScreen home;
    Canvas canvas;
    display::ViewRenderer renderer;
    renderer.renderScreen(canvas.cr, {1024, 768}, "9:41");
    // Forgets the surfaces drawn for the first full frame, so that only those caused by scrolling
    // are counted.
    renderer.resetStats();
    state.ResumeTiming();
    for (int frame = 1; frame <= 600; ++frame) {
      double start = foundation::Clock::monotonic();
      // The offset is worked out from the frame number and goes from 3 to 1,800 points. The last
      // visible row moves from 19 to 72, so 53 rows enter in 600 frames.
      home.table->setContentOffset({0, frame * 3.0});
      renderer.renderScreen(canvas.cr, {1024, 768}, "9:41");
      // Covers both moving the table and rendering, in seconds; the counter below turns it into
      // milliseconds.
      slowest = std::max(slowest, foundation::Clock::monotonic() - start);
    }
    drawn += renderer.stats().surfacesDrawn;
    frames += 600;
  }
  state.counters["slowest_ms"] = slowest * 1000;
  state.counters["drawn_per_frame"] = drawn / frames;
  // The expected rate, 3 / 34 or about 0.088, to set beside drawn_per_frame: their quotient is the
  // number of surfaces drawn for each row that enters.
  state.counters["rows_entering_per_frame"] = 3.0 / kRowHeight;
}
// One iteration is the whole run, so the reported time is that of 600 frames together.
BENCHMARK(BM_SixHundredScrolledFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
