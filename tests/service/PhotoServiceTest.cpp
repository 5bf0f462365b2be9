// The stand-in's photo service as its client meets it: credentials and key, XML and JSON replies, paging,
// the raw upload with its header fields, and refusals with their status and XML error body.
#include <gtest/gtest.h>

#include "HarnessSuite.h"
#include "service/Crypto.h"

namespace veltrin::service::testing {
namespace {

// Sends photo service requests through the harness and compares status codes and single values of
// the replies. Requests go through call(), which puts the path under kRoot, while the raw upload
// goes straight to the harness because it needs its own content type. Credential fields come from
// headers(), and element() cuts values out of XML replies by plain text search. The cases of a
// table run in order against the same service, so a change made by one row is there for the rows
// after it.
constexpr const char* kRoot = "/tweetphoto/api/tpapi.svc/";

class PhotoServiceTest : public HarnessSuite {
 protected:
  // The Basic pair carries either a screen name and password or an OAuth token and its secret;
  // TPISOAUTH is what tells the two apart.
  httplib::Headers headers(const std::string& user, const std::string& secret, bool oauth = false) {
    return {{"TPSERVICE", "Twitter"}, {"TPISOAUTH", oauth ? "True" : "False"}, {"TPAPIKEY", key("TweetPhotoAPIKey")},
            {"Authorization", "Basic " + Crypto::base64(user + ":" + secret)}};
  }
  httplib::Headers mine() { return headers(account().screenName, account().password); }
  // A DELETE gets its override as "?_method=DELETE", so its path must not bring a query of its
  // own. A body that is not empty is labelled as a form, even plain text such as "10.5,20.25".
  Reply call(const std::string& method, const std::string& path, const httplib::Headers& fields, const std::string& body = "") {
    // The harness sends anything but GET and PUT as a POST; the service reads the override.
    std::string target = kRoot + path + (method == "DELETE" ? "?_method=DELETE" : "");
    return h().raw(method, target, fields, body, body.empty() ? "" : "application/x-www-form-urlencoded");
  }
  // Finds the first element written exactly as <name>, without attributes, and returns its text
  // still escaped. "(none)" tells a missing element from an empty one.
  static std::string element(const std::string& body, const std::string& name) {
    size_t open = body.find("<" + name + ">");
    if (open == std::string::npos) return "(none)";
    // Steps over the name and its two angle brackets: 6 characters for "Code".
    open += name.size() + 2;
    return body.substr(open, body.find("</" + name + ">", open) - open);
  }
};

TEST_F(PhotoServiceTest, CredentialsAndKeyAreChecked) {
  auto token = ApiHarness::parseForm(h().xAuth(account().screenName, account().password).body);
  std::string accessToken, accessSecret;
  for (const auto& [name, value] : token) {
    if (name == "oauth_token") accessToken = value;
    if (name == "oauth_token_secret") accessSecret = value;
  }
  // Without a token the two OAuth rows below would send empty credentials and fail for another
  // reason.
  ASSERT_FALSE(accessToken.empty());
  // Right credentials with the key taken out, so a 401 can come from nothing but the missing key.
  httplib::Headers noKey = mine();
  noKey.erase("TPAPIKEY");
  struct Case {
    const char* name;
    const char* path;
    httplib::Headers fields;
    int status;
  };
  // The two "oauth token" rows send the same token and secret and differ in the TPISOAUTH flag
  // alone, which turns 200 into 401.
  const std::vector<Case> cases = {
      {"password", "signin", mine(), 200},
      {"oauth token", "oauthsignin", headers(accessToken, accessSecret, true), 200},
      {"oauth token as a password", "signin", headers(accessToken, accessSecret, false), 401},
      {"wrong password", "signin", headers(account().screenName, "nope"), 401},
      {"no key", "signin", noKey, 401},
      {"no credentials", "signin", {{"TPAPIKEY", key("TweetPhotoAPIKey")}}, 401},
      {"facebook", "json/facebooksignin", mine(), 401},
      {"unknown path", "nowhere/at/all", mine(), 404},
  };
  for (const Case& c : cases) {
    Reply reply = call("GET", c.path, c.fields);
    EXPECT_EQ(reply.status, c.status) << c.name;
    if (c.status == 200) {
      EXPECT_EQ(element(reply.body, "ScreenName"), account().screenName) << c.name;
    } else if (std::string(c.path).rfind("json/", 0) != 0) {
      // Paths under json/ are left out, as this reads the error code from an XML element.
      EXPECT_EQ(element(reply.body, "Code"), std::to_string(c.status)) << c.name;
    }
  }
  auto json = call("GET", "json/signin", mine()).json();
  // The JSON reply gives the id as a string, hence to_string.
  EXPECT_EQ(json["Id"], std::to_string(account().userId));
}

TEST_F(PhotoServiceTest, ListingsPageByIndexAndSize) {
  struct Case {
    const char* query;
    std::string startIndex;
    size_t items;
  };
  // The start index counts photos, not pages: with twelve photos numbered from 0, ind=11 leaves
  // one although ps asks for 5. Negative or unreadable numbers fall back to index 0, and an
  // oversized ps still gives twelve.
  const std::vector<Case> cases = {{"", "0", 12}, {"?ind=1&ps=2", "1", 2}, {"?ind=-5&ps=99999999999", "0", 12},
                                   {"?ind=11&ps=5", "11", 1}, {"?ind=abc&ps=x", "0", 12}};
  for (const Case& c : cases) {
    Reply reply = call("GET", std::string("photos") + c.query, {});
    ASSERT_EQ(reply.status, 200) << c.query;
    EXPECT_EQ(element(reply.body, "StartIndex"), c.startIndex) << c.query;
    size_t items = 0;
    // The closing bracket in the pattern keeps longer tag names such as <PhotoId> from being
    // counted.
    for (size_t at = reply.body.find("<Photo>"); at != std::string::npos; at = reply.body.find("<Photo>", at + 1)) ++items;
    EXPECT_EQ(items, c.items) << c.query;
  }
  EXPECT_NE(call("GET", "rss/photos", {}).body.find("<rss version=\"2.0\">"), std::string::npos);
  EXPECT_NE(call("GET", "atom/photos", {}).body.find("<feed xmlns=\"http://www.w3.org/2005/Atom\">"), std::string::npos);
}

TEST_F(PhotoServiceTest, RawUploadsTakeTheirHeaderFields) {
  std::string image;
  ASSERT_TRUE(Crypto::base64Decode("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
                                   &image));
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> extra;
    std::string body;
    int status;
  };
  // Text fields travel as Base64 and coordinates as plain decimals. An empty TPMSG is accepted,
  // while one that does not decode gives 400 even with a good image.
  const std::vector<Case> cases = {
      {"message, tags and place", {{"TPMSG", Crypto::base64("h\xc3\xa9 & <b>")}, {"TPTAGS", Crypto::base64("a,b")},
                                   {"TPLAT", "1.500000"}, {"TPLONG", "-2.250000"}}, image, 201},
      {"bare", {{"TPMSG", ""}}, image, 201},
      {"message not Base64", {{"TPMSG", "***"}}, image, 400},
      {"not an image", {{"TPMSG", ""}}, "hello", 400},
      {"no body", {{"TPMSG", ""}}, "", 400},
  };
  for (const Case& c : cases) {
    httplib::Headers fields = mine();
    for (const auto& [name, value] : c.extra) fields.emplace(name, value);
    // Bypasses call(), which would label the image bytes as a form.
    Reply reply = h().raw("POST", std::string(kRoot) + "upload2", fields, c.body, "application/octet-stream");
    EXPECT_EQ(reply.status, c.status) << c.name;
    // A refused upload has no photo to read back.
    if (c.status != 201) continue;
    std::string id = element(reply.body, "PhotoId");
    Reply photo = call("GET", "photos/" + id, mine());
    EXPECT_EQ(photo.status, 200) << c.name;
    // The first row alone has more than one extra field, so this selects the upload with a message
    // and a place.
    if (c.extra.size() > 1) {
      EXPECT_EQ(element(photo.body, "Message"), "h\xc3\xa9 &amp; &lt;b&gt;");
      EXPECT_EQ(element(photo.body, "Latitude"), "1.500000");
    }
  }
}

TEST_F(PhotoServiceTest, ChangesAreCheckedBeforeTheyAreKept) {
  Reply photos = call("GET", "users/" + std::to_string(account().userId) + "/photos", {});
  // The photo belongs to the signed-in account, so the location rows are not refused for
  // ownership.
  std::string id = element(photos.body, "Id");
  ASSERT_NE(id, "(none)");
  const std::string other = std::to_string(account(1).userId);
  struct Case {
    const char* method;
    std::string path;
    std::string body;
    int status;
  };
  // Values that cannot be read or are out of range give 400, such as latitude 91 or a comment of
  // 2001 characters. Unknown photos, settings, services and comments give 404, and acting under
  // another user's id gives 403.
  const std::vector<Case> cases = {
      {"PUT", "photos/" + id + "/location", "abc", 400},
      {"PUT", "photos/" + id + "/location", "91,0", 400},
      {"PUT", "photos/" + id + "/location", "10.5,20.25", 200},
      {"PUT", "photos/99/location", "1,1", 404},
      {"PUT", "users/" + std::to_string(account().userId) + "/settings/pin", "12x", 400},
      {"PUT", "users/" + std::to_string(account().userId) + "/settings/color", "1", 404},
      {"PUT", "users/" + other + "/settings/pin", "1", 403},
      {"POST", "users/" + other + "/comments/" + id, "hi", 403},
      {"POST", "users/" + std::to_string(account().userId) + "/comments/" + id, std::string(2001, 'x'), 400},
      {"DELETE", "unlink/a%2Fb", "", 404},
      {"DELETE", "users/" + std::to_string(account().userId) + "/comments/" + id + "/999999", "", 404},
  };
  for (const Case& c : cases) {
    Reply reply = call(c.method, c.path, mine(), c.body);
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path;
    if (c.status >= 400) {
      EXPECT_NE(reply.body.find("<TweetPhotoErrorResponse>"), std::string::npos) << c.path;
    }
  }
  // %2F keeps the slash inside one path segment. The message shows that the 404 came from the
  // unlink call itself and not from an unknown path.
  EXPECT_EQ(element(call("DELETE", "unlink/a%2Fb", mine()).body, "Message"), "That service is not linked");
}

}  // namespace
}  // namespace veltrin::service::testing
