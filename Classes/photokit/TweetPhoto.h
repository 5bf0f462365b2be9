/*
 * Declares the client and the state its exchanges share. Credentials and service root go into a
 * headed request, and its status and header fields stay behind in the object. The package methods
 * work on text, which replyText() makes from a reply body. Nothing here is locked, so one object
 * serves one thread at a time, and each request holds that thread until it ends. Many calls take
 * several integers in a row, which the compiler cannot tell apart, so check the argument order at
 * each call.
 */
#pragma once
// A client of the photo service's REST interface for one user's credentials. Every request is one
// synchronous HTTP exchange on the calling thread: a headed request (60 s, Basic authorization and the
// service's own header fields, status and header fields recorded) or a plain fetch (no header fields of
// ours, nothing recorded). The wrappers run a request in the XML form and package the reply as a record.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Comments.h"
#include "Favorites.h"
#include "Photo.h"
#include "Photos.h"
#include "Profile.h"
#include "Profiles.h"
#include "Settings.h"
#include "SocialFeed.h"
#include "TweetPhotoResponse.h"
#include "VoteStatus.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class TweetPhoto {
 public:
  using Data = platform::foundation::Data;
  using Text = std::optional<std::string>;
  // In seconds. send() sets it on each headed request; plainFetch() sets no timeout of its own.
  static constexpr double kRequestTimeout = 60;
  // The picture of a packaged profile: only http(s), bounded in time and size.
  static constexpr double kPictureTimeout = 15;
  // Comes to 5242880 bytes; the suffix makes the product 64 bits wide from the start.
  static constexpr std::uint64_t kMaximumPictureBytes = 5ull * 1024 * 1024;

  // Copies the service root from the current hosts, so a later change of hosts does not reach an
  // object already made.
  TweetPhoto();
  // initWithSetup:identitySecret:apiKey:serviceName:isoAuth:
  TweetPhoto(Text identityToken, Text identitySecret, Text apiKey, Text serviceName, bool isoAuth);

  // --- Properties ---
  const Text& apiKey() const { return apiKey_; }
  // Takes effect with the next headed request, when the header fields are built again.
  void setApiKey(Text value) { apiKey_ = std::move(value); }
  const Text& identityToken() const { return identityToken_; }
  // Stands before the colon in the Basic credentials. The receiver splits at the first colon, so
  // the token itself must not contain one.
  void setIdentityToken(Text value) { identityToken_ = std::move(value); }
  const Text& identitySecret() const { return identitySecret_; }
  void setIdentitySecret(Text value) { identitySecret_ = std::move(value); }
  const Text& serviceName() const { return serviceName_; }
  void setServiceName(Text value) { serviceName_ = std::move(value); }
  bool isoAuth() const { return isoAuth_; }
  // Travels as the text "True" or "False", not as a number.
  void setIsoAuth(bool value) { isoAuth_ = value; }
  // The HTTP status of the last headed request, or 0 before the first one and after one that got
  // no response. A plain fetch leaves it unchanged, so it says nothing about that fetch.
  int statusCode() const { return statusCode_; }
  void setStatusCode(int value) { statusCode_ = value; }
  // Absent in the same cases where a request leaves the status at 0. The reference points into the
  // object, and the next headed request replaces what it shows.
  const std::optional<platform::foundation::Dictionary>& headerFields() const { return headerFields_; }
  void setHeaderFields(std::optional<platform::foundation::Dictionary> value) { headerFields_ = std::move(value); }
  // The address every path follows, ending with the service root; from the settings unless set.
  const std::string& serviceRoot() const { return serviceRoot_; }
  // Paths are appended with no separator added, so the slash between root and path must already be
  // in one of them.
  void setServiceRoot(std::string root) { serviceRoot_ = std::move(root); }

  // --- Headed requests ---
  std::optional<Data> comment(std::int64_t userId, std::int64_t photoId, const Text& comment, int returnType);
  int commentDelete(std::int64_t userId, std::int64_t photoId, std::int64_t commentId);
  std::optional<Data> deletePhoto(std::int64_t photoId, int returnType);
  // The user id comes first and the photo id second. Both are 64-bit integers, so swapped
  // arguments still compile.
  int favoriteAdd(std::int64_t userId, std::int64_t photoId);
  int favoriteDelete(std::int64_t userId, std::int64_t photoId);
  std::optional<Data> getComments(std::int64_t userId, int returnType);
  std::optional<Data> getComments(std::int64_t userId, int ind, int ps, int sort, int returnType);
  std::optional<Data> getPhotoComments(std::int64_t photoId, int returnType);
  std::optional<Data> getPhotoComments(std::int64_t photoId, int ind, int ps, int sort, int returnType);
  std::optional<Data> getUserComments(std::int64_t userId, int returnType);
  std::optional<Data> getUserComments(std::int64_t userId, int ind, int ps, int sort, int returnType);
  std::optional<Data> getFavorites(std::int64_t userId, int returnType);
  std::optional<Data> getFavorites(std::int64_t userId, int ind, int ps, int sort, int returnType);
  std::optional<Data> getFeed(const Text& userName, int feedType);
  std::optional<Data> getFriends(std::int64_t userId, int returnType);
  std::optional<Data> getFriends(std::int64_t userId, int ind, int ps, int sort, int returnType);
  std::optional<Data> getNext(std::int64_t userId, std::int64_t photoId, int returnType);
  std::optional<Data> getPrevious(std::int64_t userId, std::int64_t photoId, int returnType);
  std::optional<Data> getPhotoMetaData(std::int64_t photoId, int returnType);
  std::optional<Data> getUserSettings(std::int64_t userId, int returnType);
  int photoView(std::int64_t userId, std::int64_t photoId);
  std::optional<Data> deleteLocation(std::int64_t photoId, int returnType);
  std::optional<Data> setLocation(std::int64_t photoId, float latitude, float longitude, int returnType);
  // Takes the map type as a number, while the Settings record holds it as text.
  std::optional<Data> setMapType(std::int64_t userId, int mapType);
  std::optional<Data> setPin(std::int64_t userId, std::int64_t pin);
  std::optional<Data> setShortenUrl(std::int64_t userId, bool shorten);
  std::optional<Data> setDoNotTweetFavoritePhoto(std::int64_t userId, bool fave);
  std::optional<Data> setHideViewingPatterns(std::int64_t userId, bool hideView);
  std::optional<Data> setHideVotes(std::int64_t userId, bool hideVote);
  std::optional<Data> getLinkedServices();
  // The arguments describe the service to link and are separate from this object's own properties
  // of the same names. Their order also differs from the constructor's, which starts with the
  // identity token; all four are Text, so a mix-up compiles.
  std::optional<Data> linkService(const Text& apiKey, const Text& serviceName, const Text& identityToken,
                                  const Text& identitySecret);
  std::optional<Data> unlinkService(const Text& serviceName);
  std::optional<Data> apiSignIn(int returnType);
  std::optional<Data> upload(const Data& image, const Text& comment, const Text& tags, float latitude, float longitude,
                             int returnType);
  std::optional<Data> vote(std::int64_t photoId, int voteType, int returnType);
  std::optional<Data> hasVoted(std::int64_t userId, std::int64_t photoId, int returnType);

  // --- Plain fetches ---
  std::optional<Data> getLeaderboard(int rankingType, int returnType);
  std::optional<Data> getPhotos(std::int64_t userId, int returnType);
  std::optional<Data> getPhotos(std::int64_t userId, int ind, int ps, int sf, const Text& tags, int sort, int size,
                                int returnType);
  // The single argument is the return type, not a user: getPhotos(7) asks for return type 7,
  // whereas the wrapper photos(7) asks for user 7.
  std::optional<Data> getPhotos(int returnType);
  // Here ps comes before ind, the reverse of the comment, favorite, friend and photo calls.
  std::optional<Data> getSocial(int ps, int ind, int sort, int returnType);
  std::optional<Data> getSocial(std::int64_t userId, int ps, int ind, int sort, int returnType);
  std::optional<Data> getUserProfileById(std::int64_t userId, int returnType);
  std::optional<Data> getUserProfileByName(const Text& userName, int returnType);

  // --- Wrappers ---
  std::shared_ptr<Favorites> favorites(std::int64_t userId);
  std::shared_ptr<Favorites> favorites(std::int64_t userId, int ind, int ps, int sort);
  // Takes a photo id, where comments() and userComments() take a user id; the types are the same,
  // so the compiler will not catch the wrong one.
  std::shared_ptr<Comments> photoComments(std::int64_t photoId);
  std::shared_ptr<Comments> photoComments(std::int64_t photoId, int ind, int ps, int sort);
  std::shared_ptr<Comments> comments(std::int64_t userId);
  std::shared_ptr<Comments> comments(std::int64_t userId, int ind, int ps, int sortType);
  std::shared_ptr<Comments> userComments(std::int64_t userId);
  std::shared_ptr<Comments> userComments(std::int64_t userId, int ind, int ps, int sort);
  std::shared_ptr<Photos> photos();
  std::shared_ptr<Photos> photos(std::int64_t userId);
  std::shared_ptr<Photos> photos(std::int64_t userId, int ind, int ps, int sf, const Text& tags, int sort, int size);
  std::shared_ptr<Photo> photoMetaData(std::int64_t photoId);
  std::shared_ptr<Photo> previous(std::int64_t userId, std::int64_t photoId);
  std::shared_ptr<Photo> next(std::int64_t userId, std::int64_t photoId);
  std::shared_ptr<Photos> leaderboard(int rankingType);
  std::shared_ptr<Profiles> friends(std::int64_t userId);
  std::shared_ptr<Profiles> friends(std::int64_t userId, int ind, int ps, int sort);
  std::shared_ptr<VoteStatus> userHasVoted(std::int64_t userId, std::int64_t photoId);
  std::shared_ptr<TweetPhotoResponse> photoUpload(const Data& image, const Text& comment, const Text& tags, float latitude,
                                                  float longitude);
  // Keeps the order of getSocial, with ps before ind.
  std::shared_ptr<SocialFeed> social(int ps, int ind, int sort);
  std::shared_ptr<SocialFeed> social(std::int64_t userId, int ps, int ind, int sort);
  std::shared_ptr<Profile> userProfileById(std::int64_t userId);
  std::shared_ptr<Profile> userProfileByName(const Text& userName);
  std::shared_ptr<Profiles> linkedServices();
  // Nothing unless the status is 200.
  std::shared_ptr<Settings> userSettings(std::int64_t userId);
  std::shared_ptr<Profile> signIn();

  // --- Reply packaging: never nothing; an unreadable reply gives the empty record ---
  std::shared_ptr<Photo> packagePhoto(const Text& reply);
  // The result can be used without a null check, but an empty record may mean either an empty
  // answer or an unreadable one. The record alone does not tell them apart.
  std::shared_ptr<Photos> packagePhotos(const Text& reply);
  std::shared_ptr<Profile> packageProfile(const Text& reply);
  std::shared_ptr<Profiles> packageProfiles(const Text& reply);
  std::shared_ptr<Comments> packageComments(const Text& reply);
  std::shared_ptr<Favorites> packageFavorites(const Text& reply);
  std::shared_ptr<TweetPhotoResponse> packageResponse(const Text& reply);
  std::shared_ptr<Settings> packageSettings(const Text& reply);
  std::shared_ptr<SocialFeed> packageSocialFeed(const Text& reply);
  std::shared_ptr<VoteStatus> packageVoteStatus(const Text& reply);

  // --- Text helpers ---
  static std::string xmlDecode(std::string_view text);
  // Absent text: now. Otherwise the last two characters are dropped and the rest read as
  // "yyyy-MM-dd'T'HH:mm:ss" in the default zone; nothing when it does not match.
  static std::optional<platform::foundation::Date> dateFromISO8601(const Text& text);
  // Meant for a date from dateFromISO8601, since it adds the default zone's offset before
  // comparing with now. A date that is already exact would come out wrong by that offset.
  static std::string describeEventTimeStamp(platform::foundation::Date date);

  // The Basic authorization value of the credentials.
  std::string basicAuthorization() const;
  // The text form of a reply body; absent when absent or not UTF-8.
  static Text replyText(const std::optional<Data>& body);

 private:
  // One header field. The braces in commonFields() fill it by position, so the name must stay
  // before the value.
  struct Field {
    std::string name;
    std::string value;
  };
  // The common frame: URL, method, header fields in order, body; the exchange recorded.
  std::optional<Data> headed(const std::string& path, const std::string& method, const std::vector<Field>& ownFields,
                             const std::optional<Data>& body, bool commonFieldsFirst = true);
  // The step that performs and records an exchange. headed() ends here once it has put the field
  // list together, and the fields are added in list order.
  std::optional<Data> send(const std::string& path, const std::string& method, const std::vector<Field>& fields,
                           const std::optional<Data>& body);
  // Absent when the address cannot be made into a request or no response comes; empty data when a
  // response has no body.
  std::optional<Data> plainFetch(const std::string& path);
  std::vector<Field> commonFields() const;

  // Absent and empty credentials look the same to the service, since both are sent as empty text.
  Text apiKey_;
  Text identityToken_;
  Text identitySecret_;
  Text serviceName_;
  bool isoAuth_ = false;
  // Written together with headerFields_ by send(), so the pair describes the same exchange unless
  // a setter changes one of them.
  int statusCode_ = 0;
  std::optional<platform::foundation::Dictionary> headerFields_;
  std::string serviceRoot_;
};

}  // namespace veltrin
