#pragma once
// Plain rows of the service's database, as the endpoints read and write them.
#include <cstdint>
#include <optional>
#include <string>

namespace veltrin::service {

struct UserRecord {
  int64_t id = 0;
  std::string screenName;
  std::string name;
  std::string location;
  std::string description;
  std::string url;
  int64_t createdAt = 0;
  bool verified = false;
  bool geoEnabled = false;
  int avatarVersion = 0;
  std::string avatarType = "png";
  std::string passwordSalt;
  std::string passwordHash;
};

struct StatusRecord {
  uint64_t id = 0;
  int64_t userId = 0;
  std::string text;
  int64_t createdAt = 0;
  std::string source;
  uint64_t inReplyToStatusId = 0;
  int64_t inReplyToUserId = 0;
  std::string inReplyToScreenName;
  uint64_t retweetedStatusId = 0;
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::string placeId;
};

struct PlaceRecord {
  std::string id;
  std::string name;
  std::string fullName;
  std::string country;
  std::string countryCode;
  std::string placeType;
  double latitude = 0;
  double longitude = 0;
};

struct ListRecord {
  int64_t id = 0;
  int64_t ownerId = 0;
  std::string name;
  std::string slug;
  std::string description;
  std::string mode = "public";
  int64_t createdAt = 0;
};

struct MessageRecord {
  uint64_t id = 0;
  int64_t senderId = 0;
  int64_t recipientId = 0;
  std::string text;
  int64_t createdAt = 0;
};

struct SavedSearchRecord {
  uint64_t id = 0;
  int64_t userId = 0;
  std::string query;
  int64_t createdAt = 0;
};

struct TokenRecord {
  std::string token;
  std::string secret;
  std::string consumerKey;
  std::string kind;  // "request" or "access"
  int64_t userId = 0;
  std::string callback;
  std::string verifier;
  int64_t createdAt = 0;
};

// A photo or video put on one of the outside hosts.
struct UploadRecord {
  std::string code;         // the link's last path segment
  std::string host;         // "twitpic", "yfrog", ... (the link's path prefix)
  std::string kind;         // "photo" or "video"
  int64_t userId = 0;       // the uploader, 0 when the host does not know one
  std::string message;
  std::string contentType;
  std::string file;         // name of the stored file under the data folder's media/
  int64_t size = 0;
  int64_t createdAt = 0;
  std::string uploadToken;  // the render service's secret for the second step; empty otherwise
};

// A link of one of the shorteners.
struct ShortLinkRecord {
  std::string service;  // "bitly" or "tinyurl"
  std::string code;
  std::string longUrl;
  int64_t createdAt = 0;
};

// A text kept by the long-text service.
struct LongTextRecord {
  std::string id;
  int64_t userId = 0;
  std::string text;
  int64_t createdAt = 0;
};

// A link saved to a read-later or link-saving service.
struct SavedLinkRecord {
  std::string service;  // "instapaper", "readitlater" or "wacchen"
  std::string account;
  std::string url;
  std::string title;
  int64_t createdAt = 0;
};

struct UserCounts {
  int64_t followers = 0;
  int64_t friends = 0;
  int64_t statuses = 0;
  int64_t favourites = 0;
  int64_t listed = 0;
};

// Paging of the timelines: since_id is exclusive, max_id inclusive, page counts from 1.
struct Paging {
  uint64_t sinceId = 0;
  uint64_t maxId = 0;  // 0: no upper bound
  int count = 20;
  int page = 1;
};

}  // namespace veltrin::service
