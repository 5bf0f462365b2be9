/*
 * Serves status search, trending tags and saved searches. A search request is parsed into a Query,
 * and the statuses from the store are then tested one by one in memory by matches, with both sides
 * folded by searchFold so that they compare alike. Trends are counted afresh on each request from
 * the hashtags of recent statuses; topTags ranks them and trendList shapes them for the reply.
 * Both paths rely on the store returning newest statuses first. Saved searches belong to the
 * signed-in user and are stored as plain text, without being parsed.
 */
#include "SearchEndpoints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "AsciiCase.h"
#include "DecimalText.h"
#include "GeoDistance.h"
#include "JsonRenderer.h"
#include "PercentEncoding.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Store.h"
#include "TextEntities.h"
#include "TimeFormat.h"
#include "UserLookup.h"

namespace veltrin::service {
namespace {

// An empty list or name sets no condition. Both names are kept lower-cased, as matches compares
// them.
struct Query {
  std::vector<std::string> words;  // folded words, #tags, @names and quoted phrases (see searchFold)
  std::string fromUser;
  std::string toUser;
  bool geocode = false;
  // Degrees and kilometres, meaningful only while geocode is true: a failed parse may leave some
  // of them written.
  double lat = 0, lon = 0, radiusKm = 0;
  // A query of nothing but quotes, blanks or presentation marks names nothing, so it finds nothing.
  bool hasTerms() const { return !words.empty() || !fromUser.empty() || !toUser.empty() || geocode; }
};

// The form a query and a status are compared in: ASCII lower-cased, every run of white space one space (a
// phrase matches across a line break or a double space), and without the emoji presentation marks
// (U+FE0E, U+FE0F), which one keyboard adds to an emoji and another leaves out.
std::string searchFold(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool space = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Both marks are three bytes in UTF-8, EF B8 8E and EF B8 8F. The length test keeps a text cut
    // off after EF from being read past its end.
    if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xB8 &&
        (static_cast<unsigned char>(text[i + 2]) == 0x8E || static_cast<unsigned char>(text[i + 2]) == 0x8F)) {
      i += 2;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      space = true;
      continue;
    }
    // A blank is written only once a further character follows, which drops leading and trailing
    // ones: "  Red \n Car " becomes "red car".
    if (space && !out.empty()) out.push_back(' ');
    space = false;
    out.push_back(static_cast<char>(c));
  }
  return asciiLowercase(std::move(out));
}

// The terms of `q`: words split at spaces, and a phrase in double quotes (to the end when unclosed) as one
// term; from: and to: outside quotes name the author and the addressee.
void parseTerms(const std::string& q, Query* query) {
  // For example, from:Bob "Red  Car" sun sets fromUser to "bob" and adds the words "red car" and
  // "sun". The prefixes are matched in lower case only, and a repeated from: or to: replaces the
  // earlier one.
  size_t pos = 0;
  while (pos < q.size()) {
    if (q[pos] == ' ') {
      ++pos;
      continue;
    }
    if (q[pos] == '"') {
      size_t close = q.find('"', pos + 1);
      if (close == std::string::npos) close = q.size();
      std::string phrase = searchFold(q.substr(pos + 1, close - pos - 1));
      // An empty term would be found in every text, so a phrase that folds to nothing is dropped;
      // plain words are treated likewise below.
      if (!phrase.empty()) query->words.push_back(phrase);
      // For an unclosed phrase this lands one past the end, which ends the loop.
      pos = close + 1;
      continue;
    }
    // A quote ends a word just as a space does, so sun"red car" gives the word and then the
    // phrase.
    size_t end = q.find_first_of(" \"", pos);
    if (end == std::string::npos) end = q.size();
    std::string word = q.substr(pos, end - pos);
    pos = end;
    if (word.rfind("from:", 0) == 0) query->fromUser = asciiLowercase(word.substr(5));
    else if (word.rfind("to:", 0) == 0) query->toUser = asciiLowercase(word.substr(3));
    else if (std::string folded = searchFold(word); !folded.empty()) query->words.push_back(folded);
  }
}

// Accepts a text only when the whole of it is one finite number; empty texts, trailing characters
// and anything over 32 bytes are refused.
bool parseNumber(const std::string& text, double* value) {
  if (text.empty() || text.size() > 32) return false;
  char* end = nullptr;
  *value = readDecimal(text.c_str(), &end);
  return end && *end == '\0' && std::isfinite(*value);
}

// For example, "37.8,-122.4,10mi" gives latitude 37.8, longitude -122.4 and a radius of 10 *
// 1.609344 = 16.09344 km. The unit is required, and a radius of zero or less is refused. A further
// comma ends up in the radius and makes its number invalid.
bool parseGeocode(const std::string& text, Query* query) {
  // lat,long,radius with radius in km or mi
  size_t a = text.find(',');
  size_t b = a == std::string::npos ? a : text.find(',', a + 1);
  if (b == std::string::npos) return false;
  std::string radius = text.substr(b + 1);
  double factor = 1.0;
  if (radius.size() > 2 && radius.compare(radius.size() - 2, 2, "mi") == 0) factor = 1.609344;
  else if (radius.size() > 2 && radius.compare(radius.size() - 2, 2, "km") == 0) factor = 1.0;
  else return false;
  bool ok = parseNumber(text.substr(0, a), &query->lat) && parseNumber(text.substr(a + 1, b - a - 1), &query->lon) &&
            parseNumber(radius.substr(0, radius.size() - 2), &query->radiusKm);
  query->radiusKm *= factor;
  if (!ok || std::fabs(query->lat) > 90 || std::fabs(query->lon) > 180 || query->radiusKm <= 0) return false;
  query->geocode = true;
  return true;
}


// Every condition set must hold. Words are looked for as substrings, so "car" also finds "scary".
// foldedText must come from searchFold, as the words do.
bool matches(const Query& q, const StatusRecord& s, const std::string& authorName, const std::string& foldedText) {
  if (!q.fromUser.empty() && asciiLowercase(authorName) != q.fromUser) return false;
  if (!q.toUser.empty() && asciiLowercase(s.inReplyToScreenName) != q.toUser) return false;
  for (const auto& word : q.words) {
    if (foldedText.find(word) == std::string::npos) return false;
  }
  if (q.geocode) {
    // A status without coordinates can never match a search by place.
    if (!s.latitude || !s.longitude) return false;
    if (GeoDistance::kilometres(q.lat, q.lon, *s.latitude, *s.longitude) > q.radiusKm) return false;
  }
  return true;
}

// Up to ten tags used since the given time, most used first, counted without regard to ASCII case.
std::vector<std::pair<std::string, int>> topTags(Store& store, int64_t since) {
  std::map<std::string, int> counts;
  std::map<std::string, std::string> spelling;
  for (const auto& s : store.originalStatuses(0, 0, 1500)) {
    // Statuses come newest first, so the first one that is too old ends the count.
    if (s.createdAt < since) break;
    for (const auto& tag : TextEntities::hashtags(s.text)) {
      std::string key = asciiLowercase(tag.text);
      counts[key]++;
      // emplace keeps the first spelling met, which is the one in the newest status.
      spelling.emplace(key, "#" + tag.text);
    }
  }
  std::vector<std::pair<std::string, int>> out;
  for (const auto& [key, count] : counts) out.emplace_back(spelling[key], count);
  // The map yields its keys in alphabetical order and the stable sort keeps that order among equal
  // counts, so ties come out the same each time.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (out.size() > 10) out.resize(10);
  return out;
}

nlohmann::json trendList(const ServiceContext& c, const std::vector<std::pair<std::string, int>>& tags) {
  nlohmann::json trends = nlohmann::json::array();
  for (const auto& [name, count] : tags) {
    (void)count;
    // The '#' has to be encoded, or it would start the fragment of the link: "#sun" becomes
    // "%23sun".
    std::string query = PercentEncoding::encode(name);
    trends.push_back({{"name", name}, {"query", query}, {"url", c.renderer.publicBase() + "/search?q=" + query},
                      {"promoted_content", nullptr}, {"events", nullptr}});
  }
  return trends;
}

}  // namespace

void SearchEndpoints::add(Router& router, ServiceContext& c) {
  using A = Router::Access;
  auto search = [&c](ApiCall& call) {
    std::string q = call.param("q");
    Query query;
    // Checked before the query text, so a bad geocode gives 400 even when q is empty too.
    if (call.has("geocode") && !parseGeocode(call.param("geocode"), &query)) {
      return call.error(400, "Invalid geocode parameter.");
    }
    parseTerms(q, &query);
    // An empty q is allowed with a geocode. A q of bare quotes is not empty and passes, but has no
    // terms and so yields an empty result list.
    if (q.empty() && !query.geocode) return call.error(403, "You must enter a query.");
    if (TextEntities::codePointLength(q) > 1000) return call.error(403, "The query is too long.");

    Paging paging = call.paging(15, 200);
    // Without rpp a page holds 15 results, whatever count paging() read.
    if (!call.has("rpp")) paging.count = 15;
    uint64_t newest = c.store.maxStatusId();
    // The upper bound is fixed on the first page and handed on in next_page, so statuses posted in
    // between do not shift the later pages.
    uint64_t maxId = paging.maxId ? paging.maxId : newest;

    std::vector<StatusRecord> hits;
    // Counts matches and not statuses: page 3 with 15 per page passes over the first 30 hits.
    size_t skip = static_cast<size_t>(paging.page - 1) * static_cast<size_t>(paging.count);
    bool more = false;
    // Screen names by user id, so each author is read from the store once per search. An author
    // with no row is kept as an empty name.
    std::map<int64_t, std::string> names;
    for (const auto& s : query.hasTerms() ? c.store.originalStatuses(paging.sinceId, maxId, 100000)
                                          : std::vector<StatusRecord>{}) {
      auto name = names.find(s.userId);
      if (name == names.end()) {
        auto user = c.store.userById(s.userId);
        name = names.emplace(s.userId, user ? user->screenName : "").first;
      }
      // The text is expanded before folding, so a search sees the text as the renderer expands it,
      // not as stored.
      if (!matches(query, s, name->second, searchFold(c.renderer.expand(s.text)))) continue;
      if (skip > 0) {
        --skip;
        continue;
      }
      // Tested before adding: one match beyond a full page proves that a next page exists, and
      // that match is left for it.
      if (hits.size() == static_cast<size_t>(paging.count)) {
        more = true;
        break;
      }
      hits.push_back(s);
    }
    nlohmann::json results = nlohmann::json::array();
    for (const auto& s : hits) results.push_back(c.renderer.searchResult(s));
    std::string encodedQ = PercentEncoding::encode(q);
    // since_id is exclusive, so a refresh asks for what is newer than the first hit; without hits
    // the caller's own bound is kept.
    uint64_t sinceForRefresh = hits.empty() ? paging.sinceId : hits.front().id;
    nlohmann::json reply = {
        {"results", results},
        {"max_id", maxId},
        {"max_id_str", std::to_string(maxId)},
        {"since_id", paging.sinceId},
        {"since_id_str", std::to_string(paging.sinceId)},
        {"refresh_url", "?since_id=" + std::to_string(sinceForRefresh) + "&q=" + encodedQ},
        {"results_per_page", paging.count},
        {"page", paging.page},
        {"completed_in", 0.012},
        {"query", encodedQ},
    };
    if (more) {
      std::string next = "?page=" + std::to_string(paging.page + 1) + "&max_id=" + std::to_string(maxId) +
                         "&q=" + encodedQ + "&rpp=" + std::to_string(paging.count);
      // The geocode is repeated as the client sent it, because the next page parses it anew.
      if (query.geocode) next += "&geocode=" + PercentEncoding::encode(call.param("geocode"));
      reply["next_page"] = next;
    }
    call.json(reply);
  };
  router.add("GET", R"(/search\.json)", A::Open, search);
  router.add("POST", R"(/search\.json)", A::Open, search);

  router.add("GET", R"(/1/trends/1\.json)", A::Optional, [&c](ApiCall& call) {
    int64_t now = TimeFormat::now();
    call.json(nlohmann::json::array({{{"trends", trendList(c, topTags(c.store, now - 86400))},
                                      {"as_of", TimeFormat::iso(now)},
                                      {"created_at", TimeFormat::iso(now)},
                                      {"locations", {{{"name", "Worldwide"}, {"woeid", 1}}}}}}));
  });
  router.add("GET", R"(/1/trends/(daily|weekly)\.json)", A::Optional, [&c](ApiCall& call) {
    int64_t now = TimeFormat::now();
    bool weekly = call.capture(0) == "weekly";
    nlohmann::json byTime = nlohmann::json::object();
    // Daily gives 24 entries an hour apart, weekly 7 entries a day apart.
    int steps = weekly ? 7 : 24;
    int64_t stride = weekly ? 86400 : 3600;
    for (int i = 0; i < steps; ++i) {
      int64_t at = now - i * stride;
      // The key is the time rounded down to a full stride: with a stride of 3600, 7300 becomes
      // 7200. Steps are one stride apart, so no two share a rounded time.
      byTime[TimeFormat::minute(at - at % stride)] = trendList(c, topTags(c.store, at - stride * (weekly ? 1 : 6)));
    }
    call.json({{"trends", byTime}, {"as_of", now}});
  });
  router.add("GET", R"(/trends\.json)", A::Open, [&c](ApiCall& call) {
    int64_t now = TimeFormat::now();
    call.json({{"trends", trendList(c, topTags(c.store, now - 86400))},
               {"as_of", TimeFormat::search(now)},
               {"created_at", TimeFormat::search(now)},
               {"locations", {{{"name", "Worldwide"}, {"woeid", 1}}}}});
  });

  router.add("GET", R"(/1/saved_searches\.json)", A::User, [&c](ApiCall& call) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& s : c.store.savedSearchesOf(call.viewer()->id)) out.push_back(c.renderer.savedSearch(s));
    call.json(out);
  });
  router.add("GET", R"(/1/saved_searches/show/(\d+)\.json)", A::User, [&c](ApiCall& call) {
    uint64_t id = 0;
    ApiCall::parseId(call.capture(0), &id);
    auto search = c.store.savedSearchById(id);
    // Another user's search gets the same 404 as a missing one, so the reply does not tell whether
    // the id exists.
    if (!search || search->userId != call.viewer()->id) return call.error(404, "Not found");
    call.json(c.renderer.savedSearch(*search));
  });
  router.add("POST", R"(/1/saved_searches/create\.json)", A::User, [&c](ApiCall& call) {
    std::string query = call.param("query");
    if (query.empty() || TextEntities::codePointLength(query) > 100) return call.error(403, "The query must be 1 to 100 characters.");
    // Saving the same text again returns the existing entry instead of adding a second; the
    // comparison is exact, including case.
    for (const auto& existing : c.store.savedSearchesOf(call.viewer()->id)) {
      if (existing.query == query) return call.json(c.renderer.savedSearch(existing));
    }
    // The new id is 17 above the highest one stored, or above the fixed floor when that is larger,
    // so ids keep rising: the lowest possible is 630503947831869457.
    SavedSearchRecord search{std::max<uint64_t>(c.store.maxSavedSearchId(), 630503947831869440ULL) + 17,
                             call.viewer()->id, query, TimeFormat::now()};
    if (!c.store.insertSavedSearch(search)) return call.error(500, "Could not save the search.");
    call.json(c.renderer.savedSearch(search));
  });
  router.add("POST", R"(/1/saved_searches/destroy/(\d+)\.json)", A::User, [&c](ApiCall& call) {
    uint64_t id = 0;
    ApiCall::parseId(call.capture(0), &id);
    auto search = c.store.savedSearchById(id);
    if (!search || search->userId != call.viewer()->id) return call.error(404, "Not found");
    c.store.deleteSavedSearch(id);
    // The reply shows the deleted search, from the copy read before the deletion.
    call.json(c.renderer.savedSearch(*search));
  });
}

}  // namespace veltrin::service
