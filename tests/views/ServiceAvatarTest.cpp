// Avatars as the stand-in service serves them: shaped to 72×72 and cached; an unknown one caches nothing.
#include <gtest/gtest.h>

#include "Classes/views/AsyncImageView.h"
#include "platform/net/ConnectionPool.h"
#include "platform/ui/ImageView.h"
#include "support/ServiceFixture.h"
#include "support/VirtualClock.h"
#include "tests/store/FakeAppDelegate.h"

namespace veltrin::testing {
namespace {

// Starts the service fixture, installs a fake store delegate and loads three avatar addresses,
// each into a fresh AsyncImageView holding a tagged image view. The virtual clock runs until the
// view stops loading; then the delegate's images, keyed by address, show what was cached, and the
// view shows what it was given. The delegate must be installed before the first load.
TEST(ServiceAvatarTest, TheServicesAvatarsAreShapedAndCached) {
  VirtualClock clock;
  ServiceFixture service;
  std::string error;
  ASSERT_TRUE(service.start(&error)) << error;
  FakeAppDelegate store;
  StoreAppServices::setDelegate(&store);
  struct Case {
    std::string url;
    bool cached;
  };
  const std::string base = "http://" + service.host() + "/images/avatars/";
  // The _bigger and the _normal file must both end at 72 by 72, the size of the view.
  const Case cases[] = {
      {base + service.demoAccounts().at(0).userId + "/0_bigger.png", true},
      {base + service.demoAccounts().at(1).userId + "/0_normal.png", true},
      {base + "1/0_bigger.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto view = std::make_shared<AsyncImageView>(platform::ui::Rect(0, 0, 72, 72));
    auto child = std::make_shared<platform::ui::ImageView>(platform::ui::Rect(0, 0, 72, 72));
    child->setTag(AsyncImageView::kImageViewTag);
    view->addSubview(child);
    view->loadImageFromURL(c.url);
    ASSERT_TRUE(clock.runUntil([&] { return !view->isLoading(); }, 30));
    EXPECT_EQ(store.images.count(c.url), c.cached ? 1u : 0u);
    if (c.cached) {
      ASSERT_FALSE(view->image().isNull());
      EXPECT_EQ(view->image().pixelWidth(), 72);
      EXPECT_EQ(view->image().pixelHeight(), 72);
      EXPECT_LT(view->image().pixel(0, 0).a, 32);  // a rounded corner
    } else {
      EXPECT_TRUE(view->image().isNull());
    }
  }
  // The store is a local, so its pointer is withdrawn before it goes out of scope.
  StoreAppServices::setDelegate(nullptr);
  platform::net::ConnectionPool::current().closeAll();
}

}  // namespace
}  // namespace veltrin::testing
