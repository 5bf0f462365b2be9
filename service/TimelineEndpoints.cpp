#include "TimelineEndpoints.h"

#include "JsonRenderer.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Store.h"
#include "UserLookup.h"

namespace veltrin::service {

void TimelineEndpoints::add(Router& router, ServiceContext& c) {
  using A = Router::Access;
  router.add("GET", R"(/1/statuses/home_timeline\.json)", A::User, [&c](ApiCall& call) {
    call.jsonText(c.renderer.statuses(c.store.homeTimeline(call.viewer()->id, call.paging(20, 200)), call.viewerId()));
  });
  router.add("GET", R"(/1/statuses/friends_timeline\.json)", A::User, [&c](ApiCall& call) {
    call.jsonText(c.renderer.statuses(c.store.homeTimeline(call.viewer()->id, call.paging(20, 200)), call.viewerId()));
  });
  router.add("GET", R"(/1/statuses/mentions\.json)", A::User, [&c](ApiCall& call) {
    call.jsonText(c.renderer.statuses(c.store.mentions(call.viewer()->id, call.paging(20, 200)), call.viewerId()));
  });
  router.add("GET", R"(/1/statuses/public_timeline\.json)", A::Optional, [&c](ApiCall& call) {
    Paging paging;
    paging.count = 20;
    call.jsonText(c.renderer.statuses(c.store.publicTimeline(paging), call.viewerId()));
  });
  router.add("GET", R"(/1/statuses/user_timeline(?:/([^/]+))?\.json)", A::Optional, [&c](ApiCall& call) {
    std::optional<UserRecord> user;
    if (!call.capture(0).empty()) {
      user = UserLookup::byText(c.store, call.capture(0));
    } else if (UserLookup::namesUser(call)) {
      user = UserLookup::fromParameters(c.store, call);
    } else {
      user = call.viewer();
    }
    if (!user) {
      if (!UserLookup::namesUser(call) && call.capture(0).empty()) return call.error(401, "Could not authenticate you.");
      return call.error(404, "Not found");
    }
    call.jsonText(c.renderer.statuses(c.store.userTimeline(user->id, call.paging(20, 200)), call.viewerId()));
  });
  router.add("GET", R"(/1/statuses/retweeted_by_me\.json)", A::User, [&c](ApiCall& call) {
    call.jsonText(c.renderer.statuses(c.store.retweetedBy(call.viewer()->id, call.paging(20, 100)), call.viewerId()));
  });
  router.add("GET", R"(/1/statuses/retweeted_to_me\.json)", A::User, [&c](ApiCall& call) {
    call.jsonText(c.renderer.statuses(c.store.retweetedTo(call.viewer()->id, call.paging(20, 100)), call.viewerId()));
  });
  router.add("GET", R"(/1/statuses/retweets_of_me\.json)", A::User, [&c](ApiCall& call) {
    call.jsonText(c.renderer.statuses(c.store.retweetsOf(call.viewer()->id, call.paging(20, 100)), call.viewerId()));
  });
  router.add("GET", R"(/1/favorites(?:/([^/]+))?\.json)", A::User, [&c](ApiCall& call) {
    std::optional<UserRecord> user = call.viewer();
    std::string named = !call.capture(0).empty() ? call.capture(0) : call.param("id");
    if (!named.empty()) user = UserLookup::byText(c.store, named);
    if (!user) return call.error(404, "Not found");
    Paging paging = call.paging(20, 200);
    if (!call.has("count")) paging.count = 20;
    call.jsonText(c.renderer.statuses(c.store.favoritesOf(user->id, paging), call.viewerId()));
  });
}

}  // namespace veltrin::service
