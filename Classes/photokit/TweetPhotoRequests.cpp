// The photo service's requests: for each, its method, path, query and own header fields.
#include "Base64EncodeBytes.h"
#include "TweetPhoto.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"

namespace veltrin {
namespace {

using Data = TweetPhoto::Data;
using platform::foundation::text::format;

// Ids are turned into text here and joined to the path, since the %d used for page numbers takes
// an int and could not carry 64 bits.
std::string id(std::int64_t value) { return std::to_string(value); }

// The format prefix of every request that takes one.
std::string prefix(int returnType) { return returnType == 0 ? "json/" : ""; }
// The three photo listings also know RSS and Atom.
std::string listingPrefix(int returnType) {
  // 1 and unknown values give no prefix, as in prefix(). The two differ for 2 and 3: getPhotos(2)
  // asks for "rss/photos", while a request using prefix() would treat 2 as the plain format.
  switch (returnType) {
    case 0: return "json/";
    case 2: return "rss/";
    case 3: return "atom/";
    default: return "";
  }
}
const char* sortWord(int sort) { return sort == 0 ? "asc" : "desc"; }
// Agrees with sortWord on 0 and 1 but not beyond: 2 gives "asc" here and "desc" there. The photo
// listing must keep this one.
const char* photoSortWord(int sort) { return sort == 1 ? "desc" : "asc"; }
const char* sfWord(int sf) { return sf == 0 ? "comments" : sf == 1 ? "date" : "views"; }
// Values outside 0 to 2, negative ones included, fall to the smallest picture instead of failing.
const char* sizeWord(int size) {
  switch (size) {
    case 0: return "all";
    case 1: return "big";
    case 2: return "medium";
    default: return "thumbnail";
  }
}
const char* voteWord(int voteType) { return voteType == 0 ? "thumbsup" : "thumbsdown"; }
const char* rankingWord(int rankingType) { return rankingType == 1 ? "commented" : rankingType == 2 ? "voted" : "viewed"; }

// A name inserted into a path stays one segment: "/", "?", "%", blanks and the like are escaped.
std::string segment(const TweetPhoto::Text& name) {
  // An absent name becomes an empty segment, which leaves two slashes in a row in the path. A name
  // like "a/b" becomes "a%2Fb", so it cannot reach another path of the service.
  return platform::foundation::text::addPercentEscapes(name.value_or(""), {}, "/?#&=+;:@$,");
}

// Works in one pass over the input, so an ampersand it has just written is not escaped again.
// Bytes of multi-byte UTF-8 characters never equal one of the five ASCII characters and pass
// through unchanged. An absent text gives an empty one.
std::string xmlEscaped(const TweetPhoto::Text& text) {
  std::string out;
  for (char c : text.value_or("")) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }
// Counts bytes and not characters, as Content-Length requires: a comment of one "é" in UTF-8 has
// length 2. Take it from the finished body.
std::string length(const Data& body) { return std::to_string(static_cast<int>(body.size())); }
constexpr const char* kFormType = "application/x-www-form-urlencoded";

}  // namespace

// The comment is the whole body, without a field name or escaping. An absent comment is sent as an
// empty body with length 0.
std::optional<Data> TweetPhoto::comment(std::int64_t userId, std::int64_t photoId, const Text& comment, int returnType) {
  Data body = bytes(comment.value_or(""));
  return headed(prefix(returnType) + "users/" + id(userId) + "/comments/" + id(photoId), "POST",
                {{"TPPOST", "True"}, {"Content-Length", length(body)}}, body);
}

// Drops the reply body and returns the status that headed leaves in statusCode_, so the member
// must be read after the call. As no body reaches the caller, there is no format to choose.
int TweetPhoto::commentDelete(std::int64_t userId, std::int64_t photoId, std::int64_t commentId) {
  headed("users/" + id(userId) + "/comments/" + id(photoId) + "/" + id(commentId), "DELETE", {{"TPPOST", "True"}},
         std::nullopt);
  return statusCode_;
}

std::optional<Data> TweetPhoto::deletePhoto(std::int64_t photoId, int returnType) {
  return headed(prefix(returnType) + "photos/" + id(photoId), "DELETE", {}, std::nullopt);
}

int TweetPhoto::favoriteAdd(std::int64_t userId, std::int64_t photoId) {
  headed("users/" + id(userId) + "/favorites/" + id(photoId), "POST", {}, std::nullopt);
  return statusCode_;
}

// Same path as favoriteAdd; the method alone decides between adding and removing.
int TweetPhoto::favoriteDelete(std::int64_t userId, std::int64_t photoId) {
  headed("users/" + id(userId) + "/favorites/" + id(photoId), "DELETE", {}, std::nullopt);
  return statusCode_;
}

// Asks below the user's photos, whereas getUserComments asks for "comments" directly below the
// user. The two paths are easily confused.
std::optional<Data> TweetPhoto::getComments(std::int64_t userId, int returnType) {
  return headed(prefix(returnType) + "users/" + id(userId) + "/photos/comments", "GET", {}, std::nullopt);
}

// User 7 with ind 0, ps 20, sort 1 and returnType 0 asks for
// "json/users/7/photos/comments?ps=20&ind=0&sort=desc". The parameters come as ind, ps but are
// formatted as ps, ind; both are ints, so a mix-up would compile.
std::optional<Data> TweetPhoto::getComments(std::int64_t userId, int ind, int ps, int sort, int returnType) {
  // This listing names the page size first.
  return headed(prefix(returnType) + "users/" + id(userId) + format("/photos/comments?ps=%d&ind=%d&sort=%s", ps, ind, sortWord(sort)),
                "GET", {}, std::nullopt);
}

std::optional<Data> TweetPhoto::getPhotoComments(std::int64_t photoId, int returnType) {
  return headed(prefix(returnType) + "photos/" + id(photoId) + "/comments", "GET", {}, std::nullopt);
}

// Here the index comes first: photo 12 with ind 0, ps 20, sort 0 and returnType 0 gives
// "json/photos/12/comments?ind=0&ps=20&sort=asc".
std::optional<Data> TweetPhoto::getPhotoComments(std::int64_t photoId, int ind, int ps, int sort, int returnType) {
  return headed(prefix(returnType) + "photos/" + id(photoId) + format("/comments?ind=%d&ps=%d&sort=%s", ind, ps, sortWord(sort)),
                "GET", {}, std::nullopt);
}

std::optional<Data> TweetPhoto::getUserComments(std::int64_t userId, int returnType) {
  return headed(prefix(returnType) + "users/" + id(userId) + "/comments", "GET", {}, std::nullopt);
}

std::optional<Data> TweetPhoto::getUserComments(std::int64_t userId, int ind, int ps, int sort, int returnType) {
  return headed(prefix(returnType) + "users/" + id(userId) + format("/comments?ind=%d&ps=%d&sort=%s", ind, ps, sortWord(sort)),
                "GET", {}, std::nullopt);
}

std::optional<Data> TweetPhoto::getFavorites(std::int64_t userId, int returnType) {
  return headed(prefix(returnType) + "users/" + id(userId) + "/favorites", "GET", {}, std::nullopt);
}

std::optional<Data> TweetPhoto::getFavorites(std::int64_t userId, int ind, int ps, int sort, int returnType) {
  return headed(prefix(returnType) + "users/" + id(userId) + format("/favorites?ind=%d&ps=%d&sort=%s", ind, ps, sortWord(sort)),
                "GET", {}, std::nullopt);
}

// feedType has its own numbering: 0 is Atom and anything else RSS, while listingPrefix uses 3 and
// 2 for them. The user is given by name, so it is escaped as a segment.
std::optional<Data> TweetPhoto::getFeed(const Text& userName, int feedType) {
  return headed(std::string(feedType == 0 ? "atom/" : "rss/") + "users/" + segment(userName) + "/photos", "GET", {},
                std::nullopt);
}

std::optional<Data> TweetPhoto::getFriends(std::int64_t userId, int returnType) {
  return headed(prefix(returnType) + "users/" + id(userId) + "/friends", "GET", {}, std::nullopt);
}

std::optional<Data> TweetPhoto::getFriends(std::int64_t userId, int ind, int ps, int sort, int returnType) {
  return headed(prefix(returnType) + "users/" + id(userId) + format("/friends?ind=%d&ps=%d&sort=%s", ind, ps, sortWord(sort)),
                "GET", {}, std::nullopt);
}

// The first argument, unnamed here, does not enter the request: the neighbour is found from the
// photo id alone. getPrevious does the same.
std::optional<Data> TweetPhoto::getNext(std::int64_t, std::int64_t photoId, int returnType) {
  return headed(prefix(returnType) + "photos/" + id(photoId) + "/next", "GET", {}, std::nullopt);
}

std::optional<Data> TweetPhoto::getPrevious(std::int64_t, std::int64_t photoId, int returnType) {
  return headed(prefix(returnType) + "photos/" + id(photoId) + "/previous", "GET", {}, std::nullopt);
}

// Shares its path with deletePhoto, so the "GET" is what keeps this call from removing the photo.
std::optional<Data> TweetPhoto::getPhotoMetaData(std::int64_t photoId, int returnType) {
  return headed(prefix(returnType) + "photos/" + id(photoId), "GET", {}, std::nullopt);
}

std::optional<Data> TweetPhoto::getUserSettings(std::int64_t userId, int returnType) {
  return headed(prefix(returnType) + "users/" + id(userId) + "/settings", "GET", {}, std::nullopt);
}

int TweetPhoto::photoView(std::int64_t userId, std::int64_t photoId) {
  headed("users/" + id(userId) + "/views/" + id(photoId), "POST", {}, std::nullopt);
  return statusCode_;
}

std::optional<Data> TweetPhoto::deleteLocation(std::int64_t photoId, int returnType) {
  return headed(prefix(returnType) + "photos/" + id(photoId) + "/location", "DELETE", {}, std::nullopt);
}

// The body is the two numbers joined by a comma, with six decimals each: 37.5 and -122.25 are sent
// as "37.500000,-122.250000", length 21. Unlike upload, this also sends coordinates of zero.
std::optional<Data> TweetPhoto::setLocation(std::int64_t photoId, float latitude, float longitude, int returnType) {
  Data body = bytes(format("%.6f,%.6f", static_cast<double>(latitude), static_cast<double>(longitude)));
  return headed(prefix(returnType) + "photos/" + id(photoId) + "/location", "PUT",
                {{"Content-Type", kFormType}, {"Content-Length", length(body)}}, body);
}

// The number is sent as it comes, without a range check. As in the setters below, the body is a
// bare value and not a name=value pair, despite the form content type.
std::optional<Data> TweetPhoto::setMapType(std::int64_t userId, int mapType) {
  Data body = bytes(std::to_string(mapType));
  return headed("users/" + id(userId) + "/settings/maptype", "PUT",
                {{"Content-Type", kFormType}, {"Content-Length", length(body)}}, body);
}

// Sent as a plain decimal number, so leading zeros cannot be expressed: a PIN of 0042 goes out as
// "42".
std::optional<Data> TweetPhoto::setPin(std::int64_t userId, std::int64_t pin) {
  Data body = bytes(std::to_string(pin));
  return headed("users/" + id(userId) + "/settings/pin", "PUT", {{"Content-Type", kFormType}, {"Content-Length", length(body)}},
                body);
}

std::optional<Data> TweetPhoto::setShortenUrl(std::int64_t userId, bool shorten) {
  Data body = bytes(shorten ? "1" : "0");
  return headed("users/" + id(userId) + "/settings/shortenurl", "PUT",
                {{"Content-Type", kFormType}, {"Content-Length", length(body)}}, body);
}

// The flag is not inverted: true writes 1 to a setting whose name is already a negation, so true
// asks for no tweet.
std::optional<Data> TweetPhoto::setDoNotTweetFavoritePhoto(std::int64_t userId, bool fave) {
  Data body = bytes(fave ? "1" : "0");
  return headed("users/" + id(userId) + "/settings/donottweetfavoritephoto", "PUT",
                {{"Content-Type", kFormType}, {"Content-Length", length(body)}}, body);
}

std::optional<Data> TweetPhoto::setHideViewingPatterns(std::int64_t userId, bool hideView) {
  Data body = bytes(hideView ? "1" : "0");
  return headed("users/" + id(userId) + "/settings/hideviewingpatterns", "PUT",
                {{"Content-Type", kFormType}, {"Content-Length", length(body)}}, body);
}

std::optional<Data> TweetPhoto::setHideVotes(std::int64_t userId, bool hideVote) {
  Data body = bytes(hideVote ? "1" : "0");
  return headed("users/" + id(userId) + "/settings/hidevotes", "PUT",
                {{"Content-Type", kFormType}, {"Content-Length", length(body)}}, body);
}

std::optional<Data> TweetPhoto::getLinkedServices() {
  return headed("profiles", "GET", {{"Content-Type", kFormType}}, std::nullopt);
}

std::optional<Data> TweetPhoto::linkService(const Text& apiKey, const Text& serviceName, const Text& identityToken,
                                            const Text& identitySecret) {
  // If the service root does not parse, host stays empty and the document is still sent, with a
  // namespace of just the scheme part. A negative port means the root names none; a root with port
  // 8080 gets ":8080" added to the host.
  auto root = platform::foundation::URL::parse(serviceRoot_);
  std::string host = root ? root->host() : std::string();
  if (root && root->port() >= 0) host += ":" + std::to_string(root->port());
  // The namespace has a fixed "http" start whatever the scheme of the root, as it is an identifier
  // and not a link to open. The secret is written before the token although the parameters come
  // the other way round. Each inserted value is escaped, so a "<" or "&" in a token cannot break
  // the document.
  std::string xml = "<LinkedProfile xmlns=\"" + xmlEscaped("http://" + host) +
                    "\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><APIKey>" + xmlEscaped(apiKey) +
                    "</APIKey><IdentitySecret>" + xmlEscaped(identitySecret) + "</IdentitySecret><IdentityToken>" +
                    xmlEscaped(identityToken) + "</IdentityToken><Service>" + xmlEscaped(serviceName) +
                    "</Service></LinkedProfile>";
  Data body = bytes(xml);
  return headed("link", "POST", {{"Content-Length", length(body)}}, body);
}

std::optional<Data> TweetPhoto::unlinkService(const Text& serviceName) {
  return headed("unlink/" + segment(serviceName), "DELETE", {}, std::nullopt);
}

std::optional<Data> TweetPhoto::apiSignIn(int returnType) {
  std::string path;
  // OAuth is tested first, so a Facebook service with isoAuth_ set still uses the OAuth path.
  if (isoAuth_) {
    path = returnType == 0 ? "json/oauthsignin" : "oauthsignin";
  } else if (serviceName_ && *serviceName_ == "Facebook") {
    // This path is JSON whatever returnType says, so a caller who asked for another format has to
    // expect JSON here. The service name must match exactly, case included.
    path = "json/facebooksignin";
  } else {
    path = returnType == 0 ? "json/signin" : "signin";
  }
  return headed(path, "GET", {}, std::nullopt);
}

std::optional<Data> TweetPhoto::upload(const Data& image, const Text& comment, const Text& tags, float latitude,
                                       float longitude, int returnType) {
  // The last of the common fields is taken to be the authorization, so commonFields must return at
  // least one field and keep that one at the end. It is copied before pop_back, which would
  // otherwise destroy it, and is added again after the location fields.
  std::vector<Field> fields = commonFields();
  Field authorization = fields.back();
  fields.pop_back();
  // The type is fixed and the bytes are not examined, so callers have to pass JPEG data.
  fields.push_back({"TPMIMETYPE", "image/jpg"});
  fields.push_back({"TPPOST", "True"});
  // Zero in either coordinate counts as no location, and then neither field is sent. The two
  // therefore appear together or not at all.
  if (latitude != 0 && longitude != 0) {
    fields.push_back({"TPLAT", format("%.6f", static_cast<double>(latitude))});
    fields.push_back({"TPLONG", format("%.6f", static_cast<double>(longitude))});
  }
  fields.push_back(authorization);
  fields.push_back({"TPUTF8", "True"});
  // The body is the image itself, so message and tags travel as header fields. Base64 lets them
  // carry line breaks and non-ASCII characters, which a header value cannot hold reliably. The
  // message is sent even when empty, the tags only when there are some.
  fields.push_back({"TPMSG", base64EncodedText(comment.value_or(""))});
  if (tags && !tags->empty()) fields.push_back({"TPTAGS", base64EncodedText(*tags)});
  fields.push_back({"Content-Length", length(image)});
  // fields already started from commonFields, and this is the one call here that passes false as
  // the last argument.
  return headed(prefix(returnType) + "upload2", "POST", fields, image, false);
}

std::optional<Data> TweetPhoto::vote(std::int64_t photoId, int voteType, int returnType) {
  return headed(prefix(returnType) + "photos/" + id(photoId) + "/" + voteWord(voteType), "PUT", {}, std::nullopt);
}

std::optional<Data> TweetPhoto::hasVoted(std::int64_t userId, std::int64_t photoId, int returnType) {
  return headed(prefix(returnType) + "users/" + id(userId) + "/votes/" + id(photoId), "GET", {}, std::nullopt);
}

// From here on the requests use plainFetch, which is given a path and no method, fields or body.
// rankingType 2 with returnType 0 asks for "json/leaderboard/uploadedtoday/voted".
std::optional<Data> TweetPhoto::getLeaderboard(int rankingType, int returnType) {
  return plainFetch(std::string(returnType == 0 ? "json/" : "") + "leaderboard/uploadedtoday/" + rankingWord(rankingType));
}

std::optional<Data> TweetPhoto::getPhotos(std::int64_t userId, int returnType) {
  return plainFetch(listingPrefix(returnType) + "users/" + id(userId) + "/photos");
}

// The unnamed text argument is not put into the query. User 7 with ind 0, ps 10, sf 1, sort 1,
// size 3 and returnType 2 asks for
// "rss/users/7/photos?ind=0&ps=10&sf=date&sort=desc&size=thumbnail".
std::optional<Data> TweetPhoto::getPhotos(std::int64_t userId, int ind, int ps, int sf, const Text&, int sort, int size,
                                          int returnType) {
  return plainFetch(listingPrefix(returnType) + "users/" + id(userId) +
                    format("/photos?ind=%d&ps=%d&sf=%s&sort=%s&size=%s", ind, ps, sfWord(sf), photoSortWord(sort), sizeWord(size)));
}

// The single number is the format and not a user: getPhotos(7) asks for "photos" with no prefix,
// not for the photos of user 7.
std::optional<Data> TweetPhoto::getPhotos(int returnType) { return plainFetch(listingPrefix(returnType) + "photos"); }

// Both getSocial overloads take ps before ind, the reverse of the other paged calls. Swapped
// arguments still compile and ask for the wrong page.
std::optional<Data> TweetPhoto::getSocial(int ps, int ind, int sort, int returnType) {
  return plainFetch(prefix(returnType) + format("socialfeed?ps=%d&ind=%d&sort=%s", ps, ind, sortWord(sort)));
}

std::optional<Data> TweetPhoto::getSocial(std::int64_t userId, int ps, int ind, int sort, int returnType) {
  return plainFetch(prefix(returnType) + "users/" + id(userId) + format("/feed?ps=%d&ind=%d&sort=%s", ps, ind, sortWord(sort)));
}

std::optional<Data> TweetPhoto::getUserProfileById(std::int64_t userId, int returnType) {
  return plainFetch(prefix(returnType) + "users/" + id(userId));
}

// Uses the same "users/" path as the lookup by id, so a name made of digits, such as "123",
// produces the same request as id 123.
std::optional<Data> TweetPhoto::getUserProfileByName(const Text& userName, int returnType) {
  return plainFetch(prefix(returnType) + "users/" + segment(userName));
}

}  // namespace veltrin
