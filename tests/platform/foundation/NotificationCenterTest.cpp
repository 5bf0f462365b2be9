/*
 * Checks how notifications are matched to observers, how observers are removed, and what happens
 * when either is done from inside a callback or from several threads. Callbacks append to a list
 * or raise a counter, and the test reads the result as soon as the post has returned, so delivery
 * has to be finished by then. Observers are registered either with a token alone or under an
 * owner's address, which gives the different ways to remove them.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace platform::foundation;

TEST(NotificationCenter, DeliversByNameAndSenderInRegistrationOrder) {
  NotificationCenter center;
  int monitor = 0, other = 0;
  std::vector<std::string> calls;
  // A null sender means any sender, so this observer hears both posts below.
  center.addObserver("kNetworkReachabilityChangedNotification", nullptr,
                     [&](const Notification& n) { calls.push_back("any:" + n.name); });
  center.addObserver("kNetworkReachabilityChangedNotification", &monitor,
                     [&](const Notification& n) { calls.push_back(n.object == &monitor ? "monitor" : "wrong"); });
  center.addObserver("", nullptr, [&](const Notification& n) { calls.push_back("all:" + n.name); });
  center.addObserver("Other", nullptr, [&](const Notification&) { calls.push_back("other"); });

  center.post("kNetworkReachabilityChangedNotification", &monitor);
  EXPECT_EQ(calls, (std::vector<std::string>{"any:kNetworkReachabilityChangedNotification", "monitor",
                                             "all:kNetworkReachabilityChangedNotification"}));
  calls.clear();
  // Only the sender differs from the first post, so the observer tied to monitor drops out and the
  // others keep their order.
  center.post("kNetworkReachabilityChangedNotification", &other);
  EXPECT_EQ(calls, (std::vector<std::string>{"any:kNetworkReachabilityChangedNotification",
                                             "all:kNetworkReachabilityChangedNotification"}));
}

TEST(NotificationCenter, CarriesUserInfo) {
  NotificationCenter center;
  Value seen;
  center.addObserver("KeyboardWillShow", nullptr,
                     [&](const Notification& n) { seen = *n.userInfo.get("AnimationDuration"); });
  center.post("KeyboardWillShow", nullptr, Dictionary{{"AnimationDuration", 0.25}});
  EXPECT_EQ(seen, Value(0.25));
}

TEST(NotificationCenter, RemovalByTokenObserverAndName) {
  NotificationCenter center;
  int a = 0, b = 0;
  std::vector<std::string> calls;
  // Three observers share the name N, and one owner also listens for M, so a removal that takes
  // too much or too little shows in the list of calls.
  NotificationCenter::Token token = center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("token"); });
  center.addObserver(&a, "N", nullptr, [&](const Notification&) { calls.push_back("a:N"); });
  center.addObserver(&a, "M", nullptr, [&](const Notification&) { calls.push_back("a:M"); });
  center.addObserver(&b, "N", nullptr, [&](const Notification&) { calls.push_back("b:N"); });

  center.removeObserver(token);
  // Owner and name together remove a:N but leave a:M, which the post of M below still reaches.
  center.removeObserver(&a, "N", nullptr);
  center.post("N");
  center.post("M");
  EXPECT_EQ(calls, (std::vector<std::string>{"b:N", "a:M"}));
  calls.clear();
  // Given the owner alone, whatever it still has registered goes.
  center.removeObserver(&a);
  center.removeObserver(&b);
  center.post("N");
  center.post("M");
  EXPECT_TRUE(calls.empty());
}

// An observer that removes a later one (or itself) during a post: the removed one is not called and
// nothing it captured is destroyed while it runs.
TEST(NotificationCenter, RemovalDuringAPostIsSafe) {
  NotificationCenter center;
  std::vector<std::string> calls;
  // The callback captures both tokens by reference because their values are known only once
  // addObserver has returned, which is before the first post.
  NotificationCenter::Token later = 0, self = 0;
  auto held = std::make_shared<std::string>("alive");
  self = center.addObserver("N", nullptr, [&, held](const Notification&) {
    center.removeObserver(self);
    center.removeObserver(later);
    calls.push_back(*held);  // the callback's captures outlive its own removal
  });
  later = center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("later"); });
  center.addObserver("N", nullptr, [&](const Notification&) {
    calls.push_back("last");
    // An observer added during a post has to wait for the next one. The second post therefore
    // calls it once, and the further observer added in that round is not heard.
    center.addObserver("N", nullptr, [&](const Notification&) { calls.push_back("added"); });
  });
  // The callback now holds the only reference to the text, so destroying the callback on removal
  // would destroy the text it is about to read.
  held.reset();
  center.post("N");
  EXPECT_EQ(calls, (std::vector<std::string>{"alive", "last"}));
  calls.clear();
  center.post("N");
  EXPECT_EQ(calls, (std::vector<std::string>{"last", "added"}));
}

TEST(NotificationCenter, PostingFromCallbacksAndThreads) {
  NotificationCenter center;
  std::atomic<int> count{0};
  // The inner post starts while the outer one is still being delivered, so the center cannot hold
  // a non-recursive lock while it calls observers.
  center.addObserver("Outer", nullptr, [&](const Notification&) { center.post("Inner"); });
  center.addObserver("Inner", nullptr, [&](const Notification&) { ++count; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        // Registering and removing around the post keeps the observer list changing while other
        // threads deliver from it.
        NotificationCenter::Token token = center.addObserver("Churn", nullptr, [](const Notification&) {});
        center.post("Outer");
        center.removeObserver(token);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // Eight threads post 200 times each, so 1600 deliveries are due. A lost or doubled one changes
  // the sum, and the counter is atomic because callbacks run on several threads at once.
  EXPECT_EQ(count.load(), 8 * 200);
}

TEST(NotificationCenter, DefaultCenterIsShared) {
  EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
}
