#pragma once
// Writes the store's rows as the service's JSON objects: statuses, users, lists, direct messages,
// search results and saved searches, with the members and formats the clients read.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "Records.h"

namespace veltrin::service {

class JsonWriter;
class RenderCache;
class Store;

class JsonRenderer {
 public:
  // publicBase is the service's own http address ("http://127.0.0.1:8080"), used in links and images.
  JsonRenderer(Store& store, std::string publicBase);

  const std::string& publicBase() const { return publicBase_; }
  // Stored text with the host marker replaced by the service's address.
  std::string expand(const std::string& storedText) const;
  std::string avatarUrl(const UserRecord& user, const std::string& size) const;

  nlohmann::json user(const UserRecord& user, std::optional<int64_t> viewer, bool withStatus = false);
  nlohmann::json user(int64_t userId, std::optional<int64_t> viewer);
  nlohmann::json status(const StatusRecord& status, std::optional<int64_t> viewer, bool withUser = true);
  // A page of statuses as JSON text, ready to send.
  std::string statuses(const std::vector<StatusRecord>& statuses, std::optional<int64_t> viewer);
  nlohmann::json list(const ListRecord& list, std::optional<int64_t> viewer);
  nlohmann::json message(const MessageRecord& message);
  nlohmann::json searchResult(const StatusRecord& status);
  nlohmann::json savedSearch(const SavedSearchRecord& search);
  nlohmann::json place(const PlaceRecord& place);
  nlohmann::json entities(const std::string& text);

 private:
  // A user object's text around its viewer-dependent "following" member, kept until the data changes.
  struct UserText {
    std::string beforeFollowing;  // "{" and the members before it, with the closing comma
    std::string afterFollowing;   // the members after it, without the closing "}"
  };
  const UserText& baseUser(const UserRecord& user, RenderCache& cache);
  void writeUser(JsonWriter& out, const UserRecord& user, RenderCache& cache, bool withStatus);
  void writeStatus(JsonWriter& out, const StatusRecord& status, RenderCache& cache, bool withUser);
  void writeEntities(JsonWriter& out, const std::string& text, RenderCache& cache);
  void writePlace(JsonWriter& out, const PlaceRecord& place);
  nlohmann::json user(const UserRecord& user, RenderCache& cache, bool withStatus);
  nlohmann::json status(const StatusRecord& status, RenderCache& cache, bool withUser);
  nlohmann::json entities(const std::string& text, RenderCache& cache);
  // Batch-fetches what the statuses' replies need.
  void prefetch(const std::vector<StatusRecord>& statuses, RenderCache& cache);

  Store& store_;
  std::string publicBase_;
  std::map<int64_t, UserText> userCache_;
  uint64_t cacheGeneration_ = 0;
};

}  // namespace veltrin::service
