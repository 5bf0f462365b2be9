/*
 * Handles the calls on a single status: handlers look up the records they need, check the request
 * against them, write where needed and answer with rendered statuses. A retweet is a status of its
 * own that points at its original, so replies to and retweets of a retweet are moved to that
 * original. New ids are derived from the highest stored one, so choosing an id and inserting must
 * not interleave with another post. Handlers on User routes use call.viewer() without a null check
 * and rely on that access level to supply a user.
 */
#include "StatusEndpoints.h"

#include <cmath>
#include <cstdlib>

#include "DecimalText.h"
#include "GeoDistance.h"
#include "JsonRenderer.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Store.h"
#include "TextEntities.h"
#include "TimeFormat.h"

namespace veltrin::service {
namespace {

bool parseCoordinate(const std::string& text, double limit, double* value) {
  if (text.empty() || text.size() > 32) return false;
  char* end = nullptr;
  double v = readDecimal(text.c_str(), &end);
  // The whole text must be a number: 12.5x fails at the x. NaN and infinity are refused, and the
  // limit itself is allowed, so a latitude of 90 passes.
  if (!end || *end != '\0' || !std::isfinite(v) || std::fabs(v) > limit) return false;
  *value = v;
  return true;
}


// The step is 1000 to 1996, so a new id lies above the highest stored one: with 5000 stored and a
// time whose remainder is 3, the next is 6003.
uint64_t nextStatusId(Store& store) { return store.maxStatusId() + 1000 + static_cast<uint64_t>(TimeFormat::now() % 997); }

}  // namespace

std::string StatusEndpoints::cleanText(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Plain char may be signed, which would make the bytes of non-ASCII UTF-8 letters negative and
    // drop them in the test below.
    unsigned char u = static_cast<unsigned char>(c);
    // Tabs and carriage returns go too, so a CR LF pair becomes a single line feed.
    if (u < 0x20 && c != '\n') continue;
    if (u == 0x7F) continue;
    out.push_back(c);
  }
  size_t first = out.find_first_not_of(" \n");
  if (first == std::string::npos) return {};
  size_t last = out.find_last_not_of(" \n");
  return out.substr(first, last - first + 1);
}

std::vector<int64_t> StatusEndpoints::mentionedUserIds(Store& store, const std::string& text) {
  std::vector<int64_t> ids;
  for (const auto& mention : TextEntities::mentions(text)) {
    // Names with no user are skipped. A user mentioned twice may be listed twice, and insertStatus
    // ignores the repeat.
    if (auto user = store.userByScreenName(mention.text)) ids.push_back(user->id);
  }
  return ids;
}

void StatusEndpoints::add(Router& router, ServiceContext& c) {
  using A = Router::Access;
  router.add("GET", R"(/1/statuses/show(?:/(\d+))?\.json)", A::Optional, [&c](ApiCall& call) {
    uint64_t id = 0;
    // An id in the path wins over the id parameter.
    if (!ApiCall::parseId(call.capture(0).empty() ? call.param("id") : call.capture(0), &id)) {
      return call.error(404, "No status found with that ID.");
    }
    auto status = c.store.statusById(id);
    if (!status) return call.error(404, "No status found with that ID.");
    call.json(c.renderer.status(*status, call.viewerId()));
  });

  router.add("POST", R"(/1/statuses/update\.json)", A::User, [&c](ApiCall& call) {
    // Cleaning comes first so that the empty, length and duplicate checks see the text that will
    // be stored.
    std::string text = cleanText(call.param("status"));
    if (text.empty()) return call.error(403, "Status text is empty.");
    if (TextEntities::codePointLength(text) > 140) return call.error(403, "Status is over 140 characters.");
    const UserRecord& author = *call.viewer();
    // Only the author's latest status is compared, so posting A, then B, then A again is accepted.
    if (auto latest = c.store.latestStatusOf(author.id); latest && latest->text == text) {
      return call.error(403, "Status is a duplicate.");
    }
    StatusRecord status;
    status.id = nextStatusId(c.store);
    status.userId = author.id;
    status.text = text;
    status.createdAt = TimeFormat::now();
    // The either-or is evaluated before the question mark, so one of the two signs is enough for
    // the client source.
    status.source = call.has("source") || call.request().has_header("Authorization") ? kClientSource : "web";
    uint64_t replyTo = 0;
    // A missing, bad or unknown reply id does not fail the post; the status is stored as an
    // ordinary one.
    if (ApiCall::parseId(call.param("in_reply_to_status_id"), &replyTo) && replyTo != 0) {
      if (auto target = c.store.statusById(replyTo)) {
        // When the original of a retweet is gone, target becomes empty and the reply fields stay
        // unset.
        if (target->retweetedStatusId) target = c.store.statusById(target->retweetedStatusId);
        if (target) {
          auto targetAuthor = c.store.userById(target->userId);
          status.inReplyToStatusId = target->id;
          status.inReplyToUserId = target->userId;
          status.inReplyToScreenName = targetAuthor ? targetAuthor->screenName : "";
        }
      }
    }
    double lat = 0, lon = 0;
    // Both coordinates must be good; otherwise the post goes through without a position.
    if (parseCoordinate(call.param("lat"), 90, &lat) && parseCoordinate(call.param("long"), 180, &lon)) {
      status.latitude = lat;
      status.longitude = lon;
      // The nearest place closer than 50 km is chosen: distances of 30, 12 and 20 leave the one at
      // 12. With none that near, placeId stays unset.
      double best = 50.0;
      for (const auto& place : c.store.allPlaces()) {
        double d = GeoDistance::kilometres(lat, lon, place.latitude, place.longitude);
        if (d < best) {
          best = d;
          status.placeId = place.id;
        }
      }
    }
    if (!c.store.insertStatus(status, mentionedUserIds(c.store, text))) return call.error(500, "Could not store the status.");
    call.json(c.renderer.status(status, call.viewerId()));
  });

  router.add("POST", R"(/1/statuses/retweet/(\d+)\.json)", A::User, [&c](ApiCall& call) {
    uint64_t id = 0;
    if (!ApiCall::parseId(call.capture(0), &id)) return call.error(404, "No status found with that ID.");
    auto original = c.store.statusById(id);
    if (original && original->retweetedStatusId) original = c.store.statusById(original->retweetedStatusId);
    if (!original) return call.error(404, "No status found with that ID.");
    const UserRecord& me = *call.viewer();
    // Tested against the original, so retweeting someone's retweet of one's own status is refused
    // as well.
    if (original->userId == me.id || c.store.retweetBy(me.id, original->id)) {
      return call.error(403, "sharing is not permissible for this status (Share validations failed)");
    }
    auto author = c.store.userById(original->userId);
    StatusRecord retweet;
    retweet.id = nextStatusId(c.store);
    retweet.userId = me.id;
    retweet.createdAt = TimeFormat::now();
    retweet.source = kClientSource;
    retweet.retweetedStatusId = original->id;
    retweet.text = "RT @" + (author ? author->screenName : std::string()) + ": " + original->text;
    if (!c.store.insertStatus(retweet, {})) return call.error(500, "Could not store the status.");
    call.json(c.renderer.status(retweet, call.viewerId()));
  });

  router.add("GET", R"(/1/statuses/retweets/(\d+)\.json)", A::Optional, [&c](ApiCall& call) {
    uint64_t id = 0;
    if (!ApiCall::parseId(call.capture(0), &id) || !c.store.statusById(id)) {
      return call.error(404, "No status found with that ID.");
    }
    nlohmann::json out = nlohmann::json::array();
    // One lookup per user gives at most one retweet for each, in order of user id rather than
    // time.
    for (const auto& user : c.store.allUsers()) {
      if (auto rt = c.store.retweetBy(user.id, id)) out.push_back(c.renderer.status(*rt, call.viewerId()));
    }
    call.json(out);
  });

  router.add("POST", R"(/1/statuses/destroy/(\d+)\.json)", A::User, [&c](ApiCall& call) {
    uint64_t id = 0;
    if (!ApiCall::parseId(call.capture(0), &id)) return call.error(404, "No status found with that ID.");
    auto status = c.store.statusById(id);
    if (!status) return call.error(404, "No status found with that ID.");
    if (status->userId != call.viewer()->id) return call.error(403, "You may not delete another user's status.");
    // The reply is rendered before the delete, while the status and its related rows still exist.
    nlohmann::json reply = c.renderer.status(*status, call.viewerId());
    if (!c.store.deleteStatus(id)) return call.error(500, "Could not delete the status.");
    call.json(reply);
  });

  router.add("POST", R"(/1/favorites/(create|destroy)/(\d+)\.json)", A::User, [&c](ApiCall& call) {
    uint64_t id = 0;
    if (!ApiCall::parseId(call.capture(1), &id)) return call.error(404, "No status found with that ID.");
    auto status = c.store.statusById(id);
    if (!status) return call.error(404, "No status found with that ID.");
    int64_t me = call.viewer()->id;
    if (call.capture(0) == "create") {
      // False means that no row was added, so a failed write gets the same answer as an existing
      // mark.
      if (!c.store.addFavorite(me, id, TimeFormat::now())) return call.error(403, "You have already favorited this status.");
    } else {
      if (!c.store.removeFavorite(me, id)) return call.error(403, "You have not favorited this status.");
    }
    call.json(c.renderer.status(*status, call.viewerId()));
  });
}

}  // namespace veltrin::service
