/*
 * Serves a photo service's API under one root by matching the method and path segments of each
 * request. The handler splits the path, takes off an optional format segment, answers the open GET
 * listings directly and sends the rest through authentication to the router of signed-in calls,
 * which relies on the user set there. Most replies are built as a tree that is then written as XML
 * or JSON; the RSS and Atom feeds are written as text. One service object is shared by all routes,
 * while the state of a request travels in its own struct. Photos, comments and votes live in the
 * photo store, users and uploaded media in the main store.
 */
#include "PhotoServiceEndpoints.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Crypto.h"
#include "DecimalText.h"
#include "JsonRenderer.h"
#include "MediaFiles.h"
#include "Passwords.h"
#include "PercentEncoding.h"
#include "PhotoServiceStore.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Store.h"
#include "TimeFormat.h"
#include "XmlText.h"

namespace veltrin::service {
namespace {

constexpr const char* kServiceXml = "application/xml; charset=utf-8";
constexpr size_t kMaxPhotoBytes = 5 * 1024 * 1024;

// Makes one pass per entity, with "&amp;" last. That order matters: "&amp;lt;" must end as "&lt;",
// but decoding "&amp;" first would let a later pass turn it into "<". Numeric references are left
// as they are.
std::string unescapeXml(std::string text) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : kEntities) {
    std::string out;
    size_t start = 0;
    // Each search resumes behind the entity just replaced, so a pass does not read its own output
    // again.
    for (size_t at; (at = text.find(entity, start)) != std::string::npos; start = at + std::strlen(entity)) {
      out.append(text, start, at - start);
      out += plain;
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
  }
  return text;
}

// A reply as a tree, written as XML or JSON.
struct Node {
  // The XML tag, or the key in the parent's JSON object. It is written unescaped, so it must be a
  // valid tag name and not text from a request.
  std::string name;
  // Written only when the node has no children.
  std::string text;
  std::vector<Node> children;
  // Makes the JSON form an array of the children without their names. The XML form is the same
  // either way.
  bool list = false;

  // Returns the parent, not the new child, so calls can be chained to add siblings.
  Node& add(std::string childName, std::string value) {
    children.push_back({std::move(childName), std::move(value), {}, false});
    return *this;
  }
  // Numbers are kept as text, so the JSON replies carry them as strings too.
  Node& add(std::string childName, int64_t value) { return add(std::move(childName), std::to_string(value)); }
  Node& add(Node child) {
    children.push_back(std::move(child));
    return *this;
  }
};

// A node without text or children still gives an opening and a closing tag.
void writeXml(const Node& node, std::string& out) {
  out += "<" + node.name + ">";
  if (node.children.empty()) out += XmlText::escape(node.text);
  for (const Node& child : node.children) writeXml(child, out);
  out += "</" + node.name + ">";
}

nlohmann::json toJson(const Node& node) {
  // Tested before the check for no children, so that an empty list gives [] and not an empty
  // string.
  if (node.list) {
    nlohmann::json items = nlohmann::json::array();
    for (const Node& child : node.children) items.push_back(toJson(child));
    return items;
  }
  if (node.children.empty()) return node.text;
  nlohmann::json object = nlohmann::json::object();
  // A second child with the same name would replace the first, so repeated elements belong in a
  // list node.
  for (const Node& child : node.children) object[child.name] = toJson(child);
  return object;
}

// Times as the client reads them: the second, then a tenth that it drops with the zone.
std::string isoTime(int64_t unixTime) {
  // Formats in UTC; time 0 gives "1970-01-01T00:00:00.0". gmtime_r fills the local struct, so
  // requests running at once share no buffer.
  std::time_t t = static_cast<std::time_t>(unixTime);
  std::tm parts{};
  gmtime_r(&t, &parts);
  char buffer[40];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &parts);
  return std::string(buffer) + ".0";
}

// Lives for one call of handle and is passed by reference through all the steps.
struct Request {
  ApiCall& call;
  std::string format;               // "", "json", "rss" or "atom"
  std::vector<std::string> path;    // segments after the root and the format
  // Set by authenticate alone, and empty while an open listing is served.
  std::optional<UserRecord> user;   // who the credentials name
};

// One object serves all requests, so nothing about a single request may be kept in its members.
class PhotoService {
 public:
  // Seeding runs in the constructor body, once both members it uses are set up.
  PhotoService(ServiceContext& c) : c_(c), data_(c.store) { seed(); }

  void handle(ApiCall& call) {
    // Segments are split before they are decoded, so an escaped "/" stays inside its name.
    std::string target = call.request().target.substr(0, call.request().target.find('?'));
    size_t root = target.find(PhotoServiceEndpoints::kRoot);
    // A target without the root gives an empty path, which ends as "Not found" below.
    Request r{call, "", split(root == std::string::npos ? std::string() : target.substr(root + std::strlen(PhotoServiceEndpoints::kRoot))),
              std::nullopt};
    // Removing the format lets the later steps match the same segments with or without it:
    // "json/users/7/photos" becomes format "json" and path "users", "7", "photos".
    if (!r.path.empty() && (r.path[0] == "json" || r.path[0] == "rss" || r.path[0] == "atom")) {
      r.format = r.path[0];
      r.path.erase(r.path.begin());
    }
    // Has to come before isOpen and route, which read the first segment without checking that
    // there is one.
    if (r.path.empty()) return fail(r, 404, "Not found");
    const std::string method = call.method();
    if (method == "GET" && isOpen(r)) return open(r);
    // On false, authenticate has already sent the reply.
    if (!authenticate(r)) return;
    route(r, method);
  }

 private:
  static std::vector<std::string> split(const std::string& rest) {
    std::vector<std::string> segments;
    size_t start = 0;
    // The bound includes the end so the last segment is handled when no slash follows it. Empty
    // segments are dropped: "users//7/" gives "users" and "7". A "+" stays a plus sign.
    while (start <= rest.size()) {
      size_t slash = rest.find('/', start);
      if (slash == std::string::npos) slash = rest.size();
      if (slash > start) segments.push_back(PercentEncoding::decode(rest.substr(start, slash - start), false));
      start = slash + 1;
    }
    return segments;
  }

  static bool number(const std::string& text, int64_t* value) { return ApiCall::parseSigned(text, value); }

  // Goes through reply, so errors on the rss and atom paths come out as plain XML and only "json"
  // changes the form.
  void fail(Request& r, int status, const std::string& message) {
    Node error{"TweetPhotoErrorResponse", "", {}, false};
    error.add("Code", status).add("Message", message);
    reply(r, error, status);
  }

  // The root node's name shows up only in the XML; the JSON form starts with its contents.
  void reply(Request& r, const Node& node, int status = 200) {
    if (r.format == "json") return r.call.json(toJson(node), status);
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    writeXml(node, out);
    r.call.text(out, kServiceXml, status);
  }

  // Reads the start index and page size, and corrects bad values without refusing the request. An
  // "ind" of -5 becomes 0, a "ps" of 0 the default, and a "ps" above the maximum is cut to it.
  std::pair<int, int> paging(Request& r) {
    int64_t ind = 0, ps = PhotoServiceEndpoints::kDefaultPageSize;
    if (!number(r.call.param("ind"), &ind) || ind < 0) ind = 0;
    if (!number(r.call.param("ps"), &ps) || ps < 1) ps = PhotoServiceEndpoints::kDefaultPageSize;
    if (ps > PhotoServiceEndpoints::kMaximumPageSize) ps = PhotoServiceEndpoints::kMaximumPageSize;
    // Keeps the start index well inside int, which matters for the cast below and for socialFeed,
    // where index and page size are added.
    if (ind > 1000000) ind = 1000000;
    return {static_cast<int>(ind), static_cast<int>(ps)};
  }
  bool ascending(Request& r) { return r.call.param("sort") == "asc"; }

  // --- Who is asking ---
  bool authenticate(Request& r) {
    const auto& request = r.call.request();
    // The application's key is checked before the user's credentials. If the keys file has no
    // entry, every call that needs credentials is refused.
    auto key = c_.keys.value("TweetPhotoAPIKey");
    if (!key || !Crypto::constantTimeEquals(request.get_header_value("TPAPIKEY"), *key)) {
      fail(r, 401, "Invalid API key");
      return false;
    }
    std::string authorization = request.get_header_value("Authorization");
    std::string decoded;
    // rfind with position 0 tests only the start of the header, and substr(6) skips "Basic " with
    // its blank.
    if (authorization.rfind("Basic ", 0) != 0 || !Crypto::base64Decode(authorization.substr(6), &decoded) ||
        decoded.find(':') == std::string::npos) {
      fail(r, 401, "Credentials are missing");
      return false;
    }
    // Split at the first colon, so a secret may contain more of them: "ann:a:b" gives the name
    // "ann" and the secret "a:b".
    std::string name = decoded.substr(0, decoded.find(':'));
    std::string secret = decoded.substr(decoded.find(':') + 1);
    bool oauth = request.get_header_value("TPISOAUTH") == "True";
    // This path gets a 401 whatever the credentials say, before any account is looked up.
    if (!r.path.empty() && r.path[0] == "facebooksignin") {
      fail(r, 401, "No account is linked to these credentials");
      return false;
    }
    // With the OAuth header set, the pair is a token key and its secret instead of a screen name
    // and password. Only tokens of kind "access" count.
    if (oauth) {
      auto token = c_.store.tokenByKey(name);
      if (token && token->kind == "access" && Crypto::constantTimeEquals(secret, token->secret)) {
        r.user = c_.store.userById(token->userId);
      }
    } else if (!name.empty() && name.size() <= 40) {
      auto user = c_.store.userByScreenName(name);
      if (user && Passwords::matches(*user, secret)) r.user = user;
    }
    // An unknown name, a wrong secret and a token whose user is gone all end here with the same
    // message.
    if (!r.user) {
      fail(r, 401, "Invalid username or password");
      return false;
    }
    return true;
  }

  // --- Records ---
  std::string photoLink(const TweetPhotoRecord& p, const std::string& size) {
    return c_.renderer.publicBase() + "/tweetphoto/show/" + size + "/" + p.code;
  }

  // The name can be changed because socialFeed embeds the same element as "User". Each call runs
  // several counting queries and loads the user's followee ids, so long lists of profiles cost
  // that much per entry.
  Node profile(const UserRecord& u, const char* name = "Profile") {
    Node node{name, "", {}, false};
    node.add("Id", u.id)
        .add("Comments", data_.commentCount("author", u.id))
        .add("Description", u.description)
        .add("Favorites", data_.favoriteCount(u.id))
        .add("FirstName", u.name)
        .add("Friends", static_cast<int64_t>(c_.store.followeeIds(u.id, 0, 1000000).size()))
        .add("Homepage", u.url)
        .add("MapTypeForProfile", data_.settings(u.id).mapType)
        .add("Photos", data_.photoCount(u.id))
        .add("ProfileImage", c_.renderer.avatarUrl(u, "normal"))
        .add("ScreenName", u.screenName)
        .add("ServiceId", u.id)
        .add("Views", 0);
    return node;
  }

  Node comment(const TweetPhotoComment& m) {
    Node node{"Comment", "", {}, false};
    // The author may no longer exist; the comment is then still listed, with an empty image and
    // screen name.
    auto author = c_.store.userById(m.userId);
    node.add("Date", m.createdAt).add("DateString", isoTime(m.createdAt)).add("Id", m.id).add("ImageId", m.photoId);
    node.add("Message", m.message).add("ProfileId", m.userId);
    node.add("ProfileImage", author ? c_.renderer.avatarUrl(*author, "normal") : "");
    node.add("ScreenName", author ? author->screenName : "");
    return node;
  }

  // The word in "of" says what the id refers to: "photo", "author" or "owner". Count is the total
  // for that id, not the size of the page. Callers pass photoId 0 when the list is not tied to one
  // photo.
  Node comments(const std::string& of, int64_t id, int ind, int ps, bool up, int64_t photoId, const char* name = "Comments") {
    Node node{name, "", {}, false};
    node.add("Count", data_.commentCount(of, id)).add("StartIndex", ind).add("PhotoId", photoId);
    Node list{"List", "", {}, true};
    for (const auto& m : data_.comments(of, id, ind, ps, up)) list.add(comment(m));
    return node.add(std::move(list));
  }

  // Lists pass false for withComments, so that each entry does not bring its comments along. The
  // medium image links to the large size.
  Node photo(const TweetPhotoRecord& p, bool withComments) {
    Node node{"Photo", "", {}, false};
    node.add("BigImageUrl", photoLink(p, "full"))
        .add("CommentCount", data_.commentCount("photo", p.id))
        .add("DetailsUrl", c_.renderer.publicBase() + "/tweetphoto/" + p.code)
        .add("Id", p.id)
        .add("LargeImageUrl", photoLink(p, "large"))
        .add("LikedVotes", data_.voteCount(p.id, "thumbsup"))
        .add("MediumImageUrl", photoLink(p, "large"))
        .add("Message", p.message)
        .add("Name", p.message)
        .add("ThumbnailUrl", photoLink(p, "thumb"))
        .add("UnLikedVotes", data_.voteCount(p.id, "thumbsdown"))
        .add("UploadDate", p.createdAt)
        .add("UploadDateString", isoTime(p.createdAt))
        .add("UserId", p.userId)
        .add("Views", p.views);
    // Location is left out unless both coordinates are set.
    if (p.latitude && p.longitude) {
      Node location{"Location", "", {}, false};
      location.add("Latitude", std::to_string(*p.latitude)).add("Longitude", std::to_string(*p.longitude));
      node.add(std::move(location));
    }
    // Adds just the first page, at the largest page size and in ascending order.
    if (withComments) node.add(comments("photo", p.id, 0, PhotoServiceEndpoints::kMaximumPageSize, true, p.id, "PhotoComments"));
    return node;
  }

  // The count is the total the caller looked up, which lets a client page on. For rss and atom the
  // reply goes to feed, which has no place for the count or the start index.
  void photoList(Request& r, const std::vector<TweetPhotoRecord>& photos, int64_t count, int ind, const std::string& title) {
    if (r.format == "rss" || r.format == "atom") return feed(r, photos, title);
    Node node{"Photos", "", {}, false};
    node.add("Count", count).add("StartIndex", ind);
    Node list{"List", "", {}, true};
    for (const auto& p : photos) list.add(photo(p, false));
    reply(r, node.add(std::move(list)));
  }

  // Written as text because Node has no attributes, which both feed formats need. Titles and links
  // are escaped one by one here, and any new text field needs the same.
  void feed(Request& r, const std::vector<TweetPhotoRecord>& photos, const std::string& title) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
    if (r.format == "rss") {
      out += "<rss version=\"2.0\"><channel><title>" + XmlText::escape(title) + "</title><link>" +
             XmlText::escape(c_.renderer.publicBase() + "/tweetphoto/") + "</link><description>" + XmlText::escape(title) +
             "</description>";
      for (const auto& p : photos) {
        out += "<item><title>" + XmlText::escape(p.message) + "</title><link>" +
               XmlText::escape(c_.renderer.publicBase() + "/tweetphoto/" + p.code) + "</link><guid>" + std::to_string(p.id) +
               "</guid><pubDate>" + XmlText::escape(TimeFormat::rest(p.createdAt)) + "</pubDate></item>";
      }
      out += "</channel></rss>";
      return r.call.text(out, "application/rss+xml; charset=utf-8");
    }
    out += "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>" + XmlText::escape(title) + "</title><id>" +
           XmlText::escape(c_.renderer.publicBase() + "/tweetphoto/") + "</id>";
    for (const auto& p : photos) {
      out += "<entry><id>" + std::to_string(p.id) + "</id><title>" + XmlText::escape(p.message) + "</title><link href=\"" +
             XmlText::escape(c_.renderer.publicBase() + "/tweetphoto/" + p.code) + "\"/><updated>" + isoTime(p.createdAt) +
             "</updated></entry>";
    }
    out += "</feed>";
    r.call.text(out, "application/atom+xml; charset=utf-8");
  }

  // A segment that reads as a number is taken as a user id and is not tried again as a screen
  // name.
  std::optional<UserRecord> userNamed(const std::string& segment) {
    int64_t id = 0;
    if (number(segment, &id)) return c_.store.userById(id);
    if (segment.size() > 40) return std::nullopt;
    return c_.store.userByScreenName(segment);
  }

  // --- The open listings, fetched without credentials ---
  bool isOpen(const Request& r) {
    // Whatever this lets through is served without credentials, and open must have a branch for
    // it. Longer user paths, such as "users/7/settings", do not match and go on to authenticate.
    const auto& p = r.path;
    if (p[0] == "photos" && p.size() == 1) return true;
    if (p[0] == "leaderboard" || p[0] == "socialfeed") return true;
    if (p[0] == "users" && (p.size() == 2 || (p.size() == 3 && (p[2] == "photos" || p[2] == "feed")))) return true;
    return false;
  }

  void open(Request& r) {
    const auto& p = r.path;
    auto [ind, ps] = paging(r);
    // User id 0 stands for the photos of all users, in the list and in the count.
    if (p[0] == "photos") return photoList(r, data_.photos(0, ind, ps, "id DESC"), data_.photoCount(0), ind, "Photos");
    if (p[0] == "leaderboard") {
      // The third segment picks the ranking, and a missing or unknown word means most viewed. The
      // second segment is not read.
      std::string word = p.size() >= 3 ? p[2] : "viewed";
      // These strings go into the query as its ORDER BY text. The request may only choose among
      // fixed strings and must not be copied in. The trailing id puts newer photos first on a tie.
      std::string order = word == "commented" ? "(SELECT COUNT(*) FROM tp_comments c WHERE c.photo_id = tp_photos.id) DESC, id DESC"
                          : word == "voted"   ? "(SELECT COUNT(*) FROM tp_votes v WHERE v.photo_id = tp_photos.id) DESC, id DESC"
                                              : "views DESC, id DESC";
      // The ranking starts at the top; "ind" has no effect here.
      return photoList(r, data_.photos(0, 0, ps, order), data_.photoCount(0), 0, "Leaderboard");
    }
    if (p[0] == "socialfeed") return socialFeed(r, 0, ind, ps);
    auto user = userNamed(p[1]);
    if (!user) return fail(r, 404, "No such user");
    if (p.size() == 2) return reply(r, profile(*user));
    if (p[2] == "feed") return socialFeed(r, user->id, ind, ps);
    // Built from fixed words only, as for the leaderboard. "sf=views&sort=asc" gives "views ASC";
    // with neither parameter it is "id DESC".
    std::string order = std::string(r.call.param("sf") == "comments" ? "(SELECT COUNT(*) FROM tp_comments c WHERE c.photo_id = tp_photos.id)"
                                     : r.call.param("sf") == "views" ? "views" : "id") +
                        (r.call.param("sort") == "asc" ? " ASC" : " DESC");
    photoList(r, data_.photos(user->id, ind, ps, order), data_.photoCount(user->id), ind, user->screenName + "'s photos");
  }

  // User id 0 shows everyone's photos; any other id shows those of the users that user follows.
  void socialFeed(Request& r, int64_t userId, int ind, int ps) {
    Node node{"SocialFeed", "", {}, false};
    std::vector<TweetPhotoRecord> photos;
    if (userId == 0) {
      photos = data_.photos(0, ind, ps, "id DESC");
    } else {
      for (int64_t followee : c_.store.followeeIds(userId, 0, 1000000)) {
        // One followee could own the whole page and all before it, so each supplies up to ind + ps
        // photos. For index 20 and page size 10 that is 30 each, cut down after sorting.
        for (auto& p : data_.photos(followee, 0, ind + ps, "id DESC")) photos.push_back(std::move(p));
      }
      // The photos arrive grouped by followee, so they have to be merged by id before the page is
      // cut.
      std::sort(photos.begin(), photos.end(), [](const auto& a, const auto& b) { return a.id > b.id; });
      // The minimum keeps the erase within the list when the start index lies past its end.
      photos.erase(photos.begin(), photos.begin() + std::min<size_t>(photos.size(), ind));
      if (photos.size() > static_cast<size_t>(ps)) photos.resize(ps);
    }
    // Count is the number of events on this page, unlike photoList, where it is the total.
    node.add("Filter", userId == 0 ? "everyone" : "friends").add("Count", static_cast<int64_t>(photos.size())).add("StartIndex", ind);
    Node list{"List", "", {}, true};
    for (const auto& p : photos) {
      Node event{"SocialFeedEvent", "", {}, false};
      Node date{"Date", "", {}, false};
      date.add("UploadDate", p.createdAt).add("UploadDateString", isoTime(p.createdAt));
      event.add("Content", p.message).add(std::move(date)).add("EventType", "Upload").add("ImageThumbnail", photoLink(p, "thumb"));
      event.add("PhotoId", p.id);
      // An event whose owner cannot be found is kept, without its User element.
      if (auto owner = c_.store.userById(p.userId)) event.add(profile(*owner, "User"));
      list.add(std::move(event));
    }
    reply(r, node.add(std::move(list)));
  }

  // --- Everything that needs credentials ---
  void route(Request& r, const std::string& method) {
    const auto& p = r.path;
    // Valid because handle calls route only after authenticate has set the user.
    const UserRecord& me = *r.user;
    auto [ind, ps] = paging(r);
    // Hold the ids parsed from the path: a is the photo or user, b a photo under a user, d a
    // comment.
    int64_t a = 0, b = 0, d = 0;
    // On false the 403 has been sent already, so callers only return.
    auto own = [&](int64_t userId) {
      if (userId == me.id) return true;
      fail(r, 403, "Only the owner may do this");
      return false;
    };
    if (method == "GET" && (p[0] == "signin" || p[0] == "oauthsignin") && p.size() == 1) return reply(r, profile(me));
    if (method == "GET" && p[0] == "profiles" && p.size() == 1) {
      Node node{"Profiles", "", {}, false};
      std::string services;
      // Joins the names with commas and none in front, giving for example "one,two".
      for (const auto& s : data_.linkedServices(me.id)) services += (services.empty() ? "" : ",") + s;
      node.add("Count", 1).add("StartIndex", 0).add("Filter", "linked").add("LinkedServices", services);
      Node list{"List", "", {}, true};
      list.add(profile(me));
      return reply(r, node.add(std::move(list)));
    }
    if (method == "POST" && p[0] == "link" && p.size() == 1) return link(r, me);
    if (method == "DELETE" && p[0] == "unlink" && p.size() == 2) {
      if (!data_.unlink(me.id, p[1])) return fail(r, 404, "That service is not linked");
      return reply(r, Node{"Status", "OK", {}, false});
    }
    if (method == "POST" && p[0] == "upload2" && p.size() == 1) return upload(r, me);
    // All paths of a single photo are settled inside this block. The photo is looked up once here,
    // so the branches may rely on it.
    if (p[0] == "photos" && p.size() >= 2 && number(p[1], &a)) {
      auto photoRecord = data_.photo(a);
      if (!photoRecord) return fail(r, 404, "No such photo");
      if (p.size() == 2 && method == "GET") return reply(r, photo(*photoRecord, true));
      if (p.size() == 2 && method == "DELETE") {
        if (!own(photoRecord->userId)) return;
        data_.deletePhoto(a);
        return reply(r, Node{"Status", "OK", {}, false});
      }
      if (p.size() == 3 && method == "GET" && (p[2] == "next" || p[2] == "previous")) {
        auto other = data_.neighbour(a, p[2] == "next");
        if (!other) return fail(r, 404, "No further photo");
        return reply(r, photo(*other, true));
      }
      if (p.size() == 3 && method == "GET" && p[2] == "comments") {
        // Without a sort parameter a photo's comments come in ascending order. The user comment
        // lists below default to descending.
        return reply(r, comments("photo", a, ind, ps, ascending(r) || !r.call.has("sort"), a));
      }
      if (p.size() == 3 && p[2] == "location" && (method == "PUT" || method == "DELETE")) {
        if (!own(photoRecord->userId)) return;
        // DELETE leaves both empty, which is how setLocation is told to clear the location.
        std::optional<double> latitude, longitude;
        if (method == "PUT") {
          const std::string& body = r.call.request().body;
          size_t comma = body.find(',');
          char* end = nullptr;
          double lat = readDecimal(body.c_str(), &end);
          // In "52.52,13.405" the comma is at index 5, so the longitude is read from index 6.
          // Without a comma the 0 is only a filler, as the check below refuses the body.
          double lon = comma == std::string::npos ? 0 : readDecimal(body.c_str() + comma + 1, nullptr);
          if (comma == std::string::npos || end == body.c_str() || lat < -90 || lat > 90 || lon < -180 || lon > 180) {
            return fail(r, 400, "The location is not two numbers");
          }
          latitude = lat;
          longitude = lon;
        }
        data_.setLocation(a, latitude, longitude);
        // The photo is read again so that the reply shows the new location, not the copy fetched
        // earlier.
        return reply(r, photo(*data_.photo(a), false));
      }
      if (p.size() == 3 && method == "PUT" && (p[2] == "thumbsup" || p[2] == "thumbsdown")) {
        // The path segment itself, "thumbsup" or "thumbsdown", is the value stored and the one
        // photo counts.
        data_.vote(me.id, a, p[2]);
        return reply(r, voteStatus(me.id, a));
      }
      return fail(r, 404, "Not found");
    }
    // The size check also covers the read of the third segment below.
    if (p[0] != "users" || p.size() < 3 || !number(p[1], &a)) return fail(r, 404, "Not found");
    if (!c_.store.userById(a)) return fail(r, 404, "No such user");
    const std::string& what = p[2];
    if (method == "GET" && p.size() == 3 && what == "comments") return reply(r, comments("author", a, ind, ps, ascending(r), 0));
    if (method == "GET" && p.size() == 4 && what == "photos" && p[3] == "comments") {
      return reply(r, comments("owner", a, ind, ps, ascending(r), 0));
    }
    if (method == "GET" && p.size() == 3 && what == "favorites") return favorites(r, a, ind, ps);
    if (method == "GET" && p.size() == 3 && what == "friends") {
      auto ids = c_.store.followeeIds(a, 0, 1000000);
      Node node{"Profiles", "", {}, false};
      node.add("Count", static_cast<int64_t>(ids.size())).add("StartIndex", ind);
      // Without a sort parameter the store's own order stays; any given value other than "asc"
      // reverses it.
      if (!ascending(r) && r.call.has("sort")) std::reverse(ids.begin(), ids.end());
      Node list{"List", "", {}, true};
      // Count is the total number of ids. An id without a user is skipped, so a page can hold
      // fewer profiles than asked for.
      for (size_t i = ind; i < ids.size() && i < static_cast<size_t>(ind) + ps; ++i) {
        if (auto user = c_.store.userById(ids[i])) list.add(profile(*user));
      }
      return reply(r, node.add(std::move(list)));
    }
    if (method == "GET" && p.size() == 3 && what == "settings") {
      if (!own(a)) return;
      auto s = data_.settings(a);
      Node node{"ProfileSettings", "", {}, false};
      auto flag = [](bool on) { return std::string(on ? "True" : "False"); };
      node.add("DoNotTweetFavoritePhoto", flag(s.doNotTweetFavoritePhoto)).add("Email", s.email);
      node.add("HideViewingPatterns", flag(s.hideViewingPatterns)).add("HideVotes", flag(s.hideVotes));
      node.add("MapType", s.mapType).add("PIN", s.pin).add("ShortenUrl", flag(s.shortenUrl));
      return reply(r, node);
    }
    if (method == "PUT" && p.size() == 4 && what == "settings") {
      if (!own(a)) return;
      int64_t value = 0;
      // The body is the bare number and the last path segment names the setting. A name that
      // setSetting does not accept gives a 404.
      if (!number(r.call.request().body, &value)) return fail(r, 400, "The value is not a number");
      if (!data_.setSetting(a, p[3], value)) return fail(r, 404, "No such setting");
      return reply(r, Node{"Status", "OK", {}, false});
    }
    // Covers the paths of a user, a word and a photo id. The photo must exist before any of the
    // four actions runs.
    if (p.size() == 4 && number(p[3], &b)) {
      if (!data_.photo(b)) return fail(r, 404, "No such photo");
      if (what == "comments" && method == "POST") {
        if (!own(a)) return;
        const std::string& body = r.call.request().body;
        // The limit counts bytes, so text outside ASCII reaches it with fewer characters.
        if (body.empty() || body.size() > 2000) return fail(r, 400, "A comment holds 1 to 2000 bytes");
        // The id stays 0 until the insert returns the real one, which the reply needs.
        TweetPhotoComment m{0, b, a, body, TimeFormat::now()};
        m.id = data_.insertComment(m);
        return reply(r, comment(m), 201);
      }
      if (what == "favorites" && (method == "POST" || method == "DELETE")) {
        if (!own(a)) return;
        if (!data_.setFavorite(a, b, method == "POST", TimeFormat::now())) return fail(r, 404, "Not a favorite");
        return reply(r, Node{"Status", "OK", {}, false}, method == "POST" ? 201 : 200);
      }
      if (what == "views" && method == "POST") {
        data_.addView(b);
        return reply(r, Node{"Status", "OK", {}, false});
      }
      if (what == "votes" && method == "GET") return reply(r, voteStatus(a, b));
    }
    // The path gives the user, then the photo, then the comment, while deleteComment takes them in
    // the opposite order.
    if (p.size() == 5 && what == "comments" && method == "DELETE" && number(p[3], &b) && number(p[4], &d)) {
      if (!own(a)) return;
      if (!data_.deleteComment(d, b, a)) return fail(r, 404, "No such comment");
      return reply(r, Node{"Status", "OK", {}, false});
    }
    // Known words with the wrong method or number of segments end up here as well.
    fail(r, 404, "Not found");
  }

  // A user who has not voted gets the status "none", not an error.
  Node voteStatus(int64_t userId, int64_t photoId) {
    Node node{"VoteStatus", "", {}, false};
    node.add("PhotoId", photoId).add("UserId", userId).add("Status", data_.voteOf(userId, photoId).value_or("none"));
    return node;
  }

  void favorites(Request& r, int64_t userId, int ind, int ps) {
    Node node{"Favorites", "", {}, false};
    node.add("Count", data_.favoriteCount(userId)).add("StartIndex", ind);
    Node list{"List", "", {}, true};
    // The second value is the time the photo was made a favorite, not the time of its upload.
    for (const auto& [p, at] : data_.favorites(userId, ind, ps, ascending(r))) {
      Node favorite{"Favorite", "", {}, false};
      favorite.add("FavoriteDate", at).add("FavoriteDateString", isoTime(at)).add("ImageId", p.id).add("UserId", userId);
      favorite.add(photo(p, false));
      list.add(std::move(favorite));
    }
    reply(r, node.add(std::move(list)));
  }

  void link(Request& r, const UserRecord& me) {
    // The body is one LinkedProfile element; its four values are read by name.
    const std::string& body = r.call.request().body;
    // Finds the first tag with exactly this name and no attributes. In "<APIKey>k1</APIKey>" the
    // closing tag is at 10, so 2 characters are taken from position 8: "k1".
    auto value = [&body](const std::string& name) -> std::optional<std::string> {
      size_t open = body.find("<" + name + ">");
      size_t close = body.find("</" + name + ">");
      // A closing tag before the opening one would make the length below wrap around.
      if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
      return unescapeXml(body.substr(open + name.size() + 2, close - open - name.size() - 2));
    };
    auto service = value("Service");
    auto token = value("IdentityToken");
    auto secret = value("IdentitySecret");
    auto key = value("APIKey");
    auto expected = c_.keys.value("TweetPhotoAPIKey");
    // The tag is searched without its ">" so that it may carry attributes. The token and secret
    // must be present but may be empty; the service name may not.
    if (body.find("<LinkedProfile") == std::string::npos || !service || service->empty() || service->size() > 40 || !token || !secret) {
      return fail(r, 400, "The linked profile is incomplete");
    }
    // The body carries the API key too, and it must match in addition to the header checked in
    // authenticate.
    if (!key || !expected || !Crypto::constantTimeEquals(*key, *expected)) return fail(r, 401, "Invalid API key");
    data_.link(me.id, *service, *token, *secret);
    reply(r, profile(me));
  }

  // The body is the image itself and the message, tags and place come in headers. An upload record
  // for the media and a photo record for this API are stored under the same code.
  void upload(Request& r, const UserRecord& me) {
    const auto& request = r.call.request();
    const std::string& bytes = request.body;
    if (bytes.empty()) return fail(r, 400, "Media is missing");
    if (bytes.size() > kMaxPhotoBytes) return fail(r, 413, "Media is too big");
    std::string extension = MediaFiles::imageType(bytes);
    if (extension.empty()) return fail(r, 400, "Media is not a JPEG PNG or GIF image");
    std::string message, tags;
    if (!Crypto::base64Decode(request.get_header_value("TPMSG"), &message) ||
        !Crypto::base64Decode(request.get_header_value("TPTAGS"), &tags)) {
      return fail(r, 400, "The message or tags are not Base64");
    }
    UploadRecord upload;
    upload.host = "tweetphoto";
    upload.kind = "photo";
    upload.userId = me.id;
    upload.message = message;
    upload.createdAt = TimeFormat::now();
    upload.code = Crypto::randomToken(8);
    upload.file = "tweetphoto-" + upload.code + "." + extension;
    upload.contentType = MediaFiles::mimeType(extension);
    upload.size = static_cast<int64_t>(bytes.size());
    // The file comes first, then its record, and the photo record only after both succeed. A
    // failure here therefore leaves no photo listed without its media.
    if (!MediaFiles::store(c_.dataFolder + "/media", upload.file, bytes) || !c_.store.insertUpload(upload)) {
      return fail(r, 500, "Could not store the media");
    }
    TweetPhotoRecord p;
    p.userId = me.id;
    p.code = upload.code;
    p.message = message;
    p.tags = tags;
    p.createdAt = upload.createdAt;
    char* end = nullptr;
    std::string lat = request.get_header_value("TPLAT"), lon = request.get_header_value("TPLONG");
    // The place is optional. With one header missing or a value out of range, the upload goes on
    // without a location.
    if (!lat.empty() && !lon.empty()) {
      double la = readDecimal(lat.c_str(), &end), lo = readDecimal(lon.c_str(), nullptr);
      if (la >= -90 && la <= 90 && lo >= -180 && lo <= 180) {
        p.latitude = la;
        p.longitude = lo;
      }
    }
    // The insert assigns the id, so the reply has to be built after it.
    p.id = data_.insertPhoto(p);
    Node node{"TweetPhotoResponse", "", {}, false};
    node.add("Large", photoLink(p, "large")).add("MediaId", p.id).add("MediaUrl", c_.renderer.publicBase() + "/tweetphoto/" + p.code);
    node.add("Medium", photoLink(p, "large")).add("Original", photoLink(p, "full")).add("PhotoId", p.id);
    node.add("SessionKeyResponse", "").add("Status", "OK").add("Thumbnail", photoLink(p, "thumb")).add("UserId", me.id);
    reply(r, node, 201);
  }

  // The seed: a few photos of the first users, with a comment each, once per data folder.
  void seed() {
    // Any stored photo stops the seeding, so a restart does not add the samples again.
    if (data_.photoCount(0) > 0) return;
    auto users = c_.store.allUsers();
    int64_t now = TimeFormat::now();
    // At most 4 users get 3 photos each, so 12 in all. Without users the loop does not run, and
    // the remainder by the number of users below is never taken.
    for (size_t u = 0; u < users.size() && u < 4; ++u) {
      for (int n = 0; n < 3; ++n) {
        TweetPhotoRecord p;
        p.userId = users[u].id;
        // The running number keeps the codes distinct: the third user's second photo has u = 2 and
        // n = 1, giving "seed7", dated 7 hours back.
        p.code = "seed" + std::to_string(u * 3 + n);
        p.message = "Photo " + std::to_string(n + 1) + " of " + users[u].screenName;
        p.createdAt = now - static_cast<int64_t>((u * 3 + n) * 3600);
        if (n == 0) {
          p.latitude = 52.52;
          p.longitude = 13.405;
        }
        int64_t id = data_.insertPhoto(p);
        // The next user comments and the last wraps round to the first. A lone user comments on
        // their own photos.
        const UserRecord& commenter = users[(u + 1) % users.size()];
        data_.insertComment({0, id, commenter.id, "Nice one, " + users[u].screenName, p.createdAt + 60});
      }
    }
  }

  // Held by reference, so the context must outlive every route that shares this service.
  ServiceContext& c_;
  PhotoServiceStore data_;
};

}  // namespace

void PhotoServiceEndpoints::add(Router& router, ServiceContext& c) {
  // Created once, outside the loop, so seeding also runs once. The four handlers share it and keep
  // it alive.
  auto service = std::make_shared<PhotoService>(c);
  for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
    // Open to the router because handle does its own authentication. The body is left raw since
    // uploads, comments, settings and locations read it directly. The captured rest is not used;
    // handle splits the request target itself.
    router.add(method, R"(/tweetphoto/api/tpapi\.svc/(.*))", Router::Access::Open,
               [service](ApiCall& call) { service->handle(call); }, Router::Body::Raw);
  }
}

}  // namespace veltrin::service
