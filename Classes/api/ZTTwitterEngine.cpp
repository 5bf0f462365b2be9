/*
 * Sends requests to the service and reports their outcome to a delegate, matched by connection
 * identifier. A request method builds the address, headers and body, and startConnection files the
 * new connection in connections_ under the identifier it returns. The connection then calls back
 * with response, data and end or failure; the finished body goes through the reader chosen by
 * response type and on to the matching delegate method. Presence in connections_ means the
 * delegate has not closed the connection, so it is tested again after reports, and
 * finishConnection sends the closing report once.
 */
#include "ZTTwitterEngine.h"

#include "ServiceHosts.h"
#include "ZTTwitterBase64.h"
#include "ZTTwitterMessagesLibXMLParser.h"
#include "ZTTwitterMiscLibXMLParser.h"
#include "ZTTwitterStatusesLibXMLParser.h"
#include "ZTTwitterUsersLibXMLParser.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TimeZone.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/URLCredential.h"

namespace veltrin {

using platform::foundation::Array;
using platform::foundation::Data;
using platform::foundation::Error;
using platform::foundation::URL;
using platform::graphics::Image;
using platform::net::HTTPURLResponse;
using platform::net::URLAuthenticationChallenge;
using platform::net::URLRequest;
namespace text = platform::foundation::text;

namespace {

// Domain of errors made from replies with status 400 or above; the status itself is the error
// code.
constexpr const char* kHTTPErrorDomain = "HTTP";

// Holds a reader's report until the engine knows whether the reply was read.
struct ParseOutcome : ZTTwitterParserDelegate {
  // Stays nullopt unless the reader reports success. An empty array is still a success and is
  // passed on to the delegate.
  std::optional<Array> objects;
  std::optional<Error> error;
  void parsingSucceededForRequest(const std::string&, int, const Array& parsed) override { objects = parsed; }
  void parsingFailedForRequest(const std::string&, int, const Error& failure) override { error = failure; }
};

}  // namespace

std::shared_ptr<ZTTwitterEngine> ZTTwitterEngine::twitterEngineWithDelegate(std::weak_ptr<ZTTwitterEngineDelegate> delegate) {
  return std::shared_ptr<ZTTwitterEngine>(new ZTTwitterEngine(std::move(delegate)));
}

ZTTwitterEngine::ZTTwitterEngine(std::weak_ptr<ZTTwitterEngineDelegate> delegate)
    : delegate_(std::move(delegate)), APIDomain_(defaultDomain()) {}

ZTTwitterEngine::~ZTTwitterEngine() { closeAllConnections(); }

std::string ZTTwitterEngine::defaultDomain() { return ServiceHosts::current().web; }

void ZTTwitterEngine::setUsername(std::optional<std::string> username, std::optional<std::string> password) {
  username_ = std::move(username);
  password_ = std::move(password);
  // Cookies are deleted for the scheme and domain in force at this moment, so a change of either
  // should come before the change of user.
  if (clearsCookies_) {
    if (auto url = URL::parse(std::string(secureConnection_ ? "https" : "http") + "://" + APIDomain_)) {
      platform::net::CookieStorage::shared().deleteCookiesForURL(*url);
    }
  }
}

void ZTTwitterEngine::setClientName(std::string name, std::string version, std::string url, std::string token) {
  clientName_ = std::move(name);
  clientVersion_ = std::move(version);
  clientURL_ = std::move(url);
  clientSourceToken_ = std::move(token);
}

void ZTTwitterEngine::setAPIDomain(const std::string& domain) { APIDomain_ = domain.empty() ? defaultDomain() : domain; }

std::vector<std::string> ZTTwitterEngine::connectionIdentifiers() const {
  std::vector<std::string> identifiers;
  identifiers.reserve(connections_.size());
  for (const auto& entry : connections_) identifiers.push_back(entry.first);
  return identifiers;
}

// An unknown identifier is ignored. For a known one the delegate hears connectionFinished, unlike
// with closeAllConnections.
void ZTTwitterEngine::closeConnection(const std::string& identifier) {
  auto found = connections_.find(identifier);
  if (found == connections_.end()) return;
  finishConnection(*found->second);
}

void ZTTwitterEngine::closeAllConnections() {
  // The map is moved out before the first cancel, so a callback that changes connections_ cannot
  // disturb the loop. The clear that follows gives the moved-from map a known, empty state. The
  // delegate gets no connectionFinished for these connections.
  auto connections = std::move(connections_);
  connections_.clear();
  for (auto& entry : connections) entry.second->cancel();
}

void ZTTwitterEngine::finishConnection(ZTTwitterHTTPURLConnection& connection) {
  // The map may hold the last reference, and erasing the entry would destroy the connection while
  // its caller still uses it. The identifier is copied for the same reason: it is needed after the
  // erase.
  auto keep = connection.shared_from_this();
  std::string identifier = connection.identifier();
  connection.cancel();
  // Already closed by the delegate from one of its reports: it has heard the end.
  if (connections_.erase(identifier) == 0) return;
  if (auto delegate = delegate_.lock()) delegate->connectionFinished(identifier);
}

// "GMT" is quoted: unquoted, its letters are the era, month and… fields of the pattern language.
platform::foundation::DateFormatter ZTTwitterEngine::HTTPDateFormatter() {
  platform::foundation::DateFormatter formatter;
  // A fixed locale keeps day and month names English whatever the user's settings; the start of
  // 1970 reads "Thu, 01 Jan 1970 00:00:00 GMT".
  formatter.setLocale("en_US_POSIX");
  formatter.setTimeZone(platform::foundation::TimeZone::gmt());
  formatter.setDateFormat("EEE, dd MMM yyyy HH:mm:ss 'GMT'");
  return formatter;
}

std::optional<platform::foundation::Date> ZTTwitterEngine::HTTPToDate(const std::string& text) {
  return HTTPDateFormatter().dateFromString(text);
}

std::string ZTTwitterEngine::dateToHTTP(platform::foundation::Date date) {
  return HTTPDateFormatter().stringFromDate(date);
}

// Appends the pairs to the base in the order the parameters yield them. "list.xml" with count=5
// and page=2 becomes "list.xml?count=5&page=2" when prefixed; otherwise the first pair follows the
// base directly, as in a form body built on no base. Values are escaped, keys go in as written.
std::string ZTTwitterEngine::queryStringWithBase(const std::optional<std::string>& base, const Parameters& parameters,
                                                 bool prefixed) {
  std::string query = base.value_or(std::string());
  bool first = true;
  for (const auto& [key, value] : parameters) {
    if (first) {
      if (prefixed) query += '?';
      first = false;
    } else {
      query += '&';
    }
    query += key;
    query += '=';
    query += encodeString(value);
  }
  return query;
}

std::string ZTTwitterEngine::encodeString(const std::string& value) {
  // The extra characters have a meaning of their own in a query. Left alone, the "&" in a value
  // "a&b" would start a new pair; escaped, it reads "a%26b".
  return text::addPercentEscapes(value, {}, ";/?:@&=$+{}<>,");
}

std::string ZTTwitterEngine::bodyWithSource(const std::optional<std::string>& body) const {
  std::string finalBody = body.value_or(std::string());
  // With the token "web", the body "status=hi" becomes "status=hi&source=web"; without a token the
  // body stays as it came.
  if (!clientSourceToken_.empty()) finalBody += std::string(body ? "&" : "?") + "source=" + clientSourceToken_;
  return finalBody;
}

std::optional<std::string> ZTTwitterEngine::getImageAtURL(const std::string& urlText) {
  // Escaped first, so an address with spaces or non-ASCII letters can still form a request. No
  // Authorization or client headers are set here, unlike in sendRequestWithMethod.
  std::optional<URLRequest> request = URLRequest::create(text::addPercentEscapes(urlText));
  if (!request) return std::nullopt;
  request->setCachePolicy(URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
  request->setTimeoutInterval(kTimeoutInterval);
  return startConnection(*request, kImageRequest, kImage);
}

// Sends a request under the user name and password. Gives the identifier of the new connection, or
// nullopt when the address forms no request or no connection can be made; in that case the
// delegate hears nothing from this method.
std::optional<std::string> ZTTwitterEngine::sendRequestWithMethod(const std::optional<std::string>& method,
                                                                  const std::string& pathIn,
                                                                  const Parameters& queryParameters,
                                                                  const std::optional<std::string>& body,
                                                                  int requestType, int responseType) {
  std::string path = queryParameters.empty() ? pathIn : queryStringWithBase(pathIn, queryParameters, true);
  std::optional<URLRequest> request =
      URLRequest::create(std::string(secureConnection_ ? "https" : "http") + "://" + APIDomain_ + "/" + path);
  if (!request) return std::nullopt;
  request->setCachePolicy(URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
  request->setTimeoutInterval(kTimeoutInterval);
  if (method) request->setHTTPMethod(*method);
  request->setHTTPShouldHandleCookies(false);
  request->setValueForHTTPHeaderField(clientName_, "X-Twitter-Client");
  request->setValueForHTTPHeaderField(clientVersion_, "X-Twitter-Client-Version");
  request->setValueForHTTPHeaderField(clientURL_, "X-Twitter-Client-URL");
  // Both parts are needed; with either missing the request goes out without an Authorization
  // header.
  if (username_ && password_) {
    // One line: a line break would end the header early.
    std::string credentials = *username_ + ":" + *password_;
    std::string encoded = base64EncodingWithLineLength(reinterpret_cast<const std::uint8_t*>(credentials.data()),
                                                       credentials.size(), 0);
    // The name "a" and password "b" are joined as "a:b" and sent as "Basic YTpi".
    request->setValueForHTTPHeaderField("Basic " + encoded, "Authorization");
  }
  // A body given with another method is not sent. A method of nullopt compares unequal to "POST"
  // and takes the same path.
  if (method == "POST") {
    std::string finalBody = bodyWithSource(body);
    request->setHTTPBody(Data(finalBody.begin(), finalBody.end()));
  }
  return startConnection(*request, requestType, responseType);
}

std::optional<std::string> ZTTwitterEngine::startConnection(const URLRequest& request, int requestType,
                                                            int responseType) {
  // The connection gets a weak pointer, so the engine and the connections it owns do not keep each
  // other alive.
  auto connection = ZTTwitterHTTPURLConnection::create(request, weak_from_this(), requestType, responseType);
  if (!connection) return std::nullopt;
  // Copied before the pointer moves into the map, because the connection can no longer be reached
  // through this variable afterwards.
  std::string identifier = connection->identifier();
  connections_[identifier] = std::move(connection);
  return identifier;
}

// Picks the reader for the connection's response type and lets it report to reportTo. Gives false
// when no parser results or the type has no XML reader, as with kImage and kGeneric; in the latter
// case reportTo is not called.
bool ZTTwitterEngine::parseDataForConnection(const ZTTwitterHTTPURLConnection& connection,
                                             ZTTwitterParserDelegate& reportTo) {
  const std::string& url = connection.URL().absoluteString();
  // The argument is an empty unique_ptr that serves as a type tag: its element_type names the
  // reader class, and the pointer is not dereferenced.
  auto read = [&](auto reader) {
    using Reader = typename decltype(reader)::element_type;
    return ZTTwitterLibXMLParser::parserWithXML<Reader>(connection.data(), &reportTo, connection.identifier(),
                                                        connection.requestType(), connection.responseType(), url) !=
           nullptr;
  };
  switch (connection.responseType()) {
    case kStatuses:
    case kStatus: return read(std::unique_ptr<ZTTwitterStatusesLibXMLParser>());
    case kUsers:
    case kUser: return read(std::unique_ptr<ZTTwitterUsersLibXMLParser>());
    case kDirectMessages:
    case kDirectMessage: return read(std::unique_ptr<ZTTwitterMessagesLibXMLParser>());
    case kMiscellaneous: return read(std::unique_ptr<ZTTwitterMiscLibXMLParser>());
    default: return false;
  }
}

void ZTTwitterEngine::parsingSucceededForRequest(const std::string& identifier, int responseType,
                                                 const Array& parsedObjects) {
  auto delegate = delegate_.lock();
  if (!delegate) return;
  // A single object and a list share one delegate method, so the receiver gets an array in both
  // cases.
  switch (responseType) {
    case kStatuses:
    case kStatus: delegate->statusesReceived(parsedObjects, identifier); break;
    case kUsers:
    case kUser: delegate->userInfoReceived(parsedObjects, identifier); break;
    case kDirectMessages:
    case kDirectMessage: delegate->directMessagesReceived(parsedObjects, identifier); break;
    case kMiscellaneous: delegate->miscInfoReceived(parsedObjects, identifier); break;
    default: break;
  }
}

void ZTTwitterEngine::parsingFailedForRequest(const std::string& identifier, int, const Error& error) {
  if (auto delegate = delegate_.lock()) delegate->requestFailed(identifier, error);
}

void ZTTwitterEngine::connectionDidReceiveAuthenticationChallenge(ZTTwitterHTTPURLConnection& connection,
                                                                  const URLAuthenticationChallenge& challenge) {
  // The stored pair is offered on the first challenge only. After a failure, or when a credential
  // is already proposed, the request goes on without one, which keeps a rejected password from
  // being sent over and over.
  if (username_ && password_ && challenge.previousFailureCount() == 0 && !challenge.proposedCredential()) {
    connection.useCredential(
        platform::net::URLCredential(*username_, *password_, platform::net::URLCredential::Persistence::ForSession),
        challenge);
  } else {
    connection.continueWithoutCredential(challenge);
  }
}

void ZTTwitterEngine::connectionDidReceiveResponse(ZTTwitterHTTPURLConnection& connection,
                                                   const HTTPURLResponse& response) {
  // The delegate may release the engine or close the connection during its reports; these two
  // references keep both valid until the method returns.
  auto self = shared_from_this();
  auto keep = connection.shared_from_this();
  // A connection can receive more than one response; bytes gathered under an earlier one must not
  // end up in front of the final body.
  connection.resetDataLength();
  const int status = response.statusCode();
  const std::string identifier = connection.identifier();
  // An error status ends the request at once, without waiting for the body: a 404 reaches the
  // delegate as requestFailed with domain "HTTP" and code 404, followed by connectionFinished.
  if (status >= 400) {
    if (auto delegate = delegate_.lock()) delegate->requestFailed(identifier, Error(kHTTPErrorDomain, status, ""));
    finishConnection(connection);
  } else if (status == 304 || connection.responseType() == kGeneric) {
    // Status 304 brings no body and kGeneric wants none, so success is reported from the headers
    // alone. Other replies below 400 are left open here and are reported by
    // connectionDidFinishLoading.
    if (auto delegate = delegate_.lock()) delegate->requestSucceeded(identifier);
    // The delegate may have closed the connection from requestSucceeded. If not, a 304 is
    // delivered as an empty array, so a caller waiting for statuses still gets its answer.
    if (status == 304 && connections_.count(identifier)) {
      parsingSucceededForRequest(identifier, connection.responseType(), Array{});
    }
    finishConnection(connection);
  }
}

void ZTTwitterEngine::connectionDidReceiveData(ZTTwitterHTTPURLConnection& connection, const Data& data) {
  connection.appendData(data);
}

void ZTTwitterEngine::connectionDidFailWithError(ZTTwitterHTTPURLConnection& connection, const Error& error) {
  auto self = shared_from_this();
  auto keep = connection.shared_from_this();
  // The failure is reported before connectionFinished. If the delegate closes the connection from
  // this report, finishConnection finds no entry and does not announce the end twice.
  if (auto delegate = delegate_.lock()) delegate->requestFailed(connection.identifier(), error);
  finishConnection(connection);
}

void ZTTwitterEngine::connectionDidFinishLoading(ZTTwitterHTTPURLConnection& connection) {
  auto self = shared_from_this();
  auto keep = connection.shared_from_this();
  const std::string identifier = connection.identifier();
  const int kind = connection.responseType();
  // The reply is read before anything is reported, so a reply that cannot be read is reported as a
  // failure instead of a success.
  ParseOutcome outcome;
  Image image;
  Error imageError;
  // An empty body is not an error: nothing is read, and the delegate hears requestSucceeded and
  // connectionFinished with no objects in between.
  if (!connection.data().empty()) {
    if (kind == kImage) {
      image = Image::decode(connection.data(), &imageError);
      if (image.isNull()) outcome.error = imageError;
    } else {
      // The returned flag is not needed, as outcome holds the result. It lives on this stack
      // frame, so the reader has to report before the call returns.
      parseDataForConnection(connection, outcome);
    }
  }
  // An error wins even if objects were reported as well, so the delegate gets either requestFailed
  // or requestSucceeded for the reply, not both.
  if (outcome.error) {
    parsingFailedForRequest(identifier, kind, *outcome.error);
  } else {
    if (auto delegate = delegate_.lock()) delegate->requestSucceeded(identifier);
    if (!connections_.count(identifier)) {
      // Closed by the delegate from its report: nothing more is said about it.
    } else if (!image.isNull()) {
      if (auto delegate = delegate_.lock()) delegate->imageReceived(image, identifier);
    } else if (outcome.objects) {
      parsingSucceededForRequest(identifier, kind, *outcome.objects);
    }
  }
  finishConnection(connection);
}

}  // namespace veltrin
