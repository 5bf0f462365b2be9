#pragma once
// A recording shell for the mentions and favourites tabs, and the fixture their screen tests start from.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/variants/VariantsAppServices.h"
#include "platform/display/ViewRenderer.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/ResetDefaults.h"
#include "support/controls/ControlFinder.h"
#include "timeline/TimelineTestSupport.h"

namespace veltrin::testing {

class RecordingVariantsShell : public VariantsAppServices {
 public:
  RecordingVariantsShell() { VariantsAppServices::setDelegate(this); }
  ~RecordingVariantsShell() override { VariantsAppServices::setDelegate(nullptr); }
  RecordingVariantsShell(const RecordingVariantsShell&) = delete;
  RecordingVariantsShell& operator=(const RecordingVariantsShell&) = delete;

  TimelineList& mentions() override { return mentionList; }
  TimelineList& favorites() override { return faveList; }
  void openComposer(platform::ui::ViewController&, std::weak_ptr<ComposeViewDelegate> delegate) override {
    composers.push_back(std::move(delegate));
  }

  TimelineList mentionList;
  TimelineList faveList;
  std::vector<std::weak_ptr<ComposeViewDelegate>> composers;
};

// A temporary home, fresh settings, the virtual clock and recording shells for a screen test. With a
// host, requests go to it (answered in-process); without one the test points them elsewhere.
class ScreenTestBase : public ::testing::Test {
 protected:
  explicit ScreenTestBase(std::string host = "api.screens.test", double start = 1300000000)
      : clock(start), host_(std::move(host)) {}
  void SetUp() override {
    veltrin::testing::followDataHome();
    if (!host_.empty()) setenv("VELTRIN_SERVICE_HOST", host_.c_str(), 1);
  }
  // Screens go first: they still reach the shells while they are released.
  void TearDown() override {
    window.reset();
    shell.db.reset();
    if (!host_.empty()) unsetenv("VELTRIN_SERVICE_HOST");
    veltrin::testing::followDataHome();
  }
  // Shows the screen in a window of the tablet's size in the shell's orientation.
  void putOnScreen(TimeLineView& screen) { window = showInTabletWindow(screen, shell.orientation == 1); }
  // The screen in its window as its tab opens, its first row chosen, against a golden picture at half size.
  ::testing::AssertionResult matchesGoldenWithFirstRowChosen(TimeLineView& screen, const std::string& folder,
                                                             const std::string& golden) {
    putOnScreen(screen);
    screen.viewWillAppear(false);  // the theme and the layout
    if (!platform::ui::TestDriver::selectRow(*screen.tableView, platform::ui::IndexPath::forRow(0, 0)))
      return ::testing::AssertionFailure() << "no first row to choose";
    platform::ui::TestDriver::advance(1);
    platform::ui::TestDriver::layoutAndDisplayWindows();
    platform::display::ViewRenderer renderer;
    renderer.setScale(0.5);
    return GoldenImage::matches(renderer.renderToImage(*screen.view()), folder, golden);
  }
  // Follows a photo link and then a TweetPhoto link in the pane's page: where the photo viewer's popover
  // was anchored, and what the shell made of the TweetPhoto link.
  struct PhotoLinks {
    std::optional<platform::ui::Rect> photoAnchor;
    std::string tweetPhotoOpened;
  };
  PhotoLinks followPhotoLinks(TimeLineView& screen) {
    const auto follow = [&](const char* address) {
      screen.webViewShouldStartLoadWithRequest(
          *screen.tweetContent, platform::net::URLRequest(*platform::foundation::URL::parse(address)), 0,
          false);
    };
    PhotoLinks links;
    follow("http://img.ly/p");
    if (screen.popoverController) {
      links.photoAnchor = screen.popoverController->anchorRect();
      screen.popoverController->dismissPopoverAnimated(false);
    }
    shell.made.clear();
    follow("http://tweetphoto.com/123");
    if (!shell.made.empty()) links.tweetPhotoOpened = shell.made.back();
    return links;
  }
  template <typename Screen>
  void settle(const std::shared_ptr<Screen>& screen, double seconds = 20) {
    ASSERT_TRUE(clock.runUntil([&] { return !screen->twitterClient; }, seconds)) << "no reply arrived";
  }

  TempHome home;
  VirtualClock clock;
  std::shared_ptr<platform::ui::Window> window;
  FakeAppShell api;
  RecordingTimelineShell shell;
  RecordingVariantsShell variants;

 private:
  std::string host_;
};

// The views of a kind anywhere in the tree under `root`, the root included.
template <typename Kind>
int viewsOfKind(const platform::ui::View& root) {
  int found = dynamic_cast<const Kind*>(&root) ? 1 : 0;
  for (const auto& child : root.subviews()) found += viewsOfKind<Kind>(*child);
  return found;
}

// The names of a toolbar's items that have one (an icon button's accessibility label for a custom view), in order.
inline std::vector<std::string> itemTitles(const platform::ui::Toolbar& bar) {
  std::vector<std::string> titles;
  for (const auto& item : bar.items()) {
    auto* button = dynamic_cast<platform::ui::Button*>(item->customView().get());
    const std::string title = button ? button->accessibilityLabel() : item->title();
    if (!title.empty()) titles.push_back(title);
  }
  return titles;
}

// Taps a side-strip button of the pane through the touch path (the screen in a landscape window); whether
// the tap landed on it.
inline bool tapStripButton(TimeLineView& screen, int tag) {
  auto* strip = screen.sideStrip();
  return strip && ControlFinder::byTag(*strip, tag).tap();
}

// A status dictionary marked as a favourite or not.
inline std::string faveJSON(std::uint64_t id, bool favorited) {
  std::string json = statusJSON(id);
  const std::string flag = "\"favorited\":false";
  json.replace(json.find(flag), flag.size(), favorited ? "\"favorited\":true" : "\"favorited\":false");
  return json;
}

inline std::string faveListJSON(const std::vector<std::uint64_t>& ids) {
  std::string out = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + faveJSON(ids[i], true);
  return out + "]";
}

}  // namespace veltrin::testing
