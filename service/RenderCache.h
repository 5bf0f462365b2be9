#pragma once
// The rows rendering one reply needs, looked up once each: a page of statuses fetches its authors,
// retweeted statuses, mentioned users, places and the viewer's marks in a few batch queries instead of
// several small queries per status. Lives for one reply only, so it never serves stale rows.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Records.h"

namespace veltrin::service {

class Store;

class RenderCache {
 public:
  RenderCache(Store& store, std::optional<int64_t> viewer) : store_(store), viewer_(viewer) {}

  // Fetches what rendering the statuses will ask for; mentionedNames are the screen names their texts
  // mention.
  void prefetch(const std::vector<StatusRecord>& statuses, const std::vector<std::string>& mentionedNames);

  // Counts of these users, in five queries.
  void prefetchCounts(const std::vector<int64_t>& userIds);
  // Every user looked up so far.
  std::vector<int64_t> knownUserIds() const;

  std::optional<int64_t> viewer() const { return viewer_; }
  const std::optional<UserRecord>& user(int64_t id);
  const std::optional<UserRecord>& userByName(const std::string& screenName);
  const UserCounts& counts(int64_t userId);
  const std::optional<StatusRecord>& status(uint64_t id);
  const std::optional<PlaceRecord>& place(const std::string& id);
  bool favorited(uint64_t statusId);
  bool retweetedByViewer(uint64_t statusId);
  int64_t retweetCount(uint64_t statusId);
  bool viewerFollows(int64_t userId);

 private:
  void remember(const UserRecord& user);

  Store& store_;
  std::optional<int64_t> viewer_;
  std::unordered_map<int64_t, std::optional<UserRecord>> users_;
  std::unordered_map<std::string, std::optional<int64_t>> idsByName_;  // lower-case screen names
  std::unordered_map<int64_t, UserCounts> counts_;
  std::unordered_map<uint64_t, std::optional<StatusRecord>> statuses_;
  std::unordered_map<std::string, std::optional<PlaceRecord>> places_;
  std::unordered_map<uint64_t, bool> favorited_;
  std::unordered_map<uint64_t, bool> retweeted_;
  std::unordered_map<uint64_t, int64_t> retweetCounts_;
  std::unordered_map<int64_t, bool> follows_;
};

}  // namespace veltrin::service
