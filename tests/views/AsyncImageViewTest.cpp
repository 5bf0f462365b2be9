// Avatars downloaded by the shared image view: shaped to a rounded 72×72 square, cached under their URL,
// and nothing cached for a reply that is not a usable image.
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>

#include "Classes/store/StoreAppServices.h"
#include "Classes/views/AsyncImageView.h"
#include "platform/net/ConnectionPool.h"
#include "platform/ui/ImageView.h"
#include "support/LoopbackServer.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Data;
using platform::graphics::Image;

// Builds an opaque PNG with a constant red and no blue. The index divided by 4 is the pixel
// number, and its remainder by the width is the column: pixel 150 of a picture 100 wide lies in
// column 50.
std::string pngOf(int width, int height, std::uint8_t red) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = red;
    rgba[i + 1] = std::uint8_t(i / 4 % width);  // green counts the column, to see the crop
    rgba[i + 3] = 255;
  }
  Data png = Image::fromRGBA(width, height, rgba.data()).encodePNG();
  return std::string(png.begin(), png.end());
}

// A PNG whose header claims a size; its pixels never follow.
std::string pngHeaderClaiming(std::uint32_t width, std::uint32_t height) {
  std::string real = pngOf(1, 1, 0);
  std::string bytes = real.substr(0, 33);  // signature and the header chunk
  // PNG stores its sizes with the highest byte first, so 50000, or 0xC350, is written as 00 00 C3
  // 50. Width starts at byte 16, after the 8-byte signature and the chunk's length and type, and
  // height follows at byte 20.
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
  };
  put(16, width);
  put(20, height);
  return bytes + real.substr(33);
}

// Gives the image view a store whose image cache the tests can inspect. The three timelines share
// one list, and both message lists are the same object, so this store cannot tell them apart.
class FakeStore : public StoreAppServices {
 public:
  std::optional<std::string> activeUsername() const override { return "ann"; }
  AccountList& accountsInfo() override { return accounts; }
  TimelineList& statuses() override { return timeline; }
  TimelineList& mentions() override { return timeline; }
  TimelineList& favorites() override { return timeline; }
  MessageList& activeAccountDMs() override { return messages; }
  MessageList& activeAccountDMsSent() override { return messages; }
  std::vector<int>& DMsReadOrNot() override { return flags; }
  ImageStore& imageStore() override { return images; }

  AccountList accounts;
  TimelineList timeline;
  MessageList messages;
  std::vector<int> flags;
  ImageStore images;
};

class AsyncImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Idle keep-alive connections would hold the server's workers at its stop.
    LoopbackServer::setBeforeStop([] { platform::net::ConnectionPool::current().closeAll(); });
    // The view reaches the image cache through this delegate, so it is set before any view exists.
    StoreAppServices::setDelegate(&store);
    // Answers with the status and body filed under the picture's name, or 404 for an unknown name.
    // The handler runs on a server thread and reads the map without a lock, so a test must file
    // its bodies before it starts the request.
    server.server().Get(R"(/img/(\w+)\.png)", [this](const httplib::Request& request, httplib::Response& response) {
      ++served;
      auto body = bodies.find(request.matches[1]);
      if (body == bodies.end()) {
        response.status = 404;
        return;
      }
      response.status = body->second.first;
      response.set_content(body->second.second, "image/png");
    });
    server.start();
    view = std::make_shared<AsyncImageView>(platform::ui::Rect(0, 0, 72, 72));
    child = std::make_shared<platform::ui::ImageView>(platform::ui::Rect(0, 0, 72, 72));
    // The view finds the image view it fills by this tag.
    child->setTag(AsyncImageView::kImageViewTag);
    view->addSubview(child);
  }
  void TearDown() override {
    StoreAppServices::setDelegate(nullptr);
    server.stop();
    // The hook is cleared only after stop(), which needs it to close the idle connections.
    LoopbackServer::setBeforeStop(nullptr);
  }

  // Returns once loading has ended, whether it succeeded or failed, so callers still have to check
  // the result.
  void load(const std::string& name) {
    view->loadImageFromURL(server.url("/img/" + name + ".png"));
    ASSERT_TRUE(clock.runUntil([&] { return !view->isLoading(); }));
  }

  VirtualClock clock;
  FakeStore store;
  LoopbackServer server;
  // Picture name to HTTP status and body.
  std::map<std::string, std::pair<int, std::string>> bodies;
  std::atomic<int> served{0};
  std::shared_ptr<AsyncImageView> view;
  std::shared_ptr<platform::ui::ImageView> child;
};

TEST_F(AsyncImageViewTest, AvatarsAreShapedToARoundedSquareByTheirPixels) {
  bodies["small"] = {200, pngOf(48, 48, 200)};
  bodies["wide"] = {200, pngOf(100, 50, 90)};

  load("small");
  Image small = view->image();
  ASSERT_FALSE(small.isNull());
  EXPECT_EQ(small.pixelWidth(), 72);
  EXPECT_EQ(small.pixelHeight(), 72);
  // Kept at 48×48 in the top left of the square; the rest is transparent, the corner rounded.
  EXPECT_EQ(small.pixel(24, 24).r, 200);
  EXPECT_EQ(small.pixel(24, 24).a, 255);
  EXPECT_EQ(small.pixel(60, 60).a, 0);
  // The limit is 32 and not 0 because smoothing along the rounded edge may leave a trace of colour
  // in the corner pixel.
  EXPECT_LT(small.pixel(0, 0).a, 32);
  EXPECT_EQ(child->frame(), platform::ui::Rect(0, 0, 72, 72));
  EXPECT_EQ(child->contentMode(), platform::ui::View::ContentMode::ScaleAspectFit);
  ASSERT_EQ(store.images.count(server.url("/img/small.png")), 1u);
  // The cache must hold the shaped 72×72 picture, not the 48×48 one that was downloaded.
  EXPECT_EQ(*store.images[server.url("/img/small.png")], small);

  load("wide");
  Image wide = view->image();
  ASSERT_FALSE(wide.isNull());
  EXPECT_EQ(wide.pixelWidth(), 72);
  EXPECT_EQ(wide.pixelHeight(), 72);
  // 100×50 becomes 144×72 and its middle is kept: the centre column comes from column 50 of the source.
  EXPECT_NEAR(wide.pixel(36, 36).g, 50, 2);
  // The crop drops 36 of the 144 columns on each side. Column 1 of the result is thus column 37 of
  // the enlarged picture, and 37 / 1.44 is about 25.7 in the source. The tolerance of 2 leaves
  // room for blending between columns.
  EXPECT_NEAR(wide.pixel(1, 36).g, 25, 2);
  EXPECT_EQ(wide.pixel(36, 36).r, 90);
  EXPECT_EQ(view->imageURL(), server.url("/img/wide.png"));
  EXPECT_EQ(store.images.size(), 2u);
}

TEST_F(AsyncImageViewTest, RepliesThatAreNotUsableImagesCacheNothing) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool childEmptied;  // else the child keeps what it showed
  };
  std::string png = pngOf(40, 40, 10);
  // Replies with status 200 get as far as decoding and empty the child when that fails. The 404
  // and 500 replies carry a perfectly good PNG, so only their status can be the reason for
  // ignoring them. The "huge" header would need 50000 × 50000 × 4 bytes, ten thousand million, if
  // its claim were believed.
  const Case cases[] = {
      {"html", 200, "<html><body>Not here</body></html>", true},
      {"truncated", 200, png.substr(0, png.size() / 2), true},
      {"empty", 200, "", true},
      {"zero", 200, pngHeaderClaiming(0, 0), true},
      {"huge", 200, pngHeaderClaiming(50000, 50000), true},
      {"refused", 404, png, false},
      {"broken", 500, png, false},
  };
  Image shown = Image::create(72, 72);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bodies[c.name] = {c.status, c.body};
    // Put back for each case, so that a child emptied by the case before cannot make this one
    // pass.
    child->setImage(shown);
    load(c.name);
    EXPECT_TRUE(store.images.empty());
    if (c.childEmptied) {
      EXPECT_TRUE(child->image().isNull());
    } else {
      EXPECT_EQ(child->image(), shown);
    }
  }
}

TEST_F(AsyncImageViewTest, AFailedConnectionLeavesTheViewAsItWas) {
  Image shown = Image::create(72, 72);
  child->setImage(shown);
  // Nothing is expected to listen on port 1, so the connection itself fails and there is no status
  // or body. Loading must still end, or the wait below would run out.
  view->loadImageFromURL("http://127.0.0.1:1/img/a.png");
  ASSERT_TRUE(clock.runUntil([&] { return !view->isLoading(); }));
  EXPECT_EQ(child->image(), shown);
  EXPECT_TRUE(store.images.empty());
}

TEST_F(AsyncImageViewTest, ASecondLoadCancelsTheFirst) {
  bodies["first"] = {200, pngOf(48, 48, 1)};
  bodies["second"] = {200, pngOf(48, 48, 2)};
  // The clock is not run before the second load starts, so the first is still pending when it is
  // replaced. The two pictures differ in red, 1 against 2, which shows whose pixels arrived.
  view->loadImageFromURL(server.url("/img/first.png"));
  load("second");
  EXPECT_EQ(store.images.count(server.url("/img/first.png")), 0u);
  ASSERT_EQ(store.images.count(server.url("/img/second.png")), 1u);
  EXPECT_EQ(view->image().pixel(10, 10).r, 2);
  EXPECT_EQ(view->imageURL(), server.url("/img/second.png"));
}

TEST_F(AsyncImageViewTest, AClosedViewIsNotKeptAliveByItsDownload) {
  bodies["late"] = {200, pngOf(48, 48, 3)};
  view->loadImageFromURL(server.url("/img/late.png"));
  std::weak_ptr<AsyncImageView> watched = view;
  // This is the last owner, as the fixture's child does not hold its parent. The view expires at
  // once only if the pending download keeps no shared pointer to it.
  view.reset();
  EXPECT_TRUE(watched.expired());
  // Gives a late reply time to arrive, which must then cache nothing.
  clock.advance(1);
  EXPECT_TRUE(store.images.empty());
}

// A reused cell holds the avatar of the row it last showed; the row it shows now must get its own, so that
// a download started for the earlier row never lands in this one.
TEST(RowAvatarTest, ARowKeepsItsOwnAvatarAndReplacesAnotherRows) {
  platform::ui::View content;
  auto label = std::make_shared<platform::ui::View>();
  label->setTag(3);  // the cell's other views stay
  content.addSubview(label);

  // The tag is the base plus the row, 200 + 4 = 204, and this is how a later call recognises
  // whether the avatar in the cell belongs to its row.
  auto first = AsyncImageView::rowAvatar(content, 200, 4);
  EXPECT_EQ(first->tag(), 204);
  EXPECT_EQ(first->frame(), platform::ui::Rect(10, 10, 72, 72));
  ASSERT_TRUE(first->viewWithTagAs<platform::ui::ImageView>(AsyncImageView::kImageViewTag));
  // The same row gets the same view back, so a redraw does not throw away a picture that is loaded
  // or on its way.
  EXPECT_EQ(AsyncImageView::rowAvatar(content, 200, 4), first);

  auto other = AsyncImageView::rowAvatar(content, 200, 9);
  EXPECT_NE(other, first);
  EXPECT_EQ(other->tag(), 209);
  // The old avatar is out of the cell and lives on only through this test's pointer. In a real
  // cell its release would also end its download.
  EXPECT_EQ(first->superview(), nullptr);
  // The label and the new avatar: the old one was replaced, not covered.
  EXPECT_EQ(content.subviews().size(), 2u);
  EXPECT_EQ(content.viewWithTag(3), label);
}

}  // namespace
}  // namespace veltrin::testing
