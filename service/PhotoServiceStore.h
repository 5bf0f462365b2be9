#pragma once
// The photo service's own data, in tables of its own beside the service's store: photos (with their
// upload code, message, tags, place and views), comments, favourites, votes, each user's six settings and
// linked services. Photo numbers start above 2^32 so clients meet 64-bit ids.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Statement.h"

namespace veltrin::service {

class Store;

struct TweetPhotoRecord {
  int64_t id = 0;
  int64_t userId = 0;
  std::string code;
  std::string message;
  std::string tags;
  std::optional<double> latitude;
  std::optional<double> longitude;
  int64_t views = 0;
  int64_t createdAt = 0;
};

struct TweetPhotoComment {
  int64_t id = 0;
  int64_t photoId = 0;
  int64_t userId = 0;
  std::string message;
  int64_t createdAt = 0;
};

struct TweetPhotoSettings {
  std::string email;
  int64_t mapType = 0;
  int64_t pin = 0;
  bool shortenUrl = false;
  bool doNotTweetFavoritePhoto = false;
  bool hideViewingPatterns = false;
  bool hideVotes = false;
};

class PhotoServiceStore {
 public:
  static constexpr int64_t kFirstPhotoId = 5000000001LL;

  explicit PhotoServiceStore(Store& store);

  int64_t insertPhoto(TweetPhotoRecord photo);
  std::optional<TweetPhotoRecord> photo(int64_t id);
  // Newest first; userId 0 for everyone's.
  std::vector<TweetPhotoRecord> photos(int64_t userId, int64_t offset, int64_t limit, const std::string& order);
  int64_t photoCount(int64_t userId);
  std::optional<TweetPhotoRecord> neighbour(int64_t id, bool next);
  bool deletePhoto(int64_t id);
  bool addView(int64_t id);
  bool setLocation(int64_t id, std::optional<double> latitude, std::optional<double> longitude);

  int64_t insertComment(const TweetPhotoComment& comment);
  bool deleteComment(int64_t id, int64_t photoId, int64_t userId);
  // Of a photo, by a user, or on a user's photos.
  std::vector<TweetPhotoComment> comments(const std::string& of, int64_t id, int64_t offset, int64_t limit, bool ascending);
  int64_t commentCount(const std::string& of, int64_t id);

  bool setFavorite(int64_t userId, int64_t photoId, bool on, int64_t at);
  std::vector<std::pair<TweetPhotoRecord, int64_t>> favorites(int64_t userId, int64_t offset, int64_t limit, bool ascending);
  int64_t favoriteCount(int64_t userId);

  bool vote(int64_t userId, int64_t photoId, const std::string& kind);
  std::optional<std::string> voteOf(int64_t userId, int64_t photoId);
  int64_t voteCount(int64_t photoId, const std::string& kind);

  TweetPhotoSettings settings(int64_t userId);
  bool setSetting(int64_t userId, const std::string& name, int64_t value);

  bool link(int64_t userId, const std::string& service, const std::string& token, const std::string& secret);
  bool unlink(int64_t userId, const std::string& service);
  std::vector<std::string> linkedServices(int64_t userId);

 private:
  Statement& prepare(const std::string& sql);

  Store& store_;
  std::map<std::string, std::unique_ptr<Statement>> statements_;
};

}  // namespace veltrin::service
