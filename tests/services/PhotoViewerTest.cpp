// The two photo viewers: the full-size address per host, downloads from the stand-in and from servers
// that misbehave, the fitted layout around 540 points, taps from synthetic touches, zooming, saving
// and mailing.
#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <filesystem>

#include "Classes/services/FullSizeImageAddress.h"
#include "Classes/services/ImagePreviewViewController.h"
#include "Classes/services/MiddleImagePreviewer.h"
#include "Classes/store/ModelAppServices.h"
#include "FakeMediaApp.h"
#include "platform/display/ViewRenderer.h"
#include "platform/foundation/Paths.h"
#include "platform/net/ConnectionPool.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Event.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SavedPhotosAlbum.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/LoopbackServer.h"
#include "support/ResetDefaults.h"
#include "support/ScriptedSocketServer.h"
#include "StandInService.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"
#include "support/controls/ControlFinder.h"

namespace veltrin {
namespace {

using platform::graphics::Image;
using platform::ui::ControllerTestDriver;
using platform::ui::Event;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::Touch;
using platform::ui::View;
using testing::ScriptedSocketServer;
using Step = testing::ScriptedSocketServer::Step;

// The default height of 100 stays the same for every served photo, so the width alone decides how
// the viewers fit it; no pixel is set, since the tests look at sizes and not at a picture.
std::string pngOfWidth(int width, int height = 100) {
  Image image = Image::create(width, height);
  platform::foundation::Data png = image.encodePNG();
  return std::string(png.begin(), png.end());
}

// A valid PNG signature and header claiming 30000 × 30000 pixels, and nothing after it.
std::string hugePNGHeader() {
  // The chunk is built type first, because the CRC and the length are both worked out from this
  // string before the signature goes in front of it.
  std::string ihdr = "IHDR";
  // PNG stores numbers with the high byte first: 30000 is 0x7530, so each side adds the bytes 00
  // 00 75 30.
  for (uint32_t side : {30000u, 30000u})
    for (int shift = 24; shift >= 0; shift -= 8) ihdr += static_cast<char>((side >> shift) & 0xFF);
  // The explicit length of 5 keeps the zero bytes; taken as a plain C string the literal would end
  // after its second byte.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  // The CRC covers the chunk's type and data but not its length field, so it is taken before the
  // length is added.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), static_cast<uInt>(ihdr.size()));
  std::string png = "\x89PNG\r\n\x1a\n";
  // The length field counts the data alone: 4 bytes of width, 4 of height and 5 of format make 13,
  // and the four letters of the type stay out.
  png += std::string("\x00\x00\x00\x0d", 4) + ihdr;
  for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((crc >> shift) & 0xFF);
  return png;
}

// Content-Length is taken from the body, so even half a picture arrives as a complete HTTP reply
// and a failure has to come from decoding it, not from the transfer.
std::string photoReply(const std::string& contentType, const std::string& body, int status = 200) {
  return "HTTP/1.1 " + std::to_string(status) + " OK\r\nContent-Type: " + contentType +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

class PhotoViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    service_ = testing::standInService(&error);
    // A failed ASSERT in SetUp makes googletest skip the test body, so the tests may use service_
    // without checking it; TearDown still runs.
    ASSERT_TRUE(service_) << error;
    veltrin::testing::followDataHome();
    // The environment belongs to the whole process, so TearDown takes the variable out again
    // before another test starts.
    setenv("VELTRIN_SERVICE_HOST", service_->host().c_str(), 1);
    // The address carries the width: /wide541.png is answered with a picture 541 × 100. An address
    // that fits no route, such as /missing.png, gets the server's 404.
    images.server().Get(R"(/wide(\d+)\.png)", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(pngOfWidth(std::stoi(req.matches[1])), "image/png");
    });
    // A successful status with a body that is no image, so that only decoding can turn it down.
    images.server().Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body>not a picture</body></html>", "text/html");
    });
    images.start();
    window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
  }
  // This runs before the fixture's members are destroyed, so the picture server is still there
  // when the pooled connections to it are closed, and the temporary home still exists.
  void TearDown() override {
    platform::ui::TestDriver::reset();
    platform::net::ConnectionPool::current().closeAll();
    unsetenv("VELTRIN_SERVICE_HOST");
    veltrin::testing::followDataHome();
  }

  // Takes a viewer through its life as a screen would: address first, then the view, then waiting
  // on the clock. hasLoaded() also turns true after a failed download, so a caller that needs the
  // photo must check theImage() itself. The expectation is not fatal, and the viewer is returned
  // even when it fails.
  template <typename Viewer>
  std::shared_ptr<Viewer> open(const std::string& address) {
    auto viewer = std::make_shared<Viewer>();
    viewer->setImageURL(address);
    viewer->view();
    viewer->viewDidLoad();
    EXPECT_TRUE(clock.runUntil([&] { return viewer->hasLoaded(); }, 30)) << address;
    return viewer;
  }
  std::string stand(const std::string& path) const { return "http://" + service_->host() + path; }
  // Counts the entries of the album's folder. The total runs on through a test, so a later check
  // must include the files saved earlier.
  static std::size_t savedFiles() {
    std::error_code error;
    std::size_t n = 0;
    // With the error_code form a folder that does not exist yet sets the error in place of
    // throwing, the loop is not entered and the count is 0.
    for (auto it = std::filesystem::directory_iterator(platform::ui::SavedPhotosAlbum::folder(), error);
         !error && it != std::filesystem::directory_iterator(); ++it)
      ++n;
    return n;
  }
  // A viewer without a photo shows three signs: a null image, a content size still at 540 × 576
  // and a spinner that has stopped. The last one tells a finished failure from a download still
  // running.
  static void expectEmpty(PhotoPreviewController& viewer, const std::string& name) {
    EXPECT_TRUE(viewer.theImage().isNull()) << name;
    EXPECT_EQ(viewer.imageScrollView->contentSize(), Size(540, 576)) << name;
    EXPECT_FALSE(viewer.loading->isAnimating()) << name;
  }

  // Not owned by the fixture: SetUp asks for it and nothing here deletes it.
  testing::ServiceFixture* service_ = nullptr;
  // Members are built from the top down and destroyed from the bottom up, so the temporary home is
  // there before the clock, the app and the server, and outlasts them all.
  testing::TempHome home;
  testing::VirtualClock clock;
  testing::FakeMediaApp app;
  testing::LoopbackServer images;
  std::shared_ptr<platform::ui::Window> window;
};

// The rewrite turns a page address into the one to download and says whether it was treated as an
// avatar. That flag matters to the viewers: for an avatar the rewritten address also replaces
// imageURL(), for a photo page it does not.
TEST_F(PhotoViewerTest, FullSizeAddressPerHost) {
  // Only scheme, host and port; the tweetphoto case below cuts the port out after the last colon,
  // because its expected address holds the page address percent-encoded.
  const std::string local = stand("");
  struct Case {
    std::string page;
    std::string download;
    bool avatar;
  };
  // The odd cases mark the borders of the rules. An empty id is still rewritten, a query and
  // fragment are encoded into the url parameter with even the dots as %2E, and a doubled _bigger
  // is removed entirely. An address no host rule matches counts as an avatar and, without _bigger,
  // stays unchanged; the host in capitals shows that the match heeds case.
  const std::vector<Case> cases = {
      {"http://twitpic.com/abc12", "http://twitpic.com/show/full/abc12", false},
      {"http://twitpic.com/", "http://twitpic.com/show/full/", false},
      {"http://yfrog.com/h4xyz", "http://yfrog.com/h4xyz:iphone", false},
      {"http://img.ly/3abc", "http://img.ly/show/full/3abc", false},
      {"http://tweetphoto.com/123?a=b&c=d#x",
       "http://api.tweetphoto.com/api/TPAPI.svc/imagefromurl?size=big&url=http%3A%2F%2Ftweetphoto%2Ecom%2F123%3Fa%3Db%26c%3Dd%23x",
       false},
      {local + "/twitpic/Ab12", local + "/twitpic/show/full/Ab12", false},
      {local + "/yfrog/Ab12", local + "/yfrog/Ab12:iphone", false},
      {local + "/imgly/Ab12", local + "/imgly/show/full/Ab12", false},
      {local + "/tweetphoto/Ab12", local + "/tweetphoto/api/TPAPI.svc/imagefromurl?size=big&url=http%3A%2F%2F127%2E0%2E0%2E1%3A" +
                                       local.substr(local.rfind(':') + 1) + "%2Ftweetphoto%2FAb12",
       false},
      {local + "/images/avatars/5/0_bigger.png", local + "/images/avatars/5/0.png", true},
      {"http://a.example/me_bigger_bigger.jpg", "http://a.example/me.jpg", true},
      {"http://a.example/me.png", "http://a.example/me.png", true},
      {"http://TWITPIC.com/abc", "http://TWITPIC.com/abc", true},
  };
  for (const Case& c : cases) {
    FullSizeImageAddress::Rewrite r = FullSizeImageAddress::forAddress(c.page);
    EXPECT_EQ(r.download, c.download) << c.page;
    EXPECT_EQ(r.isAvatar, c.avatar) << c.page;
  }
}

TEST_F(PhotoViewerTest, LoadsPhotosAndAvatarsFromTheStandIn) {
  auto photo = open<ImagePreviewViewController>(stand("/twitpic/Seed1234"));
  EXPECT_EQ(photo->downloadAddress(), stand("/twitpic/show/full/Seed1234"));
  EXPECT_EQ(photo->imageURL(), stand("/twitpic/Seed1234")) << "the page address stays";
  ASSERT_FALSE(photo->theImage().isNull());
  EXPECT_EQ(photo->theImage().size(), Size(600, 400));
  // The photo is 600 points wide and the view 540, so the fitted scale is 540 / 600 = 0.9, which
  // is both the starting scale and the smallest one allowed.
  EXPECT_DOUBLE_EQ(photo->imageScrollView->minimumZoomScale(), 0.9);
  EXPECT_DOUBLE_EQ(photo->imageScrollView->zoomScale(), 0.9);
  // The viewers give their image view the tag 100, and the tests reach it through that tag.
  auto imageView = std::dynamic_pointer_cast<TapDetectingImageView>(photo->imageScrollView->viewWithTag(100));
  ASSERT_TRUE(imageView);
  // The frame is the whole visible area and not the photo's outline: at 0.9 the photo takes up 540
  // × 360, and the aspect-fit mode keeps its proportions inside the 576 points of height.
  EXPECT_EQ(imageView->frame(), Rect(0, 0, 540, 576));
  EXPECT_EQ(imageView->contentMode(), View::ContentMode::ScaleAspectFit);
  EXPECT_FALSE(photo->loading->isAnimating());
  EXPECT_EQ(photo->navigationItem()->title(), "Photo");

  auto yfrog = open<MiddleImagePreviewer>(stand("/yfrog/Seed5678"));
  EXPECT_EQ(yfrog->downloadAddress(), stand("/yfrog/Seed5678:iphone"));
  EXPECT_FALSE(yfrog->theImage().isNull());

  const std::string avatars = stand("/images/avatars/" + service_->demoAccounts()[0].userId + "/");
  auto avatar = open<ImagePreviewViewController>(avatars + "0_bigger.png");
  EXPECT_EQ(avatar->imageURL(), avatars + "0.png") << "the rewritten address replaces the avatar's";
  EXPECT_FALSE(avatar->theImage().isNull());
}

// Each viewer in the container it opens in (a form sheet over the screen, a push in a navigation stack)
// draws the photo on the status page's ground of the look: nothing of the red screen under it shows
// through around the photo, in either look.
TEST_F(PhotoViewerTest, ViewersDrawTheLooksGroundOverWhatLiesUnder) {
  // The constructor registers the object as the app's services and the destructor takes it out, so
  // the registration also ends when a failed ASSERT leaves the test early.
  struct Look : ModelAppServices {
    Look() { ModelAppServices::setDelegate(this); }
    ~Look() override { ModelAppServices::setDelegate(nullptr); }
    int theme = 0;
    int theTheme() const override { return theme; }
  } look;
  // Each grey is the level expected in all three colour channels of the ground: 26 for theme 0 and
  // 245 for theme 1, in both containers.
  struct Case {
    const char* name;
    bool sheet;
    int theme;
    int grey;
  } cases[] = {{"sheet, dark", true, 0, 26}, {"sheet, light", true, 1, 245},
               {"pushed, dark", false, 0, 26}, {"pushed, light", false, 1, 245}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the viewer is built, so that its view comes up in the case's look from the start.
    look.theme = c.theme;
    auto under = std::make_shared<platform::ui::ViewController>();
    under->view()->setFrame(window->bounds());
    // Pure red is far from both greys, so a red pixel in the viewer's area can only come from the
    // screen below.
    under->view()->setBackgroundColor(platform::ui::Color(1, 0, 0));
    window->addSubview(under->view());
    std::shared_ptr<PhotoPreviewController> viewer;
    std::shared_ptr<platform::ui::NavigationController> stack;
    if (c.sheet) {
      auto middle = std::make_shared<MiddleImagePreviewer>();
      // The address has to be there before the view is, because bringing up the view starts the
      // download.
      middle->setImageURL(images.url("/wide540.png"));
      viewer = middle;
      stack = std::make_shared<platform::ui::NavigationController>(middle);
      stack->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
      // Without animation the sheet stands in its final place at once, and the measured area is
      // not caught halfway.
      under->presentModalViewController(stack, false);
    } else {
      // A plain root lies at the bottom of the stack, so the viewer is really pushed and not the
      // stack's first screen.
      auto root = std::make_shared<platform::ui::ViewController>();
      stack = std::make_shared<platform::ui::NavigationController>(root);
      stack->view()->setFrame(window->bounds());
      under->view()->addSubview(stack->view());
      viewer = std::make_shared<ImagePreviewViewController>();
      viewer->setImageURL(images.url("/wide540.png"));
      stack->pushViewController(viewer, false);
    }
    platform::ui::TestDriver::layoutAndDisplayWindows();
    ASSERT_TRUE(clock.runUntil([&] { return viewer->hasLoaded(); }, 30));
    // Without this check a viewer that failed to load would pass too, as bare ground fills the
    // area just as well.
    ASSERT_FALSE(viewer->theImage().isNull());
    // The second pass takes in the photo, which arrived after the first one.
    platform::ui::TestDriver::layoutAndDisplayWindows();

    platform::display::ViewRenderer renderer;
    const Image shot = renderer.renderToImage(*window);
    // The picture shows the whole window, so the viewer's bounds are converted to window
    // coordinates before pixels are read.
    const Rect area = viewer->view()->convertRectToView(viewer->view()->bounds(), nullptr);
    // An area of nearly no size would give no samples, and the check for red would then pass
    // without having looked at anything.
    ASSERT_GT(area.width(), 100);
    ASSERT_GT(area.height(), 100);
    int red = 0, ground = 0, all = 0;
    // Every third pixel in both directions is enough, and one point is left out at each edge. An
    // area of 540 × 576 at the origin would give 180 × 192 = 34560 samples, of which more than
    // 3456 must be ground.
    for (int y = static_cast<int>(area.minY()) + 1; y < static_cast<int>(area.maxY()) - 1; y += 3) {
      for (int x = static_cast<int>(area.minX()) + 1; x < static_cast<int>(area.maxX()) - 1; x += 3) {
        const auto p = shot.pixel(x, y);
        ++all;
        if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
        // Two levels of tolerance absorb rounding while drawing: for the dark look 24 to 28 count
        // as ground.
        if (std::abs(p.r - c.grey) <= 2 && std::abs(p.g - c.grey) <= 2 && std::abs(p.b - c.grey) <= 2) ++ground;
      }
    }
    EXPECT_EQ(red, 0) << "the screen under the viewer shows through it";
    EXPECT_GT(ground, all / 10) << "the look's ground is not drawn around the photo";

    // The window serves all four cases, so each one must take its screens away. In the pushed case
    // the stack's view lies inside the red one and leaves with it.
    if (c.sheet) under->dismissModalViewControllerAnimated(false);
    under->view()->removeFromSuperview();
    platform::ui::TestDriver::layoutAndDisplayWindows();
  }
}

// A photo up to 540 points wide is centred at its own size, and one point more switches to scaling
// down. The widths 540 and 541 stand on either side of that border.
TEST_F(PhotoViewerTest, LayoutAroundFiveHundredFortyPoints) {
  auto narrow = open<ImagePreviewViewController>(images.url("/wide540.png"));
  // An empty viewer has the same content size of 540 × 576, so the size below says something only
  // once a photo is known to be there.
  ASSERT_FALSE(narrow->theImage().isNull());
  EXPECT_EQ(narrow->imageScrollView->contentSize(), Size(540, 576));
  EXPECT_DOUBLE_EQ(narrow->imageScrollView->zoomScale(), 1.0);
  EXPECT_DOUBLE_EQ(narrow->imageScrollView->minimumZoomScale(), 1.0);
  EXPECT_EQ(narrow->imageScrollView->viewWithTag(100)->contentMode(), View::ContentMode::Center);

  auto wide = open<ImagePreviewViewController>(images.url("/wide541.png"));
  EXPECT_DOUBLE_EQ(wide->imageScrollView->minimumZoomScale(), 540.0 / 541.0);
  EXPECT_DOUBLE_EQ(wide->imageScrollView->zoomScale(), 540.0 / 541.0);
  // The width is 541 multiplied by 540 / 541, which floating point need not bring back to exactly
  // 540.
  EXPECT_NEAR(wide->imageScrollView->contentSize().width, 540, 1e-9) << "the image's size at the fitted scale";
  EXPECT_EQ(wide->imageScrollView->viewWithTag(100)->contentMode(), View::ContentMode::ScaleAspectFit);
}

// Whatever goes wrong, be it the status, the type, the decoding, the size or the time, the viewer
// must end its wait and look the same: empty, with the spinner stopped.
TEST_F(PhotoViewerTest, BadBodiesLeaveTheViewerEmpty) {
  auto failed = open<ImagePreviewViewController>(images.url("/missing.png"));
  expectEmpty(*failed, "404");
  auto html = open<ImagePreviewViewController>(images.url("/page.html"));
  expectEmpty(*html, "HTML");

  std::string jpeg;
  {
    platform::foundation::Data bytes = Image::create(200, 200).encodeJPEG(0.8);
    jpeg.assign(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  }
  // The last reply announces 100000000 bytes, sends 22020096 and then stays open. The announced
  // end does not come, so the viewer can finish only if the download gives up by itself.
  const std::vector<std::pair<std::string, std::string>> scripted = {
      {"truncated JPEG", photoReply("image/jpeg", jpeg)},
      {"30000 x 30000 PNG header", photoReply("image/png", hugePNGHeader())},
      {"body beyond the limits",
       "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 100000000\r\n\r\n" + std::string(21u << 20, 'x')},
  };
  for (const auto& [name, bytes] : scripted) {
    // Holding the connection after the bytes keeps a close by the server from being what ends the
    // download.
    ScriptedSocketServer server({Step::readRequest(), Step::send(bytes), Step::hold()});
    auto viewer = open<ImagePreviewViewController>(server.url("/image"));
    expectEmpty(*viewer, name);
  }

  // A silent server: the download gives up after 60 s of (virtual) silence.
  ScriptedSocketServer silent({Step::readRequest(), Step::hold()});
  // open() is not used here, because it expects the load to finish within its own limit of 30.
  auto viewer = std::make_shared<MiddleImagePreviewer>();
  viewer->setImageURL(silent.url("/image"));
  viewer->view();
  // The clock may move only once the request has reached the server; otherwise the 59 seconds
  // would pass before the silence had begun.
  ASSERT_TRUE(clock.runUntil([&] { return silent.requests().size() == 1; }));
  clock.advance(59);
  clock.runUntil([&] { return viewer->hasLoaded(); }, 0.2);
  EXPECT_FALSE(viewer->hasLoaded()) << "still waiting before the time-out";
  // The first step brings the silence to 61 s, past the limit. The further rounds give the
  // download's thread time to notice and the main thread time to hear of it, and the bound of 50
  // ends the loop if that does not happen.
  for (int i = 0; i < 50 && !viewer->hasLoaded(); ++i) {
    clock.advance(2);
    clock.runUntil([&] { return viewer->hasLoaded(); }, 0.2);
  }
  ASSERT_TRUE(viewer->hasLoaded());
  expectEmpty(*viewer, "silent");
}

// A viewer closed while its photo is still on the way goes at once, on the main thread where its owner let
// it go: the download's thread holds no screen.
TEST_F(PhotoViewerTest, AViewerClosedWhileItsPhotoIsOnTheWayGoesAtOnce) {
  ScriptedSocketServer silent({Step::readRequest(), Step::hold()});
  std::weak_ptr<MiddleImagePreviewer> closed;
  {
    auto viewer = std::make_shared<MiddleImagePreviewer>();
    viewer->setImageURL(silent.url("/image"));
    viewer->view();
    // With the request at the server and no reply sent, the download is certainly under way when
    // the viewer is let go.
    ASSERT_TRUE(clock.runUntil([&] { return silent.requests().size() == 1; }));
    // A weak pointer watches the viewer without keeping it alive; the block's own pointer is the
    // last one the test holds.
    closed = viewer;
  }
  // Checked straight after the block without running the loop, so a viewer released only by a
  // later callback would fail as well.
  EXPECT_TRUE(closed.expired()) << "the download's thread still holds the closed viewer";
}

// Writes each report as one line of text, such as "single 10,20", so that one comparison checks
// the kind, the place, the order and the number of reports.
class TapRecorder : public TapDetectingImageViewDelegate {
 public:
  void tapDetectingImageViewGotSingleTapAtPoint(TapDetectingImageView&, Point p) override { add("single", p); }
  void tapDetectingImageViewGotDoubleTapAtPoint(TapDetectingImageView&, Point p) override { add("double", p); }
  void tapDetectingImageViewGotTwoFingerTapAtPoint(TapDetectingImageView&, Point p) override { add("two", p); }
  // The cast drops fractions, so the touches are chosen to give midpoints that are whole numbers.
  void add(const std::string& kind, Point p) {
    taps.push_back(kind + " " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
  }
  std::vector<std::string> taps;
};

TEST_F(PhotoViewerTest, TapsFromSyntheticTouches) {
  auto view = std::make_shared<TapDetectingImageView>(Image::create(400, 400));
  window->addSubview(view);
  view->setFrame(Rect(0, 0, 400, 400));
  auto recorder = std::make_shared<TapRecorder>();
  view->setDelegate(recorder);
  EXPECT_TRUE(view->isUserInteractionEnabled());
  EXPECT_TRUE(view->isMultipleTouchEnabled());

  // The tap count travels in the touch itself: the second touch of a double tap arrives with a
  // count of 2.
  auto touch = [&](Point at, int taps, Touch::Phase phase) { return Touch(view, at, taps, phase); };
  auto event = [](std::vector<Touch> touches) { return Event{std::move(touches), 0}; };
  auto begin = [&](std::vector<Touch> fingers) { view->touchesBegan(fingers, event(fingers)); };
  // `ended` lift now; `onScreen` are every finger of this view still in the event.
  auto end = [&](std::vector<Touch> ended, std::vector<Touch> onScreen) { view->touchesEnded(ended, event(onScreen)); };

  // A single tap is reported after 0.35 s.
  Touch a = touch(Point(10, 20), 1, Touch::Phase::Began);
  begin({a});
  end({touch(Point(10, 20), 1, Touch::Phase::Ended)}, {touch(Point(10, 20), 1, Touch::Phase::Ended)});
  // The two steps lie on either side of the delay: nothing at 0.34 s, the report by 0.36 s.
  clock.advance(0.34);
  EXPECT_TRUE(recorder->taps.empty());
  clock.advance(0.02);
  EXPECT_EQ(recorder->taps, (std::vector<std::string>{"single 10,20"}));

  // A double tap: the second touch cancels the pending single tap.
  recorder->taps.clear();
  // The first touch begins at 10,20, yet the report names 31,41: the point comes from where the
  // second tap lifts.
  begin({a});
  end({touch(Point(30, 40), 1, Touch::Phase::Ended)}, {touch(Point(30, 40), 1, Touch::Phase::Ended)});
  begin({touch(Point(30, 40), 2, Touch::Phase::Began)});
  end({touch(Point(31, 41), 2, Touch::Phase::Ended)}, {touch(Point(31, 41), 2, Touch::Phase::Ended)});
  // Well beyond 0.35 s, so a single tap that had not been cancelled would have shown up in the
  // list.
  clock.advance(1);
  EXPECT_EQ(recorder->taps, (std::vector<std::string>{"double 31,41"}));

  // Two fingers lifting together: the midpoint.
  recorder->taps.clear();
  Touch f1 = touch(Point(100, 100), 1, Touch::Phase::Began);
  Touch f2 = touch(Point(200, 300), 1, Touch::Phase::Began);
  begin({f1, f2});
  EXPECT_TRUE(view->multipleTouches());
  Touch e1 = touch(Point(100, 100), 1, Touch::Phase::Ended);
  Touch e2 = touch(Point(200, 300), 1, Touch::Phase::Ended);
  end({e1, e2}, {e1, e2});
  // Halfway between 100,100 and 200,300 is 150,200. It is there without moving the clock, so this
  // tap does not wait as a single one does.
  EXPECT_EQ(recorder->taps, (std::vector<std::string>{"two 150,200"}));
  EXPECT_FALSE(view->multipleTouches());

  // One after the other: the midpoint of the two lift points.
  recorder->taps.clear();
  begin({f1, f2});
  // The second finger is still in the event but has not ended, so nothing may be reported yet. The
  // view has to remember 110,100, because the next event carries only the other finger: (110 +
  // 210) / 2 = 160 and (100 + 300) / 2 = 200.
  end({touch(Point(110, 100), 1, Touch::Phase::Ended)}, {touch(Point(110, 100), 1, Touch::Phase::Ended), f2});
  EXPECT_TRUE(recorder->taps.empty());
  end({touch(Point(210, 300), 1, Touch::Phase::Ended)}, {touch(Point(210, 300), 1, Touch::Phase::Ended)});
  EXPECT_EQ(recorder->taps, (std::vector<std::string>{"two 160,200"}));

  // Three fingers never make a two-finger tap; afterwards the view is ready again.
  recorder->taps.clear();
  Touch f3 = touch(Point(300, 300), 1, Touch::Phase::Began);
  begin({f1, f2, f3});
  EXPECT_FALSE(view->twoFingerTapIsPossible());
  // Two of the three fingers lift together, which looks like a two-finger tap; the flag cleared
  // when the third came down must still rule it out.
  end({e1, e2}, {e1, e2, f3});
  end({touch(Point(300, 300), 1, Touch::Phase::Ended)}, {touch(Point(300, 300), 1, Touch::Phase::Ended)});
  // Gives a single tap wrongly left pending by the last finger the time to appear.
  clock.advance(1);
  EXPECT_TRUE(recorder->taps.empty());
  EXPECT_TRUE(view->twoFingerTapIsPossible());
  EXPECT_FALSE(view->multipleTouches());

  // A cancelled gesture resets the state.
  begin({f1, f2, f3});
  // Three fingers have changed both flags by now, so the checks below can see that the
  // cancellation puts them back.
  view->touchesCancelled({f1, f2, f3}, event({f1, f2, f3}));
  EXPECT_TRUE(view->twoFingerTapIsPossible());
  EXPECT_FALSE(view->multipleTouches());
}

TEST_F(PhotoViewerTest, ZoomingByTaps) {
  auto viewer = open<ImagePreviewViewController>(images.url("/wide1080.png"));
  // 540 / 1080 = 0.5; the steps below start from this scale, so the test stops if it is wrong.
  ASSERT_DOUBLE_EQ(viewer->imageScrollView->zoomScale(), 0.5);
  // Leaves room above, so the result of a double tap is set by the zoom step and not by the upper
  // limit.
  viewer->imageScrollView->setMaximumZoomScale(4);
  // At scale 2 the visible 540 × 576 shows 270 × 288 points of the photo, centred on the tap. The
  // origin becomes -35,-44: the rectangle is not pushed back inside the photo.
  EXPECT_EQ(viewer->zoomRectForScale(2, Point(100, 100)), Rect(100 - 135, 100 - 144, 270, 288));
  auto imageView = std::dynamic_pointer_cast<TapDetectingImageView>(viewer->imageScrollView->viewWithTag(100));
  ASSERT_TRUE(imageView);
  EXPECT_EQ(viewer->viewForZoomingInScrollView(*viewer->imageScrollView), imageView);
  // The delegate methods are called directly, without touches. A double tap zooms in by 1.5, from
  // 0.5 to 0.75, and a two-finger tap divides by the same step, back to 0.5.
  viewer->tapDetectingImageViewGotDoubleTapAtPoint(*imageView, Point(270, 288));
  clock.advance(1);
  EXPECT_NEAR(viewer->imageScrollView->zoomScale(), 0.75, 1e-9);
  viewer->tapDetectingImageViewGotTwoFingerTapAtPoint(*imageView, Point(270, 288));
  clock.advance(1);
  EXPECT_NEAR(viewer->imageScrollView->zoomScale(), 0.5, 1e-9);
  // A further step would give about 0.33, below the fitted scale, so the minimum of 0.5 holds.
  viewer->tapDetectingImageViewGotTwoFingerTapAtPoint(*imageView, Point(270, 288));
  clock.advance(1);
  EXPECT_NEAR(viewer->imageScrollView->zoomScale(), 0.5, 1e-9) << "held at the minimum";
  viewer->imageScrollView->setZoomScale(0.6);
  // 0.6 lies between the minimum of 0.5 and the maximum of 4, so neither limit can be what brings
  // the scale back to it.
  viewer->scrollViewDidEndZooming(*viewer->imageScrollView, imageView.get(), 0.6);
  EXPECT_NEAR(viewer->imageScrollView->zoomScale(), 0.6, 1e-9) << "nudged and back";
}

// Notes whether the request to mail came with a picture, since an empty viewer passes the request
// on too.
class MailRecorder : public ImagePreviewDelegate {
 public:
  void emailPhoto(const Image& image) override { asked.push_back(image.isNull() ? "no image" : "image"); }
  std::vector<std::string> asked;
};

TEST_F(PhotoViewerTest, SheetsSaveAndMail) {
  auto mail = std::make_shared<MailRecorder>();
  auto viewer = open<ImagePreviewViewController>(images.url("/wide300.png"));
  viewer->setDelegate(mail);
  EXPECT_EQ(viewer->navigationItem()->rightBarButtonItem(), viewer->actionItem());
  ASSERT_TRUE(platform::ui::TestDriver::tap(*viewer->actionItem()));
  auto sheet = ControllerTestDriver::visibleSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"Save to Library", "Email Image", "Cancel"}));
  EXPECT_EQ(sheet->anchorItem(), viewer->actionItem().get());
  ASSERT_TRUE(platform::ui::TestDriver::tap(*viewer->actionItem()));
  EXPECT_FALSE(sheet->isVisible()) << "a second press replaces the sheet";
  // The test's own pointer keeps the first sheet alive, so the one now showing can be told apart
  // from it as an object.
  ASSERT_NE(ControllerTestDriver::visibleSheet(), sheet);
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Save to Library"));
  EXPECT_EQ(savedFiles(), 1u);
  EXPECT_EQ(app.notice, "Photo Saved");
  clock.advance(1.01);
  EXPECT_EQ(app.notice, "");
  // An answer closes the sheet, so the button is pressed again before each further choice.
  ASSERT_TRUE(platform::ui::TestDriver::tap(*viewer->actionItem()));
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Email Image"));
  ASSERT_TRUE(platform::ui::TestDriver::tap(*viewer->actionItem()));
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Cancel"));
  // One entry after two more sheets: Cancel asked for nothing.
  EXPECT_EQ(mail->asked, (std::vector<std::string>{"image"}));
  EXPECT_EQ(savedFiles(), 1u);

  auto empty = open<ImagePreviewViewController>(images.url("/missing.png"));
  empty->setDelegate(mail);
  empty->saveToLibrary();
  // The sheet opens without a photo as well; it is the saving that does nothing, while mailing
  // hands a null image to the delegate.
  empty->promptAction();
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Save to Library"));
  EXPECT_EQ(savedFiles(), 1u) << "nothing to save";
  empty->promptAction();
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Email Image"));
  EXPECT_EQ(mail->asked, (std::vector<std::string>{"image", "no image"}));

  // The other viewer runs in a modal navigation stack: its action button sits on the left to leave
  // the right to Close, and its sheet offers no mailing.
  auto middle = std::make_shared<MiddleImagePreviewer>();
  middle->setImageURL(images.url("/wide300.png"));
  auto navigation = std::make_shared<platform::ui::NavigationController>(middle);
  auto root = std::make_shared<platform::ui::ViewController>();
  platform::ui::ViewController::setRootViewController(*window, root);
  root->presentModalViewController(navigation, false);
  ASSERT_TRUE(clock.runUntil([&] { return middle->hasLoaded(); }));
  EXPECT_EQ(middle->navigationItem()->leftBarButtonItem(), middle->actionItem());
  EXPECT_EQ(middle->navigationItem()->rightBarButtonItem(), middle->closeItem());
  EXPECT_EQ(middle->closeItem()->title(), "Close");
  // Found through the window by its label and not through actionItem(), which shows that the
  // button is really on the screen.
  ASSERT_TRUE(testing::ControlFinder::byAccessibilityLabel(*window, "Action").tap());
  EXPECT_EQ(ControllerTestDriver::visibleSheet()->buttonTitles(), (std::vector<std::string>{"Save to Library", "Cancel"}));
  ASSERT_TRUE(ControllerTestDriver::answerSheet("Save to Library"));
  // The total includes the file the first viewer saved.
  EXPECT_EQ(savedFiles(), 2u);
  ASSERT_TRUE(platform::ui::TestDriver::tap(*middle->closeItem()));
  // Gives the closing of the sheet time to finish before the root is asked for its modal screen.
  clock.advance(1);
  EXPECT_FALSE(root->modalViewController());
}

}  // namespace
}  // namespace veltrin
