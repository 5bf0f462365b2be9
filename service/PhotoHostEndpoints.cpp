/*
 * Takes photo and video uploads for several hosts through one shared routine and answers each
 * client in the reply shape it reads. A table row per upload path sets the credentials, key field,
 * accepted media and reply format. The upload routine parses the form, checks credentials and key,
 * judges the media by its bytes, stores it and replies; failures on the way use the same format.
 * The render service works in two steps instead: the first stores a record with a token and no
 * file, and the second finds that record and fills in the video. That stored record is all that
 * links the two steps.
 */
#include "PhotoHostEndpoints.h"

#include <memory>

#include "Crypto.h"
#include "JsonRenderer.h"
#include "MediaFiles.h"
#include "MultipartForm.h"
#include "OAuthEcho.h"
#include "Passwords.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Store.h"
#include "TimeFormat.h"
#include "XmlText.h"

namespace veltrin::service {
namespace {

// Chooses the branch of the switch in upload. That switch has no default, so a new value without a
// case there would let the upload go on with no user.
enum class Credentials {
  EchoHeaders,           // X-Auth-Service-Provider and X-Verify-Credentials-Authorization
  EchoHeadersWhenGiven,  // the same when present; otherwise the API key alone admits an anonymous upload
  EchoFields,            // x_auth_service_provider and x_verify_credentials_authorization form fields
  Account,               // username and password form fields of a user of the service
};

// Both replyFailure and replySuccess switch on this without a default. A new value needs a case in
// each, or the handler returns without having set a reply.
enum class ReplyFormat { TwitPic, Posterous, TwitVid, Moby, Rsp, Twitgoo, TweetPhoto };

struct Host {
  const char* name;        // path prefix, and the host segment of the links it gives
  const char* uploadPath;  // after the prefix
  const char* mediaField;
  const char* keyName;     // the keys file's entry the key field must match; nullptr when none is asked
  // Form field that carries the key; read only when keyName is set.
  const char* keyField;
  Credentials credentials;
  ReplyFormat format;
  // These two flags decide which type checks upload runs on the bytes. With both set, the image
  // check comes first.
  bool photos;
  bool videos;
};

// The route handlers keep references to these rows, so the table must live as long as the router.
// The two posterous rows share a name, so their uploads share one set of codes and links.
const Host kHosts[] = {
    {"twitpic", "/api/2/upload.json", "media", "TwitPicAPIKey", "key", Credentials::EchoHeaders, ReplyFormat::TwitPic, true, false},
    {"yfrog", "/api/xauth_upload", "media", "YFrogDeveloperKey", "key", Credentials::EchoHeaders, ReplyFormat::Rsp, true, true},
    {"posterous", "/api2/upload.json", "media", nullptr, "", Credentials::EchoHeaders, ReplyFormat::Posterous, true, true},
    {"posterous", "/api/upload", "media[0]", nullptr, "", Credentials::Account, ReplyFormat::Rsp, true, true},
    {"twitvid", "/api/upload", "media", nullptr, "", Credentials::EchoFields, ReplyFormat::TwitVid, false, true},
    {"moby", "/api/2.0/upload.json", "media", "MobypictureAPIKey", "key", Credentials::EchoHeadersWhenGiven, ReplyFormat::Moby,
     true, true},
    {"twitgoo", "/api/upload", "media", nullptr, "", Credentials::EchoHeaders, ReplyFormat::Twitgoo, true, false},
    {"imgly", "/api/upload", "media", nullptr, "", Credentials::Account, ReplyFormat::Rsp, true, false},
    {"tweetphoto", "/api/upload.aspx", "media", "TweetPhotoAPIKey", "api_key", Credentials::Account, ReplyFormat::TweetPhoto,
     true, false},
};

// Error codes as the XML hosts number them. Messages hold only letters, digits, dots and blanks, the
// characters the clients' error patterns read.
struct Failure {
  // The HTTP status; code is the number written into the reply body.
  int status;
  int code;
  std::string message;
};
const Failure kBadCredentials{401, 1001, "Invalid username or password"};
const Failure kMissingMedia{400, 1002, "Media is missing"};
const Failure kTooBig{413, 1004, "Media is too big"};
const Failure kBadKey{401, 1005, "Invalid API key"};

constexpr const char* kHostXml = "text/xml; charset=utf-8";

// Text placed in the hand-built XML replies goes through here. The JSON replies need no such step,
// as the JSON library escapes strings itself.
std::string xml(const std::string& text) { return XmlText::escape(text); }

// Sends the whole error reply, so a caller has to return right after it. The format must be the
// one the host's client reads, since the shapes share no common field layout.
void replyFailure(ApiCall& call, ReplyFormat format, const Failure& f) {
  switch (format) {
    case ReplyFormat::TwitPic:
      // The extra pair of braces makes "errors" an array holding one object, not an object.
      return call.json({{"errors", {{{"code", f.code}, {"message", f.message}}}}}, f.status);
    case ReplyFormat::Posterous:
      return call.json({{"error", f.message}, {"code", f.code}}, f.status);
    case ReplyFormat::TwitVid:
      return call.json({{"rsp", {{"stat", "fail"}, {"err", {{"code", std::to_string(f.code)}, {"msg", f.message}}}}}}, f.status);
    case ReplyFormat::Moby:
      return call.json({{"result", {{"code", f.code}, {"message", f.message}}}}, f.status);
    case ReplyFormat::Rsp:
    case ReplyFormat::Twitgoo: {
      // Rsp and Twitgoo share one document and differ only in the name of this attribute: "stat"
      // for Rsp, "status" for Twitgoo. replySuccess makes the same choice.
      const char* marker = format == ReplyFormat::Rsp ? "stat" : "status";
      return call.text(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rsp ") + marker +
                           "=\"fail\">\n <err code=\"" + std::to_string(f.code) + "\" msg=\"" + xml(f.message) +
                           "\" />\n</rsp>\n",
                       kHostXml, f.status);
    }
    case ReplyFormat::TweetPhoto:
      return call.text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TweetPhotoErrorResponse><Code>" +
                           std::to_string(f.code) + "</Code><Message>" + xml(f.message) +
                           "</Message></TweetPhotoErrorResponse>\n",
                       kHostXml, f.status);
  }
}

// Expects the record that keep returned, because code, file and size are filled in there. The user
// matters only to the TwitPic and TweetPhoto shapes and may be empty.
void replySuccess(ApiCall& call, ReplyFormat format, const UploadRecord& u, const std::string& link,
                  const std::optional<UserRecord>& user) {
  switch (format) {
    case ReplyFormat::TwitPic: {
      // The type is the file name after its last dot, so "twitpic-a1b2c3d4.png" gives "png".
      nlohmann::json body = {{"id", u.code}, {"text", u.message}, {"url", link}, {"size", u.size},
                             {"type", u.file.substr(u.file.rfind('.') + 1)}, {"timestamp", TimeFormat::rest(u.createdAt)}};
      if (user) body["user"] = {{"id", user->id}, {"screen_name", user->screenName}};
      return call.json(body);
    }
    case ReplyFormat::Posterous:
      return call.json({{"id", u.code}, {"mediaid", u.code}, {"url", link}});
    case ReplyFormat::TwitVid:
      return call.json({{"rsp", {{"stat", "ok"}, {"status", "ok"}, {"media_id", u.code}, {"media_url", link}}}});
    case ReplyFormat::Moby:
      return call.json({{"media", {{"mediaid", u.code}, {"mediaurl", link}}}});
    case ReplyFormat::Rsp:
    case ReplyFormat::Twitgoo: {
      const char* marker = format == ReplyFormat::Rsp ? "stat" : "status";
      return call.text(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rsp ") + marker +
                           "=\"ok\">\n <mediaid>" + xml(u.code) + "</mediaid>\n <mediaurl>" + xml(link) +
                           "</mediaurl>\n</rsp>\n",
                       kHostXml);
    }
    case ReplyFormat::TweetPhoto: {
      // Relies on the link ending in "/" and the code. A link ending in "/tweetphoto/a1b2c3d4" is
      // cut to "/tweetphoto", and the large image then becomes "/tweetphoto/show/large/a1b2c3d4".
      std::string base = link.substr(0, link.rfind('/'));
      std::string show = base + "/show/";
      return call.text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TweetPhotoResponse><Large>" +
                           xml(show + "large/" + u.code) + "</Large><MediaId>" + xml(u.code) + "</MediaId><MediaUrl>" +
                           xml(link) + "</MediaUrl><Medium>" + xml(show + "large/" + u.code) + "</Medium><Original>" +
                           xml(show + "full/" + u.code) + "</Original><PhotoId>" + std::to_string(u.createdAt) +
                           "</PhotoId><SessionKeyResponse />"
                           "<Status>OK</Status><Thumbnail>" +
                           xml(show + "thumb/" + u.code) + "</Thumbnail><UserId>" +
                           std::to_string(user ? user->id : 0) + "</UserId></TweetPhotoResponse>\n",
                       kHostXml, 201);
    }
  }
}

// Stores the bytes under a fresh code of the host; nothing when the store refuses.
std::optional<UploadRecord> keep(ServiceContext& c, UploadRecord upload, const std::string& extension, const std::string& bytes) {
  // Each attempt draws a new code and rebuilds the fields that depend on it. A taken code or a
  // refused insert leads to another try, up to four in all; a failed file write ends the search at
  // once.
  for (int attempt = 0; attempt < 4; ++attempt) {
    upload.code = Crypto::randomToken(8);
    // Checked before the file is written, so that a code already in use cannot overwrite the media
    // of an earlier upload.
    if (c.store.uploadByCode(upload.host, upload.code)) continue;
    upload.file = upload.host + "-" + upload.code + "." + extension;
    upload.contentType = MediaFiles::mimeType(extension);
    upload.size = static_cast<int64_t>(bytes.size());
    if (!bytes.empty() && !MediaFiles::store(c.dataFolder + "/media", upload.file, bytes)) return std::nullopt;
    // An empty file name marks a record still waiting for its bytes. The render service's PUT
    // handler tests for exactly this.
    if (bytes.empty()) upload.file.clear();
    if (c.store.insertUpload(upload)) return upload;
  }
  return std::nullopt;
}

// Gives the same empty result for an unknown name and a wrong password, so callers report both
// alike. Names that are empty or over 40 bytes never reach the store.
std::optional<UserRecord> accountUser(ServiceContext& c, const std::string& name, const std::string& password) {
  if (name.empty() || name.size() > 40) return std::nullopt;
  auto user = c.store.userByScreenName(name);
  if (!user || !Passwords::matches(*user, password)) return std::nullopt;
  return user;
}

// Handles every row of kHosts. The form is read first because credentials, key and media may all
// come from its fields, and nothing is stored until every check has passed.
void upload(ApiCall& call, ServiceContext& c, const OAuthEcho& echo, const Host& host) {
  auto fail = [&](const Failure& failure) { replyFailure(call, host.format, failure); };
  if (!MultipartForm::isMultipart(ApiCall::contentTypeOf(call.request()))) return fail({400, 1008, "The body is not a multipart form"});
  // The parser's own error text is dropped in favour of a fixed message, which keeps to the
  // characters the clients' patterns accept.
  if (std::string ignored; !call.readForm(&ignored)) return fail({400, 1008, "The multipart body is malformed"});
  std::optional<UserRecord> user;
  const auto& request = call.request();
  switch (host.credentials) {
    case Credentials::EchoHeadersWhenGiven:
      // One of the two headers is enough to require verification. Only when both are absent does
      // the switch end here, leaving the user empty.
      if (!request.has_header("X-Verify-Credentials-Authorization") && !request.has_header("X-Auth-Service-Provider")) break;
      [[fallthrough]];
    case Credentials::EchoHeaders:
    case Credentials::EchoFields: {
      // True for EchoHeadersWhenGiven too, which arrives here by falling through.
      bool headers = host.credentials != Credentials::EchoFields;
      auto result = echo.verify(headers ? request.get_header_value("X-Auth-Service-Provider") : call.param("x_auth_service_provider"),
                                headers ? request.get_header_value("X-Verify-Credentials-Authorization")
                                        : call.param("x_verify_credentials_authorization"));
      if (!result.ok) return fail({401, kBadCredentials.code, result.error});
      user = result.user;
      break;
    }
    case Credentials::Account:
      user = accountUser(c, call.param("username"), call.param("password"));
      if (!user) return fail(kBadCredentials);
      break;
  }
  // Runs after the credentials check, so a request wrong in both gets the credentials error. A key
  // missing from the keys file refuses the upload; it does not switch the check off.
  if (host.keyName) {
    auto expected = c.keys.value(host.keyName);
    if (!expected || !Crypto::constantTimeEquals(call.param(host.keyField), *expected)) return fail(kBadKey);
  }

  const auto* media = call.part(host.mediaField);
  if (!media || media->content.empty()) return fail(kMissingMedia);
  const std::string& bytes = media->content;
  // The type comes from the bytes, not from the part's file name or declared type. A host without
  // photos starts with an empty extension and goes straight to the video check.
  std::string extension = host.photos ? MediaFiles::imageType(bytes) : std::string();
  std::string kind = "photo";
  if (extension.empty() && host.videos) {
    extension = MediaFiles::videoType(bytes);
    kind = "video";
  }
  if (extension.empty()) {
    // The wording follows the row: no videos names the three image types, both kinds gives the
    // combined text, and videos alone gives the last one.
    return fail({400, 1003, !host.videos ? "Media is not a JPEG PNG or GIF image"
                            : host.photos ? "Media is not a supported image or video" : "Media is not a supported video"});
  }
  // Exactly 5242880 bytes still pass and one more is refused. Videos are not measured here.
  if (kind == "photo" && bytes.size() > PhotoHostEndpoints::kMaxPhotoBytes) return fail(kTooBig);

  UploadRecord record;
  record.host = host.name;
  record.kind = kind;
  // 0 marks an upload without a user.
  record.userId = user ? user->id : 0;
  record.message = call.param("message");
  record.createdAt = TimeFormat::now();
  auto kept = keep(c, record, extension, bytes);
  if (!kept) return fail({500, 1000, "Could not store the media"});
  replySuccess(call, host.format, *kept, c.renderer.publicBase() + "/" + host.name + "/" + kept->code, user);
}

// The render service's second step sends the file followed by a closing boundary line and nothing
// before it.
std::string withoutClosingLine(const std::string& body, const std::string& boundary) {
  // Without a boundary there is no line to look for, so the body is kept whole.
  if (boundary.empty()) return body;
  // Only the very end is compared, so equal bytes inside the video stay. With boundary "b", the 11
  // bytes "DATA\n--b--\n" lose the 7-byte ending and leave "DATA". The size test comes first
  // because the subtraction would wrap on a shorter body.
  for (const std::string& ending : {"\r\n--" + boundary + "--\r\n", "\n--" + boundary + "--\n", "\n--" + boundary + "--"}) {
    if (body.size() >= ending.size() && body.compare(body.size() - ending.size(), ending.size(), ending) == 0) {
      return body.substr(0, body.size() - ending.size());
    }
  }
  return body;
}

// Both handlers hold the context by reference, so it must outlive the router.
void addRenderService(Router& router, ServiceContext& c) {
  using A = Router::Access;
  router.add("POST", R"(/render/renderapi/start)", A::Open, [&c](ApiCall& call) {
    auto fail = [&](const Failure& failure) { replyFailure(call, ReplyFormat::Rsp, failure); };
    auto expected = c.keys.value("RenderServiceKey");
    if (!expected || !Crypto::constantTimeEquals(call.param("key"), *expected)) return fail(kBadKey);
    std::string name = call.param("t_username");
    auto user = name.empty() || name.size() > 40 ? std::nullopt : c.store.userByScreenName(name);
    // Accounts signed in with OAuth have no password on the device and send a blank.
    std::string password = call.param("t_password");
    bool blank = password.find_first_not_of(' ') == std::string::npos;
    if (!user || (!blank && !Passwords::matches(*user, password))) return fail(kBadCredentials);

    UploadRecord record;
    record.host = "render";
    record.kind = "video";
    record.userId = user->id;
    record.createdAt = TimeFormat::now();
    // Goes out inside putURL and is what the second step must present to fill this record.
    record.uploadToken = Crypto::randomToken(32);
    // Passing no bytes reserves the code without writing a file. The "mov" content type is
    // provisional; the second step sets it again from the real bytes.
    auto kept = keep(c, record, "mov", "");
    if (!kept) return fail({500, 1000, "Could not start the upload"});
    std::string base = c.renderer.publicBase() + "/render/";
    call.text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rsp stat=\"ok\">\n <uploadInfo link=\"" +
                  xml(base + kept->code) + "\" putURL=\"" +
                  xml(base + "upload/" + kept->code + "?token=" + kept->uploadToken) + "\" />\n</rsp>\n",
              kHostXml);
  });

  router.add("PUT", R"(/render/upload/([A-Za-z0-9]{1,16}))", A::Open, [&c](ApiCall& call) {
    auto fail = [&](const Failure& failure) { replyFailure(call, ReplyFormat::Rsp, failure); };
    auto record = c.store.uploadByCode("render", call.capture(0));
    if (!record) return fail({404, 1007, "No such upload"});
    // A record without a token is refused before the comparison, since a missing token parameter
    // would otherwise equal it.
    if (record->uploadToken.empty() || !Crypto::constantTimeEquals(call.param("token"), record->uploadToken)) {
      return fail({403, 1001, "Invalid upload token"});
    }
    // A stored file name means the video has arrived, so each record is filled once. Bodies
    // refused below leave the stored record unchanged, and the same putURL can be tried again.
    if (!record->file.empty()) return fail({403, 1006, "The video was already uploaded"});
    std::string bytes = withoutClosingLine(call.request().body,
                                           MultipartForm::boundaryOf(ApiCall::contentTypeOf(call.request())));
    if (bytes.empty()) return fail(kMissingMedia);
    std::string extension = MediaFiles::videoType(bytes);
    if (extension.empty()) return fail({400, 1003, "Media is not a supported video"});
    record->file = "render-" + record->code + "." + extension;
    record->contentType = MediaFiles::mimeType(extension);
    record->size = static_cast<int64_t>(bytes.size());
    // The file is written before the record is updated, so the record does not name a file that
    // failed to store.
    if (!MediaFiles::store(c.dataFolder + "/media", record->file, bytes) || !c.store.updateUpload(*record)) {
      return fail({500, 1000, "Could not store the media"});
    }
    std::string link = c.renderer.publicBase() + "/render/" + record->code;
    call.text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rsp stat=\"ok\">\n <mediaid>" + xml(record->code) +
                  "</mediaid>\n <mediaurl>" + xml(link) + "</mediaurl>\n</rsp>\n",
              kHostXml);
  }, Router::Body::Raw);
}

}  // namespace

void PhotoHostEndpoints::add(Router& router, ServiceContext& c) {
  std::vector<std::string> authorities = {c.address, c.tlsAddress};
  // Adds "localhost" with the port of each address, so "host:8443" also allows "localhost:8443".
  // Each address must contain a colon; without one, substr throws.
  for (const auto& address : {c.address, c.tlsAddress}) authorities.push_back("localhost" + address.substr(address.rfind(':')));
  // Shared by the handlers, which keep it alive after this function returns.
  auto echo = std::make_shared<OAuthEcho>(c.verifier, c.store, authorities);
  for (const Host& host : kHosts) {
    std::string pattern = std::string("/") + host.name + host.uploadPath;
    std::string escaped;
    // Routes are patterns, so a plain dot would match any character: "upload.json" becomes
    // "upload\.json". Other pattern characters in a table path are not escaped.
    for (char ch : pattern) {
      if (ch == '.') escaped += '\\';
      escaped += ch;
    }
    // The route is open to the router because upload checks the credentials itself, each host in
    // its own way.
    router.add("POST", escaped, Router::Access::Open, [&c, echo, &host](ApiCall& call) { upload(call, c, *echo, host); },
               Router::Body::Raw);
  }
  addRenderService(router, c);
}

}  // namespace veltrin::service
