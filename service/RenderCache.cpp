/*
 * Answers row lookups for one reply from maps, asking the store only for what they do not hold
 * yet. An empty optional in a map means "looked up and not there", which differs from having no
 * entry, so absent rows are not asked for again. prefetch and prefetchCounts fill the maps in
 * batches; the single getters read the same maps and fall back to one query on a miss, so skipping
 * a prefetch costs queries but not correctness. Entries are never erased, so returned references
 * last as long as the cache, though a later prefetch may overwrite the row behind one.
 */
#include "RenderCache.h"

#include <set>

#include "AsciiCase.h"
#include "Store.h"

namespace veltrin::service {
namespace {

// Keys with no entry in the map. An entry holding an empty optional counts as known, so a failed
// lookup is not repeated.
template <typename Key, typename Map>
std::vector<Key> missing(const std::set<Key>& keys, const Map& known) {
  std::vector<Key> out;
  for (const auto& key : keys) {
    if (!known.count(key)) out.push_back(key);
  }
  return out;
}

}  // namespace

// Fills both maps together, so that a user found by id is also found by name and the other way
// round.
void RenderCache::remember(const UserRecord& user) {
  idsByName_[asciiLowercase(user.screenName)] = user.id;
  users_[user.id] = user;
}

void RenderCache::prefetch(const std::vector<StatusRecord>& page, const std::vector<std::string>& mentionedNames) {
  // Retweets render their original inside: fetch those first, then treat both alike.
  std::set<uint64_t> innerIds;
  for (const auto& s : page) {
    statuses_[s.id] = s;
    if (s.retweetedStatusId) innerIds.insert(s.retweetedStatusId);
  }
  // Marks the unknown ids as absent before the query; the rows that come back overwrite the marks,
  // and what remains is known not to exist. The same seeding is used for the other maps below.
  for (uint64_t id : missing(innerIds, statuses_)) statuses_[id] = std::nullopt;
  for (auto& s : store_.statusesByIds(std::vector<uint64_t>(innerIds.begin(), innerIds.end()))) statuses_[s.id] = s;

  std::set<uint64_t> statusIds;
  std::set<int64_t> authorIds;
  std::set<std::string> placeIds;
  // Walks everything cached, not just this page, so the originals inside retweets get their
  // authors and places too. A second prefetch walks the earlier statuses again, and missing()
  // drops most of what is already known.
  for (const auto& [id, record] : statuses_) {
    if (!record) continue;
    statusIds.insert(id);
    authorIds.insert(record->userId);
    if (!record->placeId.empty()) placeIds.insert(record->placeId);
  }

  std::vector<int64_t> newUsers = missing(authorIds, users_);
  for (int64_t id : newUsers) users_[id] = std::nullopt;
  for (const auto& u : store_.usersByIds(newUsers)) remember(u);
  // Runs after the authors are remembered, so a mentioned user who is also an author needs no
  // second lookup.
  std::set<std::string> names;
  for (const auto& name : mentionedNames) {
    if (!idsByName_.count(asciiLowercase(name))) names.insert(name);
  }
  for (const auto& name : names) idsByName_.emplace(asciiLowercase(name), std::nullopt);
  for (const auto& u : store_.usersByScreenNames(std::vector<std::string>(names.begin(), names.end()))) remember(u);

  for (const auto& id : missing(placeIds, places_)) places_[id] = std::nullopt;
  for (auto& p : store_.placesByIds(std::vector<std::string>(placeIds.begin(), placeIds.end()))) places_[p.id] = p;

  // These ids also drive the viewer's marks below. An id whose count was cached earlier is left
  // out here, and its marks are then fetched singly by favorited and retweetedByViewer.
  std::vector<uint64_t> ids = missing(statusIds, retweetCounts_);
  for (uint64_t id : ids) retweetCounts_[id] = 0;
  for (auto& [id, count] : store_.retweetCounts(ids)) retweetCounts_[id] = count;
  if (viewer_) {
    for (uint64_t id : ids) favorited_[id] = retweeted_[id] = false;
    for (uint64_t id : store_.favoritedAmong(*viewer_, ids)) favorited_[id] = true;
    for (uint64_t id : store_.retweetedAmong(*viewer_, ids)) retweeted_[id] = true;
    std::vector<int64_t> authors = missing(authorIds, follows_);
    for (int64_t id : authors) follows_[id] = false;
    for (int64_t id : store_.followedAmong(*viewer_, authors)) follows_[id] = true;
  }
}

// Unlike prefetch, this seeds no defaults: a user the store returns no counts for is asked about
// again by counts().
void RenderCache::prefetchCounts(const std::vector<int64_t>& userIds) {
  std::vector<int64_t> ids;
  for (int64_t id : userIds) {
    if (!counts_.count(id)) ids.push_back(id);
  }
  for (auto& [id, counts] : store_.countsOfUsers(ids)) counts_[id] = counts;
}

// Skips ids that were looked up but have no user. The order is that of the hash map, so callers
// must not rely on it.
std::vector<int64_t> RenderCache::knownUserIds() const {
  std::vector<int64_t> ids;
  for (const auto& [id, record] : users_) {
    if (record) ids.push_back(id);
  }
  return ids;
}

const std::optional<UserRecord>& RenderCache::user(int64_t id) {
  auto it = users_.find(id);
  if (it == users_.end()) {
    it = users_.emplace(id, store_.userById(id)).first;
    if (it->second) idsByName_[asciiLowercase(it->second->screenName)] = id;
  }
  return it->second;
}

// A name resolves to an id first and the row is then read through user(), so both ways of lookup
// share one row.
const std::optional<UserRecord>& RenderCache::userByName(const std::string& screenName) {
  static const std::optional<UserRecord> kNobody;
  std::string key = asciiLowercase(screenName);
  auto it = idsByName_.find(key);
  if (it == idsByName_.end()) {
    auto found = store_.userByScreenName(screenName);
    if (found) remember(*found);
    // When remember has already entered this key, emplace changes nothing and returns that entry;
    // otherwise it records the result, including that nobody has the name.
    it = idsByName_.emplace(key, found ? std::optional<int64_t>(found->id) : std::nullopt).first;
  }
  return it->second ? user(*it->second) : kNobody;
}

const UserCounts& RenderCache::counts(int64_t userId) {
  auto it = counts_.find(userId);
  if (it == counts_.end()) it = counts_.emplace(userId, store_.countsOf(userId)).first;
  return it->second;
}

const std::optional<StatusRecord>& RenderCache::status(uint64_t id) {
  auto it = statuses_.find(id);
  if (it == statuses_.end()) it = statuses_.emplace(id, store_.statusById(id)).first;
  return it->second;
}

const std::optional<PlaceRecord>& RenderCache::place(const std::string& id) {
  auto it = places_.find(id);
  if (it == places_.end()) it = places_.emplace(id, store_.placeById(id)).first;
  return it->second;
}

bool RenderCache::favorited(uint64_t statusId) {
  if (!viewer_) return false;
  auto it = favorited_.find(statusId);
  if (it == favorited_.end()) it = favorited_.emplace(statusId, store_.isFavorite(*viewer_, statusId)).first;
  return it->second;
}

bool RenderCache::retweetedByViewer(uint64_t statusId) {
  if (!viewer_) return false;
  auto it = retweeted_.find(statusId);
  if (it == retweeted_.end()) it = retweeted_.emplace(statusId, store_.retweetBy(*viewer_, statusId).has_value()).first;
  return it->second;
}

int64_t RenderCache::retweetCount(uint64_t statusId) {
  auto it = retweetCounts_.find(statusId);
  if (it == retweetCounts_.end()) it = retweetCounts_.emplace(statusId, store_.retweetCount(statusId)).first;
  return it->second;
}

// Viewers never count as following themselves, whatever the store holds.
bool RenderCache::viewerFollows(int64_t userId) {
  if (!viewer_ || *viewer_ == userId) return false;
  auto it = follows_.find(userId);
  if (it == follows_.end()) it = follows_.emplace(userId, store_.isFollowing(*viewer_, userId)).first;
  return it->second;
}

}  // namespace veltrin::service
