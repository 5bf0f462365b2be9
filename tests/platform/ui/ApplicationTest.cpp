/*
 * Takes the shared application object through launch, background, orientation changes, URL opening
 * and termination, and checks which delegate calls follow and in what order. Most expectations are
 * a list of strings that the recording delegate writes as it is called, while its two settable
 * answers steer what the application does next. Application and device are shared objects, so the
 * fixture resets them around each test. The last test also runs a real load on a second thread
 * against a local scripted server, to show that terminating ends it.
 */
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "support/BoundedWait.h"
#include "support/ScopedLocale.h"
#include "support/ScriptedSocketServer.h"

namespace platform::ui {
namespace {

// Each callback appends one line, so a whole run compares as a list. The orientation callbacks
// read the bar's orientation from the application during the call, which shows that it still has
// the old value before the change and the new one after it.
struct RecordingDelegate : ApplicationDelegate {
  std::vector<std::string> events;
  bool acceptLaunchURL = true;
  bool didFinishLaunching(Application&, const LaunchOptions& options) override {
    events.push_back(options.url ? "launch " + options.url->absoluteString() : "launch");
    return acceptLaunchURL;
  }
  void didBecomeActive(Application&) override { events.push_back("active"); }
  void willResignActive(Application&) override { events.push_back("resign"); }
  void didEnterBackground(Application&) override { events.push_back("background"); }
  void willEnterForeground(Application&) override { events.push_back("foreground"); }
  void willTerminate(Application&) override { events.push_back("terminate"); }
  void didReceiveMemoryWarning(Application&) override { events.push_back("memory"); }
  void willChangeStatusBarOrientation(Application& app, int orientation, double duration) override {
    events.push_back("will turn " + std::to_string(app.statusBarOrientation()) + "->" + std::to_string(orientation) +
                     " in " + std::to_string(duration));
  }
  void didChangeStatusBarOrientation(Application& app, int old) override {
    events.push_back("did turn " + std::to_string(old) + "->" + std::to_string(app.statusBarOrientation()));
  }
  bool handleOpenURL(Application&, const foundation::URL& url) override {
    events.push_back("url " + url.absoluteString());
    return true;
  }
  TerminateReply terminateReply = TerminateReply::Now;
  TerminateReply shouldTerminate(Application&) override {
    events.push_back("asked");
    return terminateReply;
  }
};

class ApplicationTest : public ::testing::Test {
 protected:
  // The application may carry state from a test that ran earlier in the same process, so it is
  // reset here as well as in `TearDown`, and only then given this test's delegate.
  void SetUp() override {
    Application::shared().reset();
    Application::shared().setDelegate(delegate_);
  }
  void TearDown() override {
    Application::shared().reset();
    Device::current().reset();
  }
  Application& app() { return Application::shared(); }
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_F(ApplicationTest, LifecycleEventsInOrder) {
  auto url = foundation::URL::parse("veltrintweet://");
  // Launching with a URL gives three events: the launch, the URL handed over separately because
  // the delegate accepted it, and the activation. Going to the background resigns first, and
  // coming back activates again, which makes the two activations counted below.
  app().launch(LaunchOptions{url, "com.example"});
  app().enterBackground();
  app().enterForeground();
  app().receiveMemoryWarning();
  app().terminate();
  EXPECT_EQ(delegate_->events,
            (std::vector<std::string>{"launch veltrintweet://", "url veltrintweet://", "active", "resign", "background",
                                      "foreground", "active", "memory", "terminate"}));
  EXPECT_EQ(app().activationCount(), 2);
}

TEST_F(ApplicationTest, RefusedLaunchURLIsNotHandled) {
  // Returning false from the launch callback keeps the URL from being handed over afterwards; the
  // application still becomes active.
  delegate_->acceptLaunchURL = false;
  app().launch(LaunchOptions{foundation::URL::parse("veltrin://hello"), {}});
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"launch veltrin://hello", "active"}));
}

TEST_F(ApplicationTest, MemoryWarningReachesObserversAfterTheDelegate) {
  std::vector<std::string> order;
  auto token = foundation::NotificationCenter::defaultCenter().addObserver(
      Application::kDidReceiveMemoryWarningNotification, nullptr, [&](const foundation::Notification&) {
        order.push_back(delegate_->events.empty() ? "observer first" : "observer after delegate");
      });
  app().receiveMemoryWarning();
  // The centre is shared and the observer refers to the local `order`, so a later warning would
  // write to a dead variable if the observer stayed registered.
  foundation::NotificationCenter::defaultCenter().removeObserver(token);
  EXPECT_EQ(order, std::vector<std::string>{"observer after delegate"});
}

TEST_F(ApplicationTest, OpenURLIsRecordedAndAnsweredBySchemes) {
  EXPECT_TRUE(app().openURL(*foundation::URL::parse("http://example.com/a")));
  EXPECT_FALSE(app().openURL(*foundation::URL::parse("unknownscheme://x")));
  // Each request is recorded, also the one that was refused.
  EXPECT_EQ(app().openedURLs(), (std::vector<std::string>{"http://example.com/a", "unknownscheme://x"}));
  // A scheme is read in any ASCII case in every locale (a Turkish one keeps "I" and "i" apart).
  for (const std::string& name : veltrin::testing::ScopedLocale::people()) {
    veltrin::testing::ScopedLocale locale(name);
    if (!locale.active()) continue;
    SCOPED_TRACE(name);
    EXPECT_TRUE(app().canOpenURL(*foundation::URL::parse("MAILTO:a@example.com")));
    EXPECT_TRUE(app().canOpenURL(*foundation::URL::parse("ITMS-APPS://x")));
  }
  app().addOpenableScheme("unknownscheme");
  EXPECT_TRUE(app().canOpenURL(*foundation::URL::parse("unknownscheme://x")));
}

TEST_F(ApplicationTest, NetworkIndicatorFollowsTheCounter) {
  int inFlight = 0;
  // The counter is asked at each query, so changing `inFlight` is enough to change the answer. The
  // flag set by hand below shows the indicator even while the count is 0.
  app().setNetworkActivityCounter([&] { return inFlight; });
  EXPECT_FALSE(app().isNetworkActivityIndicatorVisible());
  inFlight = 2;
  EXPECT_TRUE(app().isNetworkActivityIndicatorVisible());
  inFlight = 0;
  app().setNetworkActivityIndicatorVisible(true);
  EXPECT_TRUE(app().isNetworkActivityIndicatorVisible());
  // The counter refers to the local `inFlight`, which is gone before `TearDown` runs, so it has to
  // be taken out here.
  app().setNetworkActivityCounter({});
}

TEST_F(ApplicationTest, StatusBarTurnsAreAnnouncedBeforeAndAfter) {
  app().setStatusBarOrientation(3, true, 0.4);
  app().setStatusBarOrientation(3, true, 0.4);  // no change, no events
  // Without a duration the turn is announced with 0, which `std::to_string` prints with six
  // decimals, as it does 0.4.
  app().setStatusBarOrientation(1);
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"will turn 1->3 in 0.400000", "did turn 1->3",
                                                          "will turn 3->1 in 0.000000", "did turn 3->1"}));
}

TEST_F(ApplicationTest, DeviceRotationReachesWindows) {
  Window window;
  std::vector<int> turns;
  int id = window.addRotationHandler([&](int orientation, double) { turns.push_back(orientation); });
  Device::current().setOrientation(Device::LandscapeLeft);
  Device::current().setOrientation(Device::LandscapeLeft);  // no change, no event
  Device::current().setOrientation(Device::FaceUp);         // not an interface orientation
  // Once removed, the handler must not hear the turn back to portrait, so the list keeps its
  // single 3 from the landscape turn.
  window.removeRotationHandler(id);
  Device::current().setOrientation(Device::Portrait);
  EXPECT_EQ(turns, std::vector<int>{3});
}

// A person's request to end: the delegate's answer decides whether and when the end runs; a reply comes
// once, and a request while one is held asks nothing again.
TEST_F(ApplicationTest, ARequestToEndRunsTheEndOnlyOnceTheDelegateAllowsIt) {
  struct Case {
    const char* name;
    TerminateReply reply;
    // A reply counts only while a request is held. After a cancelled request a late yes does
    // nothing; after an allowed one the second yes does not end twice; after a refusal a following
    // yes does not revive the request.
    std::vector<bool> laterReplies;  // the delegate's replies after the request, in order
    int ends;
  };
  const std::vector<Case> cases = {
      {"now", TerminateReply::Now, {}, 1},
      {"cancelled", TerminateReply::Cancel, {true}, 0},
      {"later, allowed", TerminateReply::Later, {true, true}, 1},
      {"later, refused", TerminateReply::Later, {false, true}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delegate_->events.clear();
    delegate_->terminateReply = c.reply;
    int ends = 0;
    app().requestTermination([&ends] { ++ends; });
    EXPECT_EQ(app().isTerminationPending(), c.reply == TerminateReply::Later);
    if (c.reply == TerminateReply::Later) {
      // Adding 10 instead of 1 tells the two requests apart: the final count of 1 proves that the
      // first end ran and the second never did.
      app().requestTermination([&ends] { ends += 10; });  // a second close while the first is asked about
      EXPECT_EQ(ends, 0);
    }
    for (bool reply : c.laterReplies) app().replyToTerminationRequest(reply);
    EXPECT_EQ(ends, c.ends);
    EXPECT_FALSE(app().isTerminationPending());
    EXPECT_EQ(delegate_->events, std::vector<std::string>{"asked"});
  }
}

// Terminating breaks off what the platform runs on the program's threads, whatever the delegate does: a load
// on a thread of its own, against a host that accepts and never answers, ends as cancelled at once, so the
// exit's wait for that thread is met.
TEST_F(ApplicationTest, TerminatingBreaksOffALoadOnAThreadOfItsOwn) {
  using foundation::ProgramEnd;
  veltrin::testing::ScriptedSocketServer host(
      {veltrin::testing::ScriptedSocketServer::Step::readRequest(), veltrin::testing::ScriptedSocketServer::Step::hold()});
  auto request = net::URLRequest::create(host.url("/photo.jpg"));
  ASSERT_TRUE(request);
  // The timeout is far longer than the 30 allowed for the thread to finish, so a load that ends in
  // time was broken off and did not time out.
  request->setTimeoutInterval(600);
  // The load's thread writes these while the test's thread reads them, hence the atomics. The code
  // is stored before `ended`, so whoever sees the end also finds the code.
  struct Heard : net::URLConnectionDelegate {
    std::atomic<long long> code{0};
    std::atomic<bool> ended{false};
    void didFinishLoading(net::URLConnection&) override { ended = true; }
    void didFailWithError(net::URLConnection&, const foundation::Error& error) override {
      code = error.code;
      ended = true;
    }
  };
  auto heard = std::make_shared<Heard>();
  // The thread gets its own copy of the request and a share in `heard`, so it depends on nothing
  // in the test's stack frame. Its run loop turns until the delegate reports an end.
  foundation::Thread::detach([request = *request, heard] {
    auto connection = net::URLConnection::create(request, heard);
    foundation::RunLoop::current().runUntil([&] { return heard->ended.load(); }, 600);
  });
  // Terminating before the request is at the host could miss the load altogether, so the test
  // waits for it to arrive.
  ASSERT_TRUE(veltrin::testing::waitUntil([&] { return !host.requests().empty(); }, 60)) << "the load never reached the host";
  app().launch();
  app().terminate();
  const bool ended = ProgramEnd::waitForThreads(30);
  EXPECT_TRUE(ended) << "the thread still waits on its load";
  EXPECT_EQ(heard->code, net::URLError::Cancelled);
  EXPECT_EQ(delegate_->events.back(), "terminate");
  // Left waiting, the thread would outlive the test.
  if (!ended) ProgramEnd::breakOffAll();
  EXPECT_TRUE(ProgramEnd::waitForThreads(60));
}

}  // namespace
}  // namespace platform::ui
