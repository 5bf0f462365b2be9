/*
 * Registers the timeline and favourites routes. Each handler settles whose statuses are wanted,
 * asks the store for one page and hands it to answerWithPage, which replies with JSON or with 304.
 * The handlers keep a reference to the service context, so it must outlive the router.
 */
#include "TimelineEndpoints.h"

#include <algorithm>

#include "JsonRenderer.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Store.h"
#include "TimeFormat.h"
#include "UserLookup.h"

namespace veltrin::service {

namespace {

// A timeline page carries its newest status's time as Last-Modified; a client that sends it back in
// If-Modified-Since gets 304 and no body while nothing newer is on the page.
void answerWithPage(ApiCall& call, ServiceContext& c, const std::vector<StatusRecord>& page) {
  // The maximum is searched for, so the result does not depend on the page's order.
  int64_t newest = 0;
  for (const auto& status : page) newest = std::max(newest, status.createdAt);
  if (call.request().has_header("If-Modified-Since")) {
    auto since = TimeFormat::parseHttp(call.request().get_header_value("If-Modified-Since"));
    // HTTP dates carry whole seconds, so a client returning the Last-Modified it was given
    // compares equal and gets the 304. A date that cannot be read is ignored and the page is sent.
    if (since && newest <= *since) return call.notModified();
  }
  // An empty page has no newest time; the header would otherwise claim 1970.
  if (!page.empty()) call.response().set_header("Last-Modified", TimeFormat::http(newest));
  call.jsonText(c.renderer.statuses(page, call.viewerId()));
}

}  // namespace

void TimelineEndpoints::add(Router& router, ServiceContext& c) {
  using A = Router::Access;
  // The viewer's own timelines: a page of the store's query for the signed-in user.
  struct ViewerTimeline {
    const char* path;
    // A pointer to a Store member function, which lets one handler serve every row of the table.
    std::vector<StatusRecord> (Store::*query)(int64_t, const Paging&);
    int maxCount;
  };
  // The home and friends paths run the same query. Dots are escaped because the paths are regular
  // expressions.
  static const ViewerTimeline kViewerTimelines[] = {
      {R"(/1/statuses/home_timeline\.json)", &Store::homeTimeline, 200},
      {R"(/1/statuses/friends_timeline\.json)", &Store::homeTimeline, 200},
      {R"(/1/statuses/mentions\.json)", &Store::mentions, 200},
      {R"(/1/statuses/retweeted_by_me\.json)", &Store::retweetedBy, 100},
      {R"(/1/statuses/retweeted_to_me\.json)", &Store::retweetedTo, 100},
      {R"(/1/statuses/retweets_of_me\.json)", &Store::retweetsOf, 100},
  };
  for (const ViewerTimeline& timeline : kViewerTimelines) {
    router.add("GET", timeline.path, A::User, [&c, timeline](ApiCall& call) {
      // viewer() is dereferenced without a test, so this relies on A::User admitting only calls
      // that have a viewer.
      answerWithPage(call, c, (c.store.*timeline.query)(call.viewer()->id, call.paging(20, timeline.maxCount)));
    });
  }
  router.add("GET", R"(/1/statuses/public_timeline\.json)", A::Optional, [&c](ApiCall& call) {
    // Built here and not from the call, so request parameters do not alter this page.
    Paging paging;
    paging.count = 20;
    answerWithPage(call, c, c.store.publicTimeline(paging));
  });
  router.add("GET", R"(/1/statuses/user_timeline(?:/([^/]+))?\.json)", A::Optional, [&c](ApiCall& call) {
    std::optional<UserRecord> user;
    // The name in the path wins over the parameters, and the viewer is the last resort:
    // user_timeline/bob.json shows bob whoever is signed in.
    if (!call.capture(0).empty()) {
      user = UserLookup::byText(c.store, call.capture(0));
    } else if (UserLookup::namesUser(call)) {
      user = UserLookup::fromParameters(c.store, call);
    } else {
      user = call.viewer();
    }
    if (!user) {
      // With nobody named, the missing user is the viewer, hence 401; a named user who was not
      // found is a 404.
      if (!UserLookup::namesUser(call) && call.capture(0).empty()) return call.error(401, "Could not authenticate you.");
      return call.error(404, "Not found");
    }
    answerWithPage(call, c, c.store.userTimeline(user->id, call.paging(20, 200)));
  });
  router.add("GET", R"(/1/favorites(?:/([^/]+))?\.json)", A::User, [&c](ApiCall& call) {
    std::optional<UserRecord> user = call.viewer();
    // The path comes first, then the id parameter; with neither, the viewer's own favourites are
    // shown.
    std::string named = !call.capture(0).empty() ? call.capture(0) : call.param("id");
    if (!named.empty()) user = UserLookup::byText(c.store, named);
    if (!user) return call.error(404, "Not found");
    Paging paging = call.paging(20, 200);
    // Without a count parameter the page size is set to 20, whatever paging() returned.
    if (!call.has("count")) paging.count = 20;
    answerWithPage(call, c, c.store.favoritesOf(user->id, paging));
  });
}

}  // namespace veltrin::service
