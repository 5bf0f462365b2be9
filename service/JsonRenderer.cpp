#include "JsonRenderer.h"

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
    if (c == SeedGenerator::kHostMarker[0]) {
      out += hostPort;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string JsonRenderer::avatarUrl(const UserRecord& user, const std::string& size) const {
  return publicBase_ + "/images/avatars/" + std::to_string(user.id) + "/" + std::to_string(user.avatarVersion) + "_" +
         size + "." + (user.avatarType.empty() ? "png" : user.avatarType);
}

const json& JsonRenderer::baseUser(const UserRecord& user, RenderCache& cache) {
  if (cacheGeneration_ != store_.generation()) {
    userCache_.clear();
    cacheGeneration_ = store_.generation();
  }
  auto it = userCache_.find(user.id);
  if (it != userCache_.end()) return it->second;
  const UserCounts& counts = cache.counts(user.id);
  json j = {
      {"id", user.id},
      {"id_str", std::to_string(user.id)},
      {"name", user.name},
      {"screen_name", user.screenName},
      {"location", user.location},
      {"description", user.description},
      {"url", user.url.empty() ? json(nullptr) : json(user.url)},
      {"profile_image_url", avatarUrl(user, "normal")},
      {"protected", false},
      {"followers_count", counts.followers},
      {"friends_count", counts.friends},
      {"statuses_count", counts.statuses},
      {"favourites_count", counts.favourites},
      {"listed_count", counts.listed},
      {"created_at", TimeFormat::rest(user.createdAt)},
      {"utc_offset", 0},
      {"time_zone", "London"},
      {"geo_enabled", user.geoEnabled},
      {"verified", user.verified},
      {"lang", "en"},
      {"contributors_enabled", false},
      {"profile_background_color", "C0DEED"},
      {"profile_text_color", "333333"},
      {"profile_link_color", "0084B4"},
      {"notifications", false},
      {"follow_request_sent", false},
  };
  return userCache_.emplace(user.id, std::move(j)).first->second;
}

json JsonRenderer::user(const UserRecord& user, std::optional<int64_t> viewer, bool withStatus) {
  RenderCache cache(store_, viewer);
  return this->user(user, cache, withStatus);
}

json JsonRenderer::user(const UserRecord& user, RenderCache& cache, bool withStatus) {
  json j = baseUser(user, cache);
  j["following"] = cache.viewerFollows(user.id);
  if (withStatus) {
    if (auto latest = store_.latestStatusOf(user.id)) j["status"] = status(*latest, cache, false);
  }
  return j;
}

json JsonRenderer::user(int64_t userId, std::optional<int64_t> viewer) {
  auto record = store_.userById(userId);
  if (!record) return nullptr;
  return user(*record, viewer);
}

json JsonRenderer::entities(const std::string& text) {
  RenderCache cache(store_, std::nullopt);
  return entities(text, cache);
}

json JsonRenderer::entities(const std::string& text, RenderCache& cache) {
  json urls = json::array(), mentions = json::array(), tags = json::array();
  for (const auto& e : TextEntities::urls(text)) {
    urls.push_back({{"url", e.text}, {"expanded_url", nullptr}, {"indices", {e.start, e.end}}});
  }
  for (const auto& e : TextEntities::mentions(text)) {
    json m = {{"screen_name", e.text}, {"indices", {e.start, e.end}}};
    if (const auto& u = cache.userByName(e.text)) {
      m["screen_name"] = u->screenName;
      m["name"] = u->name;
      m["id"] = u->id;
      m["id_str"] = std::to_string(u->id);
      mentions.push_back(m);
    }
  }
  for (const auto& e : TextEntities::hashtags(text)) tags.push_back({{"text", e.text}, {"indices", {e.start, e.end}}});
  return {{"urls", urls}, {"user_mentions", mentions}, {"hashtags", tags}};
}

json JsonRenderer::place(const PlaceRecord& p) {
  const double d = 0.05;
  json ring = json::array({json::array({p.longitude - d, p.latitude - d}), json::array({p.longitude + d, p.latitude - d}),
                           json::array({p.longitude + d, p.latitude + d}), json::array({p.longitude - d, p.latitude + d})});
  return {{"id", p.id},
          {"url", publicBase_ + "/1/geo/id/" + p.id + ".json"},
          {"place_type", p.placeType},
          {"name", p.name},
          {"full_name", p.fullName},
          {"country_code", p.countryCode},
          {"country", p.country},
          {"bounding_box", {{"type", "Polygon"}, {"coordinates", json::array({ring})}}},
          {"attributes", json::object()}};
}

json JsonRenderer::status(const StatusRecord& s, std::optional<int64_t> viewer, bool withUser) {
  RenderCache cache(store_, viewer);
  return status(s, cache, withUser);
}

json JsonRenderer::status(const StatusRecord& s, RenderCache& cache, bool withUser) {
  std::string text = expand(s.text);
  json j = {
      {"created_at", TimeFormat::rest(s.createdAt)},
      {"id", s.id},
      {"id_str", std::to_string(s.id)},
      {"text", TextEntities::escapeText(text)},
      {"source", s.source},
      {"truncated", false},
      {"favorited", cache.favorited(s.id)},
      {"retweeted", !s.retweetedStatusId && cache.retweetedByViewer(s.id)},
      {"retweet_count", cache.retweetCount(s.retweetedStatusId ? s.retweetedStatusId : s.id)},
      {"in_reply_to_status_id", s.inReplyToStatusId ? json(s.inReplyToStatusId) : json(nullptr)},
      {"in_reply_to_status_id_str", s.inReplyToStatusId ? json(std::to_string(s.inReplyToStatusId)) : json(nullptr)},
      {"in_reply_to_user_id", s.inReplyToUserId ? json(s.inReplyToUserId) : json(nullptr)},
      {"in_reply_to_user_id_str", s.inReplyToUserId ? json(std::to_string(s.inReplyToUserId)) : json(nullptr)},
      {"in_reply_to_screen_name", s.inReplyToScreenName.empty() ? json(nullptr) : json(s.inReplyToScreenName)},
      {"geo", nullptr},
      {"coordinates", nullptr},
      {"place", nullptr},
      {"contributors", nullptr},
      {"entities", entities(text, cache)},
  };
  if (s.latitude && s.longitude) {
    j["geo"] = {{"type", "Point"}, {"coordinates", {*s.latitude, *s.longitude}}};
    j["coordinates"] = {{"type", "Point"}, {"coordinates", {*s.longitude, *s.latitude}}};
  }
  if (!s.placeId.empty()) {
    if (const auto& p = cache.place(s.placeId)) j["place"] = place(*p);
  }
  if (withUser) {
    if (const auto& author = cache.user(s.userId)) j["user"] = user(*author, cache, false);
  }
  if (s.retweetedStatusId) {
    if (const auto& inner = cache.status(s.retweetedStatusId)) j["retweeted_status"] = status(*inner, cache, true);
  }
  return j;
}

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
  if (cacheGeneration_ != store_.generation()) {
    userCache_.clear();
    cacheGeneration_ = store_.generation();
  }
  std::vector<int64_t> uncached;
  for (int64_t id : cache.knownUserIds()) {
    if (!userCache_.count(id)) uncached.push_back(id);
  }
  cache.prefetchCounts(uncached);
}

json JsonRenderer::statuses(const std::vector<StatusRecord>& list, std::optional<int64_t> viewer) {
  RenderCache cache(store_, viewer);
  prefetch(list, cache);
  json out = json::array();
  for (const auto& s : list) out.push_back(status(s, cache, true));
  return out;
}

json JsonRenderer::list(const ListRecord& l, std::optional<int64_t> viewer) {
  RenderCache cache(store_, viewer);
  const auto& owner = cache.user(l.ownerId);
  std::string ownerName = owner ? owner->screenName : std::string();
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
          {"following", viewer ? store_.isListSubscriber(l.id, *viewer) : false},
          {"user", owner ? user(*owner, cache, false) : json(nullptr)}};
}

json JsonRenderer::message(const MessageRecord& m) {
  RenderCache cache(store_, std::nullopt);
  const auto& sender = cache.user(m.senderId);
  const auto& recipient = cache.user(m.recipientId);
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
  if (s.latitude && s.longitude) {
    j["geo"] = {{"type", "Point"}, {"coordinates", {*s.latitude, *s.longitude}}};
    char buf[80];
    std::snprintf(buf, sizeof buf, "ÜT: %.6f,%.6f", *s.latitude, *s.longitude);
    j["location"] = buf;
  } else if (author) {
    j["location"] = author->location;
  }
  return j;
}

json JsonRenderer::savedSearch(const SavedSearchRecord& s) {
  return {{"id", s.id},
          {"id_str", std::to_string(s.id)},
          {"name", s.query},
          {"query", s.query},
          {"position", nullptr},
          {"created_at", TimeFormat::rest(s.createdAt)}};
}

}  // namespace veltrin::service
