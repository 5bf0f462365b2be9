/*
 * Turns records from the store into the JSON of the replies. The write methods append to one
 * JsonWriter and nest in each other, a status writing its entities, place, author and original;
 * the methods returning json run them and parse the text back, while statuses hands out the text
 * itself. Lists, messages and search results are built as json values directly. Lookups go through
 * a RenderCache made for one call and one viewer, whereas userCache_ outlives calls and is emptied
 * when the store's generation changes.
 */
#include "JsonRenderer.h"

#include "DecimalText.h"
#include "JsonWriter.h"
#include "RenderCache.h"
#include "SeedGenerator.h"
#include "Store.h"
#include "TextEntities.h"
#include "TimeFormat.h"

namespace veltrin::service {

using nlohmann::json;

JsonRenderer::JsonRenderer(Store& store, std::string publicBase) : store_(store), publicBase_(std::move(publicBase)) {}

std::string JsonRenderer::expand(const std::string& storedText) const {
  std::string hostPort = publicBase_.substr(publicBase_.find("://") + 3);
  std::string out;
  out.reserve(storedText.size() + 16);
  for (char c : storedText) {
    // Stored text carries a one-character marker where the host belongs, so the address is settled
    // at rendering and the stored text stays the same whatever the port.
    if (c == SeedGenerator::kHostMarker[0]) {
      out += hostPort;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The version is part of the path, so a new avatarVersion gives a new URL. User 7 with version 2,
// size "normal" and no type ends in "/images/avatars/7/2_normal.png".
std::string JsonRenderer::avatarUrl(const UserRecord& user, const std::string& size) const {
  return publicBase_ + "/images/avatars/" + std::to_string(user.id) + "/" + std::to_string(user.avatarVersion) + "_" +
         size + "." + (user.avatarType.empty() ? "png" : user.avatarType);
}

// Returns the part of a user that is the same for every viewer, rendered once and kept as two
// halves. The reference points into userCache_, so it must not be used after the cache is cleared.
const JsonRenderer::UserText& JsonRenderer::baseUser(const UserRecord& user, RenderCache& cache) {
  if (cacheGeneration_ != store_.generation()) {
    userCache_.clear();
    cacheGeneration_ = store_.generation();
  }
  // The key is the id alone, so a changed name, avatar or count shows up only once the store's
  // generation has moved.
  auto it = userCache_.find(user.id);
  if (it != userCache_.end()) return it->second;
  const UserCounts& counts = cache.counts(user.id);
  // Members in byte order of their names; "following" depends on the viewer and goes between the two.
  JsonWriter before;
  before.beginObject();
  before.key("contributors_enabled").value(false);
  before.key("created_at").value(TimeFormat::rest(user.createdAt));
  before.key("description").value(user.description);
  before.key("favourites_count").value(counts.favourites);
  before.key("follow_request_sent").value(false);
  before.key("followers_count").value(counts.followers);
  // This half opens no object: its members continue the one begun in the first half, and writeUser
  // closes it.
  JsonWriter after;
  after.key("friends_count").value(counts.friends);
  after.key("geo_enabled").value(user.geoEnabled);
  after.key("id").value(user.id);
  after.key("id_str").value(std::to_string(user.id));
  after.key("lang").value("en");
  after.key("listed_count").value(counts.listed);
  after.key("location").value(user.location);
  after.key("name").value(user.name);
  after.key("notifications").value(false);
  after.key("profile_background_color").value("C0DEED");
  after.key("profile_image_url").value(avatarUrl(user, "normal"));
  after.key("profile_link_color").value("0084B4");
  after.key("profile_text_color").value("333333");
  after.key("protected").value(false);
  after.key("screen_name").value(user.screenName);
  after.key("statuses_count").value(counts.statuses);
  after.key("time_zone").value("London");
  if (user.url.empty()) {
    after.key("url").null();
  } else {
    after.key("url").value(user.url);
  }
  after.key("utc_offset").value(0);
  after.key("verified").value(user.verified);
  // The comma is added here because "following" comes next; that member brings its own trailing
  // comma for the half after it.
  return userCache_.emplace(user.id, UserText{before.text() + ",", after.text()}).first->second;
}

void JsonRenderer::writeUser(JsonWriter& out, const UserRecord& user, RenderCache& cache, bool withStatus) {
  const UserText& text = baseUser(user, cache);
  out.raw(text.beforeFollowing);
  out.text() += cache.viewerFollows(user.id) ? "\"following\":true," : "\"following\":false,";
  out.text() += text.afterFollowing;
  // Both cached halves are already copied out by now, so it does no harm if the nested status
  // calls baseUser and the cache changes.
  if (withStatus) {
    if (auto latest = store_.latestStatusOf(user.id)) {
      out.key("status");
      // Written without its author, who is the user being rendered. If the status is a retweet,
      // its original still carries an author, but that one is written without a latest status, so
      // the nesting ends.
      writeStatus(out, *latest, cache, false);
    }
  }
  out.endObject();
}

json JsonRenderer::user(const UserRecord& user, std::optional<int64_t> viewer, bool withStatus) {
  RenderCache cache(store_, viewer);
  return this->user(user, cache, withStatus);
}

json JsonRenderer::user(const UserRecord& user, RenderCache& cache, bool withStatus) {
  JsonWriter out;
  writeUser(out, user, cache, withStatus);
  // Parsing the written text back keeps one definition of a user's members for both the json and
  // the text replies.
  return json::parse(out.text());
}

json JsonRenderer::user(int64_t userId, std::optional<int64_t> viewer) {
  auto record = store_.userById(userId);
  // An unknown id gives JSON null rather than an error.
  if (!record) return nullptr;
  return user(*record, viewer);
}

// The text is used as given, without expand, and the indices count positions in exactly that text.
// No viewer is needed, since entities are the same for everyone.
json JsonRenderer::entities(const std::string& text) {
  RenderCache cache(store_, std::nullopt);
  JsonWriter out;
  writeEntities(out, text, cache);
  return json::parse(out.text());
}

void JsonRenderer::writeEntities(JsonWriter& out, const std::string& text, RenderCache& cache) {
  out.beginObject();
  out.key("hashtags").beginArray();
  for (const auto& e : TextEntities::hashtags(text)) {
    out.beginObject().key("indices").beginArray().value(e.start).value(e.end).endArray();
    out.key("text").value(e.text).endObject();
  }
  out.endArray();
  out.key("urls").beginArray();
  for (const auto& e : TextEntities::urls(text)) {
    out.beginObject().key("expanded_url").null();
    out.key("indices").beginArray().value(e.start).value(e.end).endArray();
    out.key("url").value(e.text).endObject();
  }
  out.endArray();
  out.key("user_mentions").beginArray();
  for (const auto& e : TextEntities::mentions(text)) {
    const auto& u = cache.userByName(e.text);
    // A mention counts only if the name belongs to a user; other names after an @ stay plain text
    // and get no entry.
    if (!u) continue;
    out.beginObject().key("id").value(u->id).key("id_str").value(std::to_string(u->id));
    out.key("indices").beginArray().value(e.start).value(e.end).endArray();
    out.key("name").value(u->name).key("screen_name").value(u->screenName).endObject();
  }
  out.endArray();
  out.endObject();
}

json JsonRenderer::place(const PlaceRecord& p) {
  JsonWriter out;
  writePlace(out, p);
  return json::parse(out.text());
}

void JsonRenderer::writePlace(JsonWriter& out, const PlaceRecord& p) {
  // The box reaches 0.05 degrees to each side of the place. At longitude 10 and latitude 50 it
  // runs from 9.95 to 10.05 and from 49.95 to 50.05.
  const double d = 0.05;
  out.beginObject();
  out.key("attributes").beginObject().endObject();
  out.key("bounding_box").beginObject().key("coordinates").beginArray().beginArray();
  // The corners go south-west, south-east, north-east, north-west, longitude first, and the first
  // is not repeated at the end. The outer of the two arrays is the polygon's list of rings.
  for (auto [x, y] : {std::pair{-d, -d}, {d, -d}, {d, d}, {-d, d}}) {
    out.beginArray().value(p.longitude + x).value(p.latitude + y).endArray();
  }
  out.endArray().endArray().key("type").value("Polygon").endObject();
  out.key("country").value(p.country);
  out.key("country_code").value(p.countryCode);
  out.key("full_name").value(p.fullName);
  out.key("id").value(p.id);
  out.key("name").value(p.name);
  out.key("place_type").value(p.placeType);
  out.key("url").value(publicBase_ + "/1/geo/id/" + p.id + ".json");
  out.endObject();
}

json JsonRenderer::status(const StatusRecord& s, std::optional<int64_t> viewer, bool withUser) {
  RenderCache cache(store_, viewer);
  return status(s, cache, withUser);
}

json JsonRenderer::status(const StatusRecord& s, RenderCache& cache, bool withUser) {
  JsonWriter out;
  writeStatus(out, s, cache, withUser);
  return json::parse(out.text());
}

void JsonRenderer::writeStatus(JsonWriter& out, const StatusRecord& s, RenderCache& cache, bool withUser) {
  // The host is filled in before anything is measured, because it is longer than its marker and
  // would shift the entity indices that follow it.
  std::string text = expand(s.text);
  // This tests whether both values are present, not what they are, so a position on the equator or
  // the zero meridian still counts.
  bool located = s.latitude && s.longitude;
  auto point = [&out](double first, double second) {
    out.beginObject().key("coordinates").beginArray().value(first).value(second).endArray();
    out.key("type").value("Point").endObject();
  };
  out.beginObject();
  out.key("contributors").null();
  out.key("coordinates");
  // The two position members differ in order: for latitude 51.5 and longitude -0.1, "coordinates"
  // holds [-0.1, 51.5] and "geo" holds [51.5, -0.1]. The cast to void gives both branches of the
  // conditional the same type.
  located ? point(*s.longitude, *s.latitude) : void(out.null());
  out.key("created_at").value(TimeFormat::rest(s.createdAt));
  out.key("entities");
  writeEntities(out, text, cache);
  out.key("favorited").value(cache.favorited(s.id));
  out.key("geo");
  located ? point(*s.latitude, *s.longitude) : void(out.null());
  out.key("id").value(s.id);
  out.key("id_str").value(std::to_string(s.id));
  s.inReplyToScreenName.empty() ? out.key("in_reply_to_screen_name").null()
                                : out.key("in_reply_to_screen_name").value(s.inReplyToScreenName);
  // An id of 0 means the status answers nothing; the number and its string form must turn null
  // together.
  if (s.inReplyToStatusId) {
    out.key("in_reply_to_status_id").value(s.inReplyToStatusId);
    out.key("in_reply_to_status_id_str").value(std::to_string(s.inReplyToStatusId));
  } else {
    out.key("in_reply_to_status_id").null().key("in_reply_to_status_id_str").null();
  }
  if (s.inReplyToUserId) {
    out.key("in_reply_to_user_id").value(s.inReplyToUserId);
    out.key("in_reply_to_user_id_str").value(std::to_string(s.inReplyToUserId));
  } else {
    out.key("in_reply_to_user_id").null().key("in_reply_to_user_id_str").null();
  }
  out.key("place");
  // An empty id skips the lookup and leaves the pointer null; an id the cache cannot resolve
  // leaves the optional empty. Either way the member is null.
  const std::optional<PlaceRecord>* place = s.placeId.empty() ? nullptr : &cache.place(s.placeId);
  place && *place ? writePlace(out, **place) : void(out.null());
  // A retweet shows the count of its original: if status 20 retweets status 10, both report the
  // count of 10.
  out.key("retweet_count").value(cache.retweetCount(s.retweetedStatusId ? s.retweetedStatusId : s.id));
  // The flag is false on a retweet itself; whether the viewer retweeted the original is told
  // inside "retweeted_status".
  out.key("retweeted").value(!s.retweetedStatusId && cache.retweetedByViewer(s.id));
  if (s.retweetedStatusId) {
    // If the original cannot be found the member is left out, not null. The reference is held
    // while the nested call uses the same cache, so the cache must keep its entries in place.
    if (const auto& inner = cache.status(s.retweetedStatusId)) {
      out.key("retweeted_status");
      writeStatus(out, *inner, cache, true);
    }
  }
  out.key("source").value(s.source);
  // Escaping comes last, since the entity indices above were counted on the unescaped text.
  out.key("text").value(TextEntities::escapeText(text));
  out.key("truncated").value(false);
  if (withUser) {
    if (const auto& author = cache.user(s.userId)) {
      out.key("user");
      writeUser(out, *author, cache, false);
    }
  }
  out.endObject();
}

// Loads in bulk what writeStatus would otherwise look up one by one. It takes two rounds, because
// the names mentioned in retweeted originals are known only once the first round has made those
// originals available.
void JsonRenderer::prefetch(const std::vector<StatusRecord>& list, RenderCache& cache) {
  auto namesIn = [](const std::vector<StatusRecord>& statuses) {
    std::vector<std::string> names;
    for (const auto& s : statuses) {
      for (auto& e : TextEntities::mentions(s.text)) names.push_back(std::move(e.text));
    }
    return names;
  };
  cache.prefetch(list, namesIn(list));
  std::vector<StatusRecord> inner;
  for (const auto& s : list) {
    if (!s.retweetedStatusId) continue;
    if (const auto& original = cache.status(s.retweetedStatusId)) inner.push_back(*original);
  }
  cache.prefetch({}, namesIn(inner));
  // The same check as in baseUser has to come before the loop below, or users held from an older
  // generation would pass for cached and miss the bulk load of their counts.
  if (cacheGeneration_ != store_.generation()) {
    userCache_.clear();
    cacheGeneration_ = store_.generation();
  }
  std::vector<int64_t> uncached;
  for (int64_t id : cache.knownUserIds()) {
    // A user whose text is already held needs no counts, as baseUser returns before it asks for
    // them.
    if (!userCache_.count(id)) uncached.push_back(id);
  }
  cache.prefetchCounts(uncached);
}

std::string JsonRenderer::statuses(const std::vector<StatusRecord>& list, std::optional<int64_t> viewer) {
  RenderCache cache(store_, viewer);
  prefetch(list, cache);
  JsonWriter out;
  // A starting guess of 1600 bytes for each status, so 20 statuses reserve 32000; a longer reply
  // simply grows the string.
  out.text().reserve(list.size() * 1600);
  out.beginArray();
  for (const auto& s : list) writeStatus(out, s, cache, true);
  out.endArray();
  // The text goes out without being parsed, which spares long timelines a round trip through json.
  // The move is needed because text() gives a reference into the writer, which would otherwise be
  // copied.
  return std::move(out.text());
}

json JsonRenderer::list(const ListRecord& l, std::optional<int64_t> viewer) {
  RenderCache cache(store_, viewer);
  const auto& owner = cache.user(l.ownerId);
  std::string ownerName = owner ? owner->screenName : std::string();
  // With no owner record the name is empty, so slug "news" gives the full name "@/news" and the
  // user is null. Without a viewer, "following" is false and the store is not asked.
  return {{"id", l.id},
          {"id_str", std::to_string(l.id)},
          {"name", l.name},
          {"full_name", "@" + ownerName + "/" + l.slug},
          {"slug", l.slug},
          {"description", l.description},
          {"subscriber_count", store_.listSubscriberCount(l.id)},
          {"member_count", store_.listMemberCount(l.id)},
          {"uri", "/" + ownerName + "/" + l.slug},
          {"mode", l.mode},
          {"created_at", TimeFormat::rest(l.createdAt)},
          {"following", viewer ? store_.isListSubscriber(l.id, *viewer) : false},
          {"user", owner ? user(*owner, cache, false) : json(nullptr)}};
}

json JsonRenderer::message(const MessageRecord& m) {
  RenderCache cache(store_, std::nullopt);
  const auto& sender = cache.user(m.senderId);
  const auto& recipient = cache.user(m.recipientId);
  // The text is expanded before it is escaped, as for a status. A sender or recipient with no
  // record leaves an empty screen name and a null user, while the ids are still given.
  return {{"id", m.id},
          {"id_str", std::to_string(m.id)},
          {"text", TextEntities::escapeText(expand(m.text))},
          {"created_at", TimeFormat::rest(m.createdAt)},
          {"sender_id", m.senderId},
          {"sender_id_str", std::to_string(m.senderId)},
          {"sender_screen_name", sender ? sender->screenName : ""},
          {"recipient_id", m.recipientId},
          {"recipient_id_str", std::to_string(m.recipientId)},
          {"recipient_screen_name", recipient ? recipient->screenName : ""},
          {"sender", sender ? user(*sender, cache, false) : json(nullptr)},
          {"recipient", recipient ? user(*recipient, cache, false) : json(nullptr)}};
}

json JsonRenderer::searchResult(const StatusRecord& s) {
  auto author = store_.userById(s.userId);
  // Search has its own flat form: the author appears as "from_user" fields instead of a nested
  // user, dates use the search format, and the source is HTML-escaped, unlike in writeStatus.
  json j = {{"created_at", TimeFormat::search(s.createdAt)},
            {"id", s.id},
            {"id_str", std::to_string(s.id)},
            {"text", TextEntities::escapeText(expand(s.text))},
            {"source", TextEntities::escapeHtml(s.source)},
            {"from_user", author ? author->screenName : ""},
            {"from_user_id", s.userId},
            {"from_user_id_str", std::to_string(s.userId)},
            {"to_user", s.inReplyToScreenName.empty() ? json(nullptr) : json(s.inReplyToScreenName)},
            {"to_user_id", s.inReplyToUserId ? json(s.inReplyToUserId) : json(nullptr)},
            {"to_user_id_str", s.inReplyToUserId ? json(std::to_string(s.inReplyToUserId)) : json(nullptr)},
            {"profile_image_url", author ? avatarUrl(*author, "normal") : ""},
            {"iso_language_code", "en"},
            {"metadata", {{"result_type", "recent"}}},
            {"geo", nullptr}};
  // This replaces the null "geo" set above, latitude first. Latitude 51.5 and longitude -0.12 give
  // the location "ÜT: 51.500000,-0.120000". Without a position the author's profile location is
  // used, and without an author the member is absent.
  if (s.latitude && s.longitude) {
    j["geo"] = {{"type", "Point"}, {"coordinates", {*s.latitude, *s.longitude}}};
    j["location"] = "ÜT: " + writeDecimal(*s.latitude, 6) + "," + writeDecimal(*s.longitude, 6);
  } else if (author) {
    j["location"] = author->location;
  }
  return j;
}

json JsonRenderer::savedSearch(const SavedSearchRecord& s) {
  // The query serves as the name too, since a saved search has no title of its own here.
  return {{"id", s.id},
          {"id_str", std::to_string(s.id)},
          {"name", s.query},
          {"query", s.query},
          {"position", nullptr},
          {"created_at", TimeFormat::rest(s.createdAt)}};
}

}  // namespace veltrin::service
