// The wrappers: a request in the XML form, its body read as UTF-8 and packaged.
#include "TweetPhoto.h"

namespace veltrin {
namespace {

// The format argument of the requests below, except getLinkedServices(), which takes none.
constexpr int kXML = 1;

}  // namespace

// The calls run from the inside out: request, then text, then package. The status code is not
// looked at here, so the text of an error reply also reaches packageFavorites(), unlike in
// userSettings() and signIn().
std::shared_ptr<Favorites> TweetPhoto::favorites(std::int64_t userId) {
  return packageFavorites(replyText(getFavorites(userId, kXML)));
}
// The paging and sort values are passed on unchecked, in the order given.
std::shared_ptr<Favorites> TweetPhoto::favorites(std::int64_t userId, int ind, int ps, int sort) {
  return packageFavorites(replyText(getFavorites(userId, ind, ps, sort, kXML)));
}
// This lookup goes by photo, while comments() and userComments() go by user. All the ids are
// 64-bit integers, so the compiler accepts one in place of another.
std::shared_ptr<Comments> TweetPhoto::photoComments(std::int64_t photoId) {
  return packageComments(replyText(getPhotoComments(photoId, kXML)));
}
std::shared_ptr<Comments> TweetPhoto::photoComments(std::int64_t photoId, int ind, int ps, int sort) {
  return packageComments(replyText(getPhotoComments(photoId, ind, ps, sort, kXML)));
}
std::shared_ptr<Comments> TweetPhoto::comments(std::int64_t userId) {
  return packageComments(replyText(getComments(userId, kXML)));
}
std::shared_ptr<Comments> TweetPhoto::comments(std::int64_t userId, int ind, int ps, int sortType) {
  return packageComments(replyText(getComments(userId, ind, ps, sortType, kXML)));
}
// Takes the same arguments and gives the same result type as comments(), but sends a different
// request, so the two are not interchangeable.
std::shared_ptr<Comments> TweetPhoto::userComments(std::int64_t userId) {
  return packageComments(replyText(getUserComments(userId, kXML)));
}
std::shared_ptr<Comments> TweetPhoto::userComments(std::int64_t userId, int ind, int ps, int sort) {
  return packageComments(replyText(getUserComments(userId, ind, ps, sort, kXML)));
}
std::shared_ptr<Photos> TweetPhoto::photos() { return packagePhotos(replyText(getPhotos(kXML))); }
std::shared_ptr<Photos> TweetPhoto::photos(std::int64_t userId) { return packagePhotos(replyText(getPhotos(userId, kXML))); }
// Three ints stand before the tags and two after; swapping neighbours still compiles, so keep the
// order of getPhotos().
std::shared_ptr<Photos> TweetPhoto::photos(std::int64_t userId, int ind, int ps, int sf, const Text& tags, int sort, int size) {
  return packagePhotos(replyText(getPhotos(userId, ind, ps, sf, tags, sort, size, kXML)));
}
std::shared_ptr<Photo> TweetPhoto::photoMetaData(std::int64_t photoId) {
  return packagePhoto(replyText(getPhotoMetaData(photoId, kXML)));
}
// The user id comes before the photo id, here as in next() and userHasVoted().
std::shared_ptr<Photo> TweetPhoto::previous(std::int64_t userId, std::int64_t photoId) {
  return packagePhoto(replyText(getPrevious(userId, photoId, kXML)));
}
std::shared_ptr<Photo> TweetPhoto::next(std::int64_t userId, std::int64_t photoId) {
  return packagePhoto(replyText(getNext(userId, photoId, kXML)));
}
std::shared_ptr<Photos> TweetPhoto::leaderboard(int rankingType) {
  return packagePhotos(replyText(getLeaderboard(rankingType, kXML)));
}
std::shared_ptr<Profiles> TweetPhoto::friends(std::int64_t userId) {
  return packageProfiles(replyText(getFriends(userId, kXML)));
}
std::shared_ptr<Profiles> TweetPhoto::friends(std::int64_t userId, int ind, int ps, int sort) {
  return packageProfiles(replyText(getFriends(userId, ind, ps, sort, kXML)));
}
std::shared_ptr<VoteStatus> TweetPhoto::userHasVoted(std::int64_t userId, std::int64_t photoId) {
  return packageVoteStatus(replyText(hasVoted(userId, photoId, kXML)));
}
std::shared_ptr<TweetPhotoResponse> TweetPhoto::photoUpload(const Data& image, const Text& comment, const Text& tags,
                                                            float latitude, float longitude) {
  return packageResponse(replyText(upload(image, comment, tags, latitude, longitude, kXML)));
}
// Here ps comes before ind, the reverse of favorites(), comments() and friends(). Both are ints,
// so a call copied from one of those would swap them silently.
std::shared_ptr<SocialFeed> TweetPhoto::social(int ps, int ind, int sort) {
  return packageSocialFeed(replyText(getSocial(ps, ind, sort, kXML)));
}
// Told apart from the overload above by its fourth argument alone, since an int converts to the
// user id without complaint.
std::shared_ptr<SocialFeed> TweetPhoto::social(std::int64_t userId, int ps, int ind, int sort) {
  return packageSocialFeed(replyText(getSocial(userId, ps, ind, sort, kXML)));
}
std::shared_ptr<Profile> TweetPhoto::userProfileById(std::int64_t userId) {
  return packageProfile(replyText(getUserProfileById(userId, kXML)));
}
std::shared_ptr<Profile> TweetPhoto::userProfileByName(const Text& userName) {
  return packageProfile(replyText(getUserProfileByName(userName, kXML)));
}
std::shared_ptr<Profiles> TweetPhoto::linkedServices() { return packageProfiles(replyText(getLinkedServices())); }

std::shared_ptr<Settings> TweetPhoto::userSettings(std::int64_t userId) {
  // statusCode_ is a member and not part of the reply, so the request has to come before the test
  // for the code to belong to this reply.
  Text reply = replyText(getUserSettings(userId, kXML));
  // Any code but exactly 200 gives null, even another success such as 204, and the reply is
  // dropped unpackaged. Callers must check for null.
  if (statusCode_ != 200) return nullptr;
  return packageSettings(reply);
}

// Gated like userSettings(): the profile is built only when the status is 200, so null tells the
// caller that sign-in gave no profile.
std::shared_ptr<Profile> TweetPhoto::signIn() {
  Text reply = replyText(apiSignIn(kXML));
  if (statusCode_ != 200) return nullptr;
  return packageProfile(reply);
}

}  // namespace veltrin
