// The photo and video hosts as their clients use them: OAuth Echo or account credentials, the
// multipart fields each client sends, the reply each client reads, and the uploads served back.
// GCC 12 reports a false maybe-uninitialized inside <regex> when sanitizers are on.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>

#include <regex>

#include "HarnessSuite.h"
#include "FormBody.h"
#include "service/PhotoHostEndpoints.h"

namespace veltrin::service::testing {
namespace {

using nlohmann::json;

// Selects how linkOf() and errorCodeOf() read a reply. Hosts that answer in the same shape share a
// value, as yfrog and imgly do with Rsp.
enum class Format { TwitPic, Posterous, TwitVid, Moby, Rsp, Twitgoo, TweetPhoto };
// Selects what upload() adds to prove who is sending: the two Echo values as headers, the same two
// as form fields, the account's name and password, or nothing beyond the API key.
enum class Credentials { EchoHeaders, EchoFields, Account, KeyOnly };

// One client's way of using a host. A host with several addresses or kinds of media has several
// entries.
struct HostCase {
  std::string host;
  std::string path;
  Credentials credentials;
  std::string keyName;  // keys file entry, empty when the client sends no key
  // Read only when keyName is set, so it stays empty for clients that send no key.
  std::string keyField;
  std::string mediaField;
  Format format;
  // True sends a JPEG and expects an image page; false sends a movie and expects a video page.
  bool photos;
};

// The tests below pick entries by position: 0 is twitpic, 1 yfrog, 4 twitvid and 8 imgly. Add new
// hosts at the end, or adjust those indexes.
const std::vector<HostCase> kHosts = {
    {"twitpic", "/twitpic/api/2/upload.json", Credentials::EchoHeaders, "TwitPicAPIKey", "key", "media", Format::TwitPic, true},
    {"yfrog", "/yfrog/api/xauth_upload", Credentials::EchoHeaders, "YFrogDeveloperKey", "key", "media", Format::Rsp, true},
    {"posterous", "/posterous/api2/upload.json", Credentials::EchoHeaders, "", "", "media", Format::Posterous, true},
    {"posterous", "/posterous/api/upload", Credentials::Account, "", "", "media[0]", Format::Rsp, true},
    {"twitvid", "/twitvid/api/upload", Credentials::EchoFields, "", "", "media", Format::TwitVid, false},
    {"moby", "/moby/api/2.0/upload.json", Credentials::EchoHeaders, "MobypictureAPIKey", "key", "media", Format::Moby, true},
    {"moby", "/moby/api/2.0/upload.json", Credentials::KeyOnly, "MobypictureAPIKey", "key", "media", Format::Moby, false},
    {"twitgoo", "/twitgoo/api/upload", Credentials::EchoHeaders, "", "", "media", Format::Twitgoo, true},
    {"imgly", "/imgly/api/upload", Credentials::Account, "", "", "media", Format::Rsp, true},
    {"tweetphoto", "/tweetphoto/api/upload.aspx", Credentials::Account, "TweetPhotoAPIKey", "api_key", "media", Format::TweetPhoto,
     true},
};

// The clients' own reading of the XML replies.
const std::regex kMediaId("<mediaid>([A-Za-z0-9]+)</mediaid>");
// The message may hold only letters, digits, dots and blanks, and must not be empty. An error text
// with any other character doesn't match, and errorCodeOf() then returns 0.
const std::regex kXmlError(R"re(<err +code="([0-9]+)" +msg="([A-Za-z0-9\. ]+)" */>)re");

class PhotoHostTest : public HarnessSuite {
 protected:
  std::string provider() { return "https://" + h().server().tlsAddress() + "/1/account/verify_credentials.json"; }

  // An Echo value as the upload engine makes it: signed for a GET of the provider, realm included.
  std::string echo(const TestSigner& signer, const std::string& providerUrl, long long time = 0) {
    // A time of 0 means now; a test passes another value to make a stale signature. The nonce is
    // new on each call, so two values never count as replays of each other unless the string
    // itself is sent twice.
    return signer.header("GET", providerUrl, {}, h().nextNonce(), time ? time : std::time(nullptr));
  }

  // The fields and headers the client of the host sends, with the given media part.
  Reply upload(const HostCase& c, const FormPart& media, std::string echoValue = "", const std::string& providerUrl = "") {
    // The caption is checked again on the page that shows the upload.
    std::vector<FormPart> parts = {{"message", "Sunset over the bay"}};
    if (!c.keyName.empty()) parts.push_back({c.keyField, key(c.keyName)});
    httplib::Headers headers;
    std::string echoProvider = providerUrl.empty() ? provider() : providerUrl;
    // An empty value asks for a good one, signed for the provider that is named. A test that needs
    // a bad signature passes its own, and can name a provider that doesn't match it.
    if (echoValue.empty()) echoValue = echo(h().demoSigner(0), echoProvider);
    if (c.credentials == Credentials::EchoHeaders) {
      headers = {{"X-Auth-Service-Provider", echoProvider}, {"X-Verify-Credentials-Authorization", echoValue}};
    } else if (c.credentials == Credentials::EchoFields) {
      parts.push_back({"x_auth_service_provider", echoProvider});
      parts.push_back({"x_verify_credentials_authorization", echoValue});
      // This client also asks for a JSON reply, which is the form linkOf() and errorCodeOf() read
      // for TwitVid.
      parts.push_back({"format", "json"});
    } else if (c.credentials == Credentials::Account) {
      parts.push_back({"username", account().screenName});
      parts.push_back({"password", account().password});
    }
    parts.push_back(media);
    // The boundary in the content type has to be the one the body was built with.
    return h().raw("POST", c.path, headers, formBody("1276263839437", parts), "multipart/form-data; boundary=1276263839437");
  }

  // Returns the link as the host's client would find it, or an empty string when the reply lacks
  // the expected field or tag.
  static std::string linkOf(Format format, const Reply& reply) {
    std::smatch m;
    switch (format) {
      case Format::TwitPic:
      case Format::Posterous: return reply.json().value("url", "");
      case Format::TwitVid: return reply.json()["rsp"].value("media_url", "");
      case Format::Moby: return reply.json()["media"].value("mediaurl", "");
      case Format::Rsp:
      case Format::Twitgoo: {
        // The two XML replies differ in the attribute name, stat or status, and each client
        // accepts only its own.
        std::string marker = format == Format::Rsp ? "<rsp stat=\"ok\">" : "<rsp status=\"ok\">";
        // The success marker and a media id are both required before the link is looked up, so a
        // failure reply yields no link even if it contains one.
        if (reply.body.find(marker) == std::string::npos || !std::regex_search(reply.body, m, kMediaId)) return {};
        std::smatch url;
        return std::regex_search(reply.body, url, std::regex("<mediaurl>([^<]+)</mediaurl>")) ? url[1].str() : std::string();
      }
      case Format::TweetPhoto:
        return std::regex_search(reply.body, m, std::regex("<MediaUrl>([^<]+)</MediaUrl>")) ? m[1].str() : std::string();
    }
    return {};
  }

  // The host's error code as its client reads it; 0 when the reply carries none.
  static int errorCodeOf(Format format, const Reply& reply) {
    std::smatch m;
    switch (format) {
      case Format::TwitPic: return reply.json()["errors"][0].value("code", 0);
      case Format::Posterous: return reply.json().value("code", 0);
      // This host writes its code as a string inside the JSON, so it is converted here; the
      // default "0" keeps a reply without a code at 0.
      case Format::TwitVid: return std::stoi(reply.json()["rsp"]["err"].value("code", "0"));
      case Format::Moby: return reply.json()["result"].value("code", 0);
      case Format::Rsp:
      case Format::Twitgoo: return std::regex_search(reply.body, m, kXmlError) ? std::stoi(m[1].str()) : 0;
      case Format::TweetPhoto:
        return std::regex_search(reply.body, m, std::regex("<Code>([0-9]+)</Code>")) ? std::stoi(m[1].str()) : 0;
    }
    return 0;
  }

};

TEST_F(PhotoHostTest, EveryHostKeepsAnUploadAndServesItAtTheLinkItGives) {
  for (const auto& c : kHosts) {
    SCOPED_TRACE(c.path + (c.credentials == Credentials::KeyOnly ? " (key only)" : ""));
    std::string bytes = c.photos ? jpegBytes() : movieBytes();
    // Clients with a plain media field send a neutral file name and type, so the host has to tell
    // from the bytes what it was given. The others name a real type, and for photos they say
    // image/png although the bytes are a JPEG.
    FormPart media = c.mediaField == "media" && c.host != "tweetphoto"
                         ? FormPart{c.mediaField, bytes, "file", "application/octet-stream"}
                         : FormPart{c.mediaField, bytes, c.photos ? "media.png" : "video.mov", c.photos ? "image/png" : "video/quicktime"};
    Reply reply = upload(c, media);
    // TweetPhoto's client gets 201 for a stored upload, the others 200.
    ASSERT_EQ(reply.status, c.format == Format::TweetPhoto ? 201 : 200) << reply.body;
    std::string link = linkOf(c.format, reply);
    // Searching backwards from position 0 can match only at the start, so this tests that the link
    // begins with the host's own address.
    ASSERT_EQ(link.rfind(base() + "/" + c.host + "/", 0), 0u) << reply.body;
    std::string code = link.substr(link.rfind('/') + 1);
    EXPECT_TRUE(std::regex_match(code, std::regex("[A-Za-z0-9]{8}"))) << code;

    // The harness takes a path, so the server's base address is cut off the link.
    Reply page = h().raw("GET", link.substr(base().size()), {});
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find(c.photos ? "<img" : "<video"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("Sunset over the bay"), std::string::npos);
    Reply full = h().raw("GET", "/" + c.host + "/show/full/" + code, {});
    EXPECT_EQ(full.body, bytes);
    // The type served follows the stored bytes: a photo sent as image/png or as
    // application/octet-stream still comes back as image/jpeg.
    EXPECT_EQ(ApiHarness::header(full, "Content-Type"), c.photos ? "image/jpeg" : "video/quicktime");
    if (c.photos) {
      EXPECT_EQ(h().raw("GET", "/" + c.host + "/" + code + ".th.jpg", {}).body, bytes) << "the thumbnail of a stored photo";
    }
  }
}

// Each host gets the same set of Echo values, good and bad, and must turn down each bad one with
// 401 and code 1001 in its own reply format.
TEST_F(PhotoHostTest, EchoIsAcceptedOnlyAsOurProviderWouldAcceptIt) {
  TestSigner me = h().demoSigner(0);
  TestSigner forged = me;
  // The token stays known and only the secret is wrong, so the signature itself has to give this
  // one away.
  forged.tokenSecret = "not-the-secret";
  TestSigner unknownToken = me;
  unknownToken.token = "123-unknown";
  struct Case {
    std::string name;
    // Empty here means that upload() signs a fresh, valid value; an empty providerUrl means the
    // server's own TLS address.
    std::string value;
    std::string providerUrl;
    bool accepted;
  };
  std::string plainProvider = "http://" + h().server().address() + "/1/account/verify_credentials.xml";
  // A real address on the same server, so it is refused for its path and not for its host.
  std::string otherPath = "https://" + h().server().tlsAddress() + "/1/statuses/home_timeline.json";
  for (size_t i : {size_t(0), size_t(1), size_t(4)}) {  // a JSON host, an XML host, the Echo-in-fields host
    const HostCase& host = kHosts[i];
    // Made once and used by two neighbouring cases, the first accepted and the second refused.
    // Their order matters, and no other case may use this value.
    std::string replayed = echo(me, provider());
    const std::vector<Case> cases = {
        {"signed with the account's token", "", "", true},
        {"signed for the plain-http provider", echo(me, plainProvider), plainProvider, true},
        {"first use of a value", replayed, "", true},
        {"the same value again", replayed, "", false},
        {"wrong token secret", echo(forged, provider()), "", false},
        {"unknown token", echo(unknownToken, provider()), "", false},
        {"stale time stamp", echo(me, provider(), std::time(nullptr) - 3600), "", false},
        {"signed for another address than the provider named", echo(me, otherPath), "", false},
        {"someone else's provider", echo(me, "https://example.com/1/account/verify_credentials.json"),
         "https://example.com/1/account/verify_credentials.json", false},
        {"not a verify_credentials address", echo(me, otherPath), otherPath, false},
        {"not OAuth at all", "Basic dXNlcjpwYXNz", "", false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(host.path + ": " + c.name);
      // The video host gets a movie, so that the media is acceptable and the credentials alone
      // decide the result.
      Reply reply = upload(host, {"media", host.photos ? jpegBytes() : movieBytes(), "file", "application/octet-stream"},
                           c.value, c.providerUrl);
      if (c.accepted) {
        EXPECT_EQ(reply.status, 200) << reply.body;
        EXPECT_FALSE(linkOf(host.format, reply).empty()) << reply.body;
      } else {
        EXPECT_EQ(reply.status, 401) << reply.body;
        EXPECT_EQ(errorCodeOf(host.format, reply), 1001) << reply.body;
      }
    }
  }
  // No credentials at all.
  Reply bare = h().raw("POST", "/yfrog/api/xauth_upload", {},
                       formBody("b0", {{"key", key("YFrogDeveloperKey")}, {"media", jpegBytes(), "file", ""}}),
                       "multipart/form-data; boundary=b0");
  // The API key in this form is valid, so a key alone isn't enough at this host, unlike the
  // key-only entry for moby.
  EXPECT_EQ(bare.status, 401);
  EXPECT_NE(bare.body.find("<rsp stat=\"fail\">"), std::string::npos);
  EXPECT_EQ(errorCodeOf(Format::Rsp, bare), 1001) << bare.body;
}

// Credentials are good in the first set of cases, so that the media part is the only thing wrong.
// The expected codes are 1002 for missing or empty media, 1003 for the wrong kind and 1004, with
// status 413, for a photo that is too large.
TEST_F(PhotoHostTest, BadUploadsGetTheHostsOwnErrorReply) {
  const HostCase& twitpic = kHosts[0];
  const HostCase& yfrog = kHosts[1];
  const HostCase& twitvid = kHosts[4];
  const HostCase& imgly = kHosts[8];
  struct Case {
    std::string name;
    // Refers to an entry of kHosts, which lives as long as the program.
    const HostCase& host;
    FormPart media;
    int status;
    int code;
  };
  // Asks for one byte more than the limit, the smallest size that has to be refused.
  std::string oversize = jpegBytes(PhotoHostEndpoints::kMaxPhotoBytes + 1);
  const std::vector<Case> cases = {
      {"no media part", yfrog, {"photo", jpegBytes(), "file", ""}, 400, 1002},
      {"empty media", twitpic, {"media", "", "file", ""}, 400, 1002},
      {"text for a photo", yfrog, {"media", "just some words", "file", ""}, 400, 1003},
      {"a movie for a photo-only host", twitpic, {"media", movieBytes(), "video.mov", "video/quicktime"}, 400, 1003},
      {"a photo for the video host", twitvid, {"media", jpegBytes(), "file", ""}, 400, 1003},
      {"a photo over the host's limit", yfrog, {"media", oversize, "file", ""}, 413, 1004},
      {"a photo over the limit, JSON host", twitpic, {"media", oversize, "file", ""}, 413, 1004},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reply reply = upload(c.host, c.media);
    EXPECT_EQ(reply.status, c.status) << reply.body.substr(0, 300);
    EXPECT_EQ(errorCodeOf(c.host.format, reply), c.code) << reply.body.substr(0, 300);
  }

  // A wrong API key, and a wrong password at a host that takes the account's own.
  std::string yfrogEcho = echo(h().demoSigner(0), provider());
  // The Echo value is fresh and valid, so the wrong key has to be the cause, and it has a code of
  // its own, 1005.
  Reply badKey = h().raw("POST", yfrog.path, {{"X-Auth-Service-Provider", provider()}, {"X-Verify-Credentials-Authorization", yfrogEcho}},
                         formBody("b1", {{"key", "WRONGKEY0123"}, {"media", jpegBytes(), "file", ""}}), "multipart/form-data; boundary=b1");
  EXPECT_EQ(badKey.status, 401);
  EXPECT_EQ(errorCodeOf(Format::Rsp, badKey), 1005) << badKey.body;
  Reply badPassword = h().raw("POST", imgly.path, {},
                              formBody("b2", {{"username", account().screenName}, {"password", "guess"}, {"media", jpegBytes(), "file", ""}}),
                              "multipart/form-data; boundary=b2");
  EXPECT_EQ(badPassword.status, 401);
  // A wrong password gives the same code, 1001, as a refused Echo value.
  EXPECT_EQ(errorCodeOf(Format::Rsp, badPassword), 1001) << badPassword.body;

  // Bodies that are not a readable form, in the host's format; and one over the server's limit.
  struct Body {
    std::string name, body, contentType;
    int status;
  };
  // These requests carry no usable credentials, yet 400 is expected and not 401: a body that can't
  // be read as a form has to be reported before the sender is checked.
  const std::vector<Body> bodies = {
      {"headers that never end", "--b3\r\nContent-Disposition: form-data; name=\"media\"", "multipart/form-data; boundary=b3", 400},
      {"no boundary in the type", formBody("b4", {{"media", jpegBytes(), "file", ""}}), "multipart/form-data", 400},
      {"a part without a name", "--b5\r\nContent-Disposition: form-data\r\n\r\nx\r\n--b5--\r\n", "multipart/form-data; boundary=b5", 400},
      {"not multipart", "media=abc", "application/x-www-form-urlencoded", 400},
      {"over the body limit", std::string(Server::kMaxBodyBytes + 1, 'x'), "multipart/form-data; boundary=b6", 413},
  };
  for (const auto& b : bodies) {
    Reply reply = h().raw("POST", yfrog.path, {}, b.body, b.contentType);
    EXPECT_EQ(reply.status, b.status) << b.name << ": " << reply.body;
    // Only the unreadable forms are checked for the host's own code, 1008. For the body over the
    // server's limit, the status alone is checked.
    if (b.status == 400) {
      EXPECT_EQ(errorCodeOf(Format::Rsp, reply), 1008) << b.name << ": " << reply.body;
    }
  }
}

// An upload here takes two requests: the start call checks key and account and returns a page link
// and a PUT address, and the file then goes to that address. The steps below depend on each other
// and have to stay in this order.
TEST_F(PhotoHostTest, RenderServiceAnnouncesThenTakesTheFileByPut) {
  const std::string boundary = "1276263839437";
  auto start = [&](const std::string& renderKey, const std::string& password) {
    // The client's body: bare line feeds and a closing line.
    std::vector<FormPart> parts = {{"key", renderKey}, {"t_username", account().screenName}, {"t_password", password},
                                   {"filename", "vid.mp4"}, {"tags", "skarnvale, iphone"}, {"source", "DoruDARazidadiza"}};
    return h().raw("POST", "/render/renderapi/start", {}, formBody(boundary, parts, "\n"), "multipart/form-data; boundary=" + boundary);
  };
  // A single blank as the password is what the successful start below sends too, so here only the
  // key is at fault.
  EXPECT_EQ(start("WRONG", " ").status, 401);
  // With a good key, a password that is neither blank nor right is still refused.
  EXPECT_EQ(start(key("RenderServiceKey"), "wrong password").status, 401);

  // The right key with a blank password is accepted, so at this host the key and the account name
  // are enough.
  Reply started = start(key("RenderServiceKey"), " ");
  ASSERT_EQ(started.status, 200) << started.body;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(started.body, m, std::regex(R"re(<uploadInfo link="([^"]+)" putURL="([^"]+)")re"))) << started.body;
  std::string link = m[1].str();
  // The address is read from an XML attribute, where an ampersand is written as &amp; this has to
  // be undone before the query can be used.
  std::string put = std::regex_replace(m[2].str(), std::regex("&amp;"), "&");
  ASSERT_EQ(put.rfind(base() + "/render/upload/", 0), 0u);
  std::string putPath = put.substr(base().size());
  // The page link works before the file has arrived, and says so.
  EXPECT_NE(h().raw("GET", link.substr(base().size()), {}).body.find("still on its way"), std::string::npos);

  std::string movie = movieBytes(4000);
  // The body is the bare movie followed by a closing line, with no opening delimiter and no part
  // headers.
  std::string body = movie + "\n--" + boundary + "--\n";
  // The total after the slash counts the closing line too. With this 13-character boundary it adds
  // 19 bytes: a line feed, two hyphens, the boundary, two hyphens and a line feed.
  httplib::Headers range = {{"Content-Range", "bytes 0-" + std::to_string(movie.size()) + "/" + std::to_string(body.size())}};
  std::string type = "multipart/form-data; boundary=" + boundary;
  // Keeps the address up to and including the six characters of "token=" and puts another value
  // behind it.
  std::string wrongToken = putPath.substr(0, putPath.find("token=") + 6) + "nope";
  EXPECT_EQ(h().raw("PUT", wrongToken, range, body, type).status, 403);
  // Sent to the good address before the real file, so it also shows that a refused attempt doesn't
  // use the address up.
  EXPECT_EQ(h().raw("PUT", putPath, range, "\n--" + boundary + "--\n", type).status, 400) << "no file before the closing line";
  Reply sent = h().raw("PUT", putPath, range, body, type);
  ASSERT_EQ(sent.status, 200) << sent.body;
  EXPECT_TRUE(std::regex_search(sent.body, kMediaId));
  // Key, token and body are the same as in the accepted request; a second file is refused because
  // the first one is already in place.
  EXPECT_EQ(h().raw("PUT", putPath, range, body, type).status, 403) << "the address takes one file";
  // An unknown code gives 404 even though no token is sent, so the code is looked up before the
  // token is judged.
  EXPECT_EQ(h().raw("PUT", "/render/upload/nosuchcode", range, body, type).status, 404);

  std::string code = link.substr(link.rfind('/') + 1);
  // The stored file is the movie alone, with the closing line removed.
  EXPECT_EQ(h().raw("GET", "/render/show/full/" + code, {}).body, movie);
  EXPECT_NE(h().raw("GET", link.substr(base().size()), {}).body.find("<video"), std::string::npos);
}

}  // namespace
}  // namespace veltrin::service::testing

namespace veltrin::service::testing {
namespace {

// The addresses the photo viewers ask for: yfrog's page address with ":iphone", and an avatar with its
// size suffix dropped (the original).
TEST_F(PhotoHostTest, ViewersFullSizeAddresses) {
  const HostCase& yfrog = kHosts[1];
  // Makes sure the entry picked by position is still yfrog, because the addresses below are
  // written for that host.
  ASSERT_EQ(yfrog.host, "yfrog");
  std::string bytes = jpegBytes();
  Reply reply = upload(yfrog, FormPart{"media", bytes, "file", "application/octet-stream"});
  ASSERT_EQ(reply.status, 200) << reply.body;
  std::string link = linkOf(yfrog.format, reply);
  // With this suffix the page address returns the photo's own bytes instead of the HTML page.
  Reply full = h().raw("GET", link.substr(base().size()) + ":iphone", {});
  EXPECT_EQ(full.status, 200);
  EXPECT_EQ(full.body, bytes);
  // This code wasn't uploaded by the test; the server under test must already hold a PNG under it.
  Reply seeded = h().raw("GET", "/yfrog/seedcode1:iphone", {});
  EXPECT_EQ(seeded.status, 200);
  EXPECT_EQ(ApiHarness::header(seeded, "Content-Type"), "image/png");
  // The hyphen sets this code apart from the letters and digits of the codes in use, and the
  // address must lead to 404.
  EXPECT_EQ(h().raw("GET", "/yfrog/seed-code:iphone", {}).status, 404);

  const std::string avatars = "/images/avatars/" + std::to_string(account(0).userId) + "/";
  Reply original = h().raw("GET", avatars + "0_original.png", {});
  ASSERT_EQ(original.status, 200);
  Reply plain = h().raw("GET", avatars + "0.png", {});
  EXPECT_EQ(plain.status, 200);
  EXPECT_EQ(plain.body, original.body);
  // A size suffix still selects another image, so dropping it is what leads to the original.
  EXPECT_NE(h().raw("GET", avatars + "0_bigger.png", {}).body, original.body);
  EXPECT_EQ(h().raw("GET", avatars + "0.jpg", {}).status, 404) << "the stored type only";
  EXPECT_EQ(h().raw("GET", avatars + "7.png", {}).status, 404) << "the current version only";
}

}  // namespace
}  // namespace veltrin::service::testing
