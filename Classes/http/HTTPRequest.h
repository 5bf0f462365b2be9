#pragma once
// One HTTP or HTTPS request of the request engine: a URL, a method, headers and an optional body (in
// memory or in a file) go out over an HTTPStream; a status, headers, cookies and a body (in memory or in a
// file) come back. Cookies, proxies, gzip, redirects, time-outs with retries and persistent connections
// are handled here. A request runs on the run loop of the thread that starts it: synchronously (the call
// returns when it has ended), asynchronously on the main thread, or as an operation on a thread of its
// own; its delegate and queue always hear of it on the main thread, exactly once per outcome.
//
// The class spans several source files: HTTPRequest.cpp (the object, starting, failing, copying),
// HTTPRequestSending.cpp (body, headers, one sending attempt), HTTPRequestResponse.cpp (stream events,
// reply, redirects, time-outs), HTTPRequestConnectionPool.cpp (persistent connections),
// HTTPRequestSession.cpp and HTTPRequestCompression.cpp (class-level helpers), and
// HTTPRequestAuthentication.cpp, HTTPRequestThrottling.cpp, HTTPRequestProgress.cpp (credentials,
// bandwidth and progress).
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "PersistentConnection.h"
#include "SessionCredentials.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPCookie.h"
#include "platform/net/HTTPStream.h"

namespace platform::foundation {
class RunLoop;
class Timer;
}  // namespace platform::foundation
namespace platform::net {
class HTTPAuthentication;
class HTTPMessage;
}  // namespace platform::net

namespace veltrin {

class HTTPInputStream;
class HTTPProgressIndicator;
class HTTPRequestDelegate;
class HTTPRequestQueueHooks;

class HTTPRequest : public platform::foundation::Operation {
 public:
  using URL = platform::foundation::URL;
  using Data = platform::foundation::Data;
  using Error = platform::foundation::Error;
  using Dictionary = platform::foundation::Dictionary;
  using HTTPCookie = platform::net::HTTPCookie;
  // A delegate callback: sent to the delegate with the request ("selector").
  using Selector = std::function<void(HTTPRequestDelegate&, HTTPRequest&)>;
  // Request and response header fields by name (the name as first written).
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // Platform string-encoding numbers.
  static constexpr unsigned kASCIIStringEncoding = 1;
  static constexpr unsigned kUTF8StringEncoding = 4;
  static constexpr unsigned kISOLatin1StringEncoding = 5;

  // Read buffer sizes and the chunk a file is copied into a body with.
  static constexpr std::size_t kDefaultReadBufferSize = 16384;
  static constexpr std::size_t kMediumReadBufferSize = 65536;
  static constexpr std::size_t kLargeReadBufferSize = 262144;
  static constexpr std::size_t kFileAppendChunkSize = 262144;
  static constexpr int kMaximumRedirects = 5;
  static constexpr double kStatusTimerInterval = 0.25;
  // Default cap on inflated gzip or deflate output (a tiny compressed reply must not fill memory or disk).
  static constexpr std::uint64_t kDefaultMaximumInflatedBytes = 64ull * 1024 * 1024;

  explicit HTTPRequest(std::optional<URL> url);
  ~HTTPRequest() override;
  static std::shared_ptr<HTTPRequest> requestWithURL(std::optional<URL> url);

  static double defaultTimeOutSeconds();
  static void setDefaultTimeOutSeconds(double seconds);
  // A HEAD request for the same URL made on behalf of this one (its mainRequest).
  std::shared_ptr<HTTPRequest> HEADRequest();
  // A request of the same class with the same settings and none of the reply.
  virtual std::shared_ptr<HTTPRequest> copy() const;

  // --- Running ---
  void startSynchronous();
  void startAsynchronous();
  // Operation entry: runs startAsynchronous on a new thread (and run loop) of the request's own.
  void start() override;
  void main() override;
  void cancel() override;
  bool isConcurrent() const override { return true; }
  bool isFinished() const override { return complete_; }
  bool isExecuting() const override { return inProgress_; }

  // --- Reading the reply ---
  int responseStatusCode() const { return responseStatusCode_; }
  std::string responseStatusMessage() const;
  std::optional<Headers> responseHeaders() const;
  std::optional<std::string> responseHeader(std::string_view name) const;
  std::vector<HTTPCookie> responseCookies() const;
  std::optional<Error> error() const;
  bool isResponseCompressed() const;
  // The body (inflated when the reply is gzip); none before a reply, after a failure tore the attempt
  // down, when the body went to a file, or when it does not inflate.
  std::optional<Data> responseData() const;
  std::optional<std::string> responseString() const;
  // The body as received.
  std::optional<Data> rawResponseData() const;
  std::uint64_t contentLength() const { return contentLength_; }
  unsigned responseEncoding() const { return responseEncoding_; }

  // --- Building ---
  void addRequestHeader(const std::string& name, const std::string& value);
  std::optional<Headers> requestHeaders() const;
  std::optional<std::string> requestHeader(std::string_view name) const;
  void setRequestHeaders(std::optional<Headers> headers);
  void appendPostData(const Data& data);
  void appendPostData(std::string_view text);
  void appendPostDataFromFile(const std::string& path);
  virtual void buildPostBody();
  void buildRequestHeaders();
  void applyCookieHeader();
  void applyAuthorizationHeader();

  // --- Settings and state (properties) ---
  std::optional<URL> url() const;
  void setURL(std::optional<URL> url);
  std::optional<URL> originalURL() const;
  std::shared_ptr<HTTPRequestDelegate> delegate() const;
  void setDelegate(std::weak_ptr<HTTPRequestDelegate> delegate);
  std::shared_ptr<HTTPRequestQueueHooks> queue() const;
  void setQueue(std::weak_ptr<HTTPRequestQueueHooks> queue);
  std::string requestMethod() const;
  void setRequestMethod(std::string method);
  std::shared_ptr<Data> postBody() const;
  void setPostBody(std::shared_ptr<Data> body);
  std::shared_ptr<const Data> compressedPostBody() const;
  bool shouldStreamPostDataFromDisk() const { return shouldStreamPostDataFromDisk_; }
  void setShouldStreamPostDataFromDisk(bool value) { shouldStreamPostDataFromDisk_ = value; }
  std::string postBodyFilePath() const;
  void setPostBodyFilePath(std::string path);
  std::string compressedPostBodyFilePath() const;
  bool didCreateTemporaryPostDataFile() const { return didCreateTemporaryPostDataFile_; }
  bool haveBuiltRequestHeaders() const { return haveBuiltRequestHeaders_; }
  void setHaveBuiltRequestHeaders(bool value) { haveBuiltRequestHeaders_ = value; }
  bool haveBuiltPostBody() const { return haveBuiltPostBody_; }
  void setHaveBuiltPostBody(bool value) { haveBuiltPostBody_ = value; }
  std::vector<HTTPCookie> requestCookies() const;
  void setRequestCookies(std::vector<HTTPCookie> cookies);
  bool useCookiePersistence() const { return useCookiePersistence_; }
  void setUseCookiePersistence(bool value) { useCookiePersistence_ = value; }
  bool useKeychainPersistence() const { return useKeychainPersistence_; }
  void setUseKeychainPersistence(bool value) { useKeychainPersistence_ = value; }
  bool useSessionPersistence() const { return useSessionPersistence_; }
  void setUseSessionPersistence(bool value) { useSessionPersistence_ = value; }
  bool allowCompressedResponse() const { return allowCompressedResponse_; }
  void setAllowCompressedResponse(bool value) { allowCompressedResponse_ = value; }
  bool shouldCompressRequestBody() const { return shouldCompressRequestBody_; }
  void setShouldCompressRequestBody(bool value) { shouldCompressRequestBody_ = value; }
  std::string downloadDestinationPath() const;
  void setDownloadDestinationPath(std::string path);
  std::string temporaryFileDownloadPath() const;
  void setTemporaryFileDownloadPath(std::string path);
  bool complete() const { return complete_; }
  std::string username() const;
  void setUsername(std::string value);
  std::string password() const;
  void setPassword(std::string value);
  std::string domain() const;
  void setDomain(std::string value);
  std::string proxyUsername() const;
  void setProxyUsername(std::string value);
  std::string proxyPassword() const;
  void setProxyPassword(std::string value);
  std::string proxyDomain() const;
  void setProxyDomain(std::string value);
  std::shared_ptr<HTTPProgressIndicator> uploadProgressDelegate() const;
  void setUploadProgressDelegate(std::weak_ptr<HTTPProgressIndicator> indicator);
  std::shared_ptr<HTTPProgressIndicator> downloadProgressDelegate() const;
  void setDownloadProgressDelegate(std::weak_ptr<HTTPProgressIndicator> indicator);
  std::shared_ptr<platform::net::HTTPStream> readStream() const;
  int authenticationRetryCount() const { return authenticationRetryCount_; }
  std::string authenticationScheme() const;
  std::string authenticationRealm() const;
  bool shouldPresentAuthenticationDialog() const { return shouldPresentAuthenticationDialog_; }
  void setShouldPresentAuthenticationDialog(bool value) { shouldPresentAuthenticationDialog_ = value; }
  bool shouldPresentProxyAuthenticationDialog() const { return shouldPresentProxyAuthenticationDialog_; }
  void setShouldPresentProxyAuthenticationDialog(bool value) { shouldPresentProxyAuthenticationDialog_ = value; }
  int proxyAuthenticationRetryCount() const { return proxyAuthenticationRetryCount_; }
  std::string proxyAuthenticationScheme() const;
  std::string proxyAuthenticationRealm() const;
  std::uint64_t partialDownloadSize() const { return partialDownloadSize_; }
  std::uint64_t postLength() const { return postLength_; }
  std::uint64_t totalBytesRead() const { return totalBytesRead_; }
  std::uint64_t totalBytesSent() const { return totalBytesSent_; }
  std::uint64_t lastBytesRead() const { return lastBytesRead_; }
  std::uint64_t lastBytesSent() const { return lastBytesSent_; }
  Selector didStartSelector() const;
  void setDidStartSelector(Selector selector);
  Selector didFinishSelector() const;
  void setDidFinishSelector(Selector selector);
  Selector didFailSelector() const;
  void setDidFailSelector(Selector selector);
  std::optional<double> lastActivityTime() const;
  void setLastActivityTime(std::optional<double> time);
  double timeOutSeconds() const { return timeOutSeconds_; }
  void setTimeOutSeconds(double seconds) { timeOutSeconds_ = seconds; }
  // The most the whole request may take from its start, redirects and retries included, however often
  // data moves; 0 (the default) sets no such limit. Ending it is a time-out, never retried.
  double wholeTimeOutSeconds() const { return wholeTimeOutSeconds_; }
  void setWholeTimeOutSeconds(double seconds) { wholeTimeOutSeconds_ = seconds; }
  bool shouldResetProgressIndicators() const { return shouldResetProgressIndicators_; }
  void setShouldResetProgressIndicators(bool value) { shouldResetProgressIndicators_ = value; }
  std::shared_ptr<HTTPRequest> mainRequest() const { return mainRequest_.lock(); }
  void setMainRequest(std::weak_ptr<HTTPRequest> request) { mainRequest_ = std::move(request); }
  bool showAccurateProgress() const { return showAccurateProgress_; }
  void setShowAccurateProgress(bool value) { showAccurateProgress_ = value; }
  bool updatedProgress() const { return updatedProgress_; }
  void setUpdatedProgress(bool value) { updatedProgress_ = value; }
  std::uint64_t uploadBufferSize() const { return uploadBufferSize_; }
  void setUploadBufferSize(std::uint64_t value) { uploadBufferSize_ = value; }
  unsigned defaultResponseEncoding() const { return defaultResponseEncoding_; }
  void setDefaultResponseEncoding(unsigned encoding) { defaultResponseEncoding_ = encoding; }
  bool allowResumeForFileDownloads() const { return allowResumeForFileDownloads_; }
  void setAllowResumeForFileDownloads(bool value) { allowResumeForFileDownloads_ = value; }
  Dictionary userInfo() const;
  void setUserInfo(Dictionary info);
  bool useHTTPVersionOne() const { return useHTTPVersionOne_; }
  void setUseHTTPVersionOne(bool value) { useHTTPVersionOne_ = value; }
  bool shouldRedirect() const { return shouldRedirect_; }
  void setShouldRedirect(bool value) { shouldRedirect_ = value; }
  bool needsRedirect() const { return needsRedirect_; }
  int redirectCount() const { return redirectCount_; }
  bool validatesSecureCertificate() const { return validatesSecureCertificate_; }
  void setValidatesSecureCertificate(bool value) { validatesSecureCertificate_ = value; }
  std::string proxyHost() const;
  void setProxyHost(std::string host);
  int proxyPort() const { return proxyPort_; }
  void setProxyPort(int port) { proxyPort_ = port; }
  std::optional<URL> PACurl() const;
  void setPACurl(std::optional<URL> url);
  int authenticationNeeded() const { return authenticationNeeded_; }
  bool shouldPresentCredentialsBeforeChallenge() const { return shouldPresentCredentialsBeforeChallenge_; }
  void setShouldPresentCredentialsBeforeChallenge(bool value) { shouldPresentCredentialsBeforeChallenge_ = value; }
  bool isSynchronous() const { return isSynchronous_; }
  bool inProgress() const { return inProgress_; }
  bool readStreamIsScheduled() const { return readStreamIsScheduled_; }
  int numberOfTimesToRetryOnTimeout() const { return numberOfTimesToRetryOnTimeout_; }
  void setNumberOfTimesToRetryOnTimeout(int times) { numberOfTimesToRetryOnTimeout_ = times; }
  int retryCount() const { return retryCount_; }
  bool shouldAttemptPersistentConnection() const { return shouldAttemptPersistentConnection_; }
  void setShouldAttemptPersistentConnection(bool value) { shouldAttemptPersistentConnection_ = value; }
  bool connectionCanBeReused() const { return connectionCanBeReused_; }
  double closeStreamTime() const { return closeStreamTime_; }
  // A copy of the pool entry in use (its stream included); none when the request holds none.
  std::optional<PersistentConnection> connectionInfo() const;
  bool shouldUseRFC2616RedirectBehaviour() const { return shouldUseRFC2616RedirectBehaviour_; }
  void setShouldUseRFC2616RedirectBehaviour(bool value) { shouldUseRFC2616RedirectBehaviour_ = value; }
  bool downloadComplete() const { return downloadComplete_; }

  // --- Class-level locks (taken after a request's own cancelledLock; progress before pool) ---
  static std::mutex& connectionPoolLock();
  static std::recursive_mutex& progressLock();
  static std::mutex& bandwidthThrottlingLock();
  static std::recursive_mutex& sessionCookiesLock();
  static std::recursive_mutex& sessionCredentialsLock();
  static std::recursive_mutex& credentialsPromptLock();
  std::recursive_mutex& cancelledLock() const { return cancelledLock_; }

  // --- Persistent connections ---
  static void expirePersistentConnections();
  // Entries in the pool now (tests and diagnostics).
  static std::vector<PersistentConnection> persistentConnections();

  // --- Session cookies and content helpers ---
  static std::vector<HTTPCookie> sessionCookies();
  static void setSessionCookies(std::optional<std::vector<HTTPCookie>> cookies);
  static void addSessionCookie(const HTTPCookie& cookie);
  static void clearSession();
  // zlib: gzip or zlib data in, inflated bytes out; none when it is neither, truncated, or inflates
  // past maximumInflatedBytes().
  static std::optional<Data> uncompressZippedData(const Data& compressed);
  // 0 on success, else a zlib status (1 when the destination cannot be created).
  static int uncompressZippedDataFromFile(const std::string& sourcePath, const std::string& destinationPath);
  static int uncompressZippedDataFromSource(std::FILE* source, std::FILE* destination);
  static std::optional<Data> compressData(const Data& uncompressed);
  static int compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath);
  static int compressDataFromSource(std::FILE* source, std::FILE* destination);
  static std::uint64_t maximumInflatedBytes();
  static void setMaximumInflatedBytes(std::uint64_t bytes);
  // The User-Agent sent when a request sets none; none without an application name.
  static std::optional<std::string> defaultUserAgentString();
  // The program's bundle values (CFBundleDisplayName, CFBundleName, CFBundleShortVersionString,
  // CFBundleVersion) and the device (model, system name and version, locale) the user agent names.
  static void setBundleInfo(Dictionary info);
  static void setDeviceInfo(std::string model, std::string systemName, std::string systemVersion, std::string locale);
  // Proxies for `url` as the auto-configuration script at `pacURL` says: an empty list when it cannot be
  // loaded, none when it cannot be run. Each proxy is {"host", "port"}; a direct connection has no host.
  static std::optional<std::vector<Dictionary>> proxiesForURL(const URL& url, const URL& pacURL);
  static std::string mimeTypeForFileAtPath(const std::string& path);
  static std::string base64forData(const Data& data);

  // --- Credentials (see HTTPRequestAuthentication.cpp) ---
  void attemptToApplyCredentialsAndResume();
  void attemptToApplyProxyCredentialsAndResume();
  void retryUsingSuppliedCredentials();
  void cancelAuthentication();
  // Credentials found for the challenge (URL, main request, request, permanent storage); none when none.
  std::shared_ptr<const Dictionary> findCredentials();
  std::shared_ptr<const Dictionary> findProxyCredentials();
  // Applies credentials to the message with the challenge's authentication object and remembers them.
  bool applyCredentials(const std::shared_ptr<const Dictionary>& credentials);
  bool applyProxyCredentials(const std::shared_ptr<const Dictionary>& credentials);
  // Asks the delegate (or the queue) on the main thread; false when neither answers such questions.
  bool askDelegateForCredentials();
  bool askDelegateForProxyCredentials();
  // Presents the login dialog on the main thread; false when the request may not show it.
  bool showAuthenticationDialog();
  bool showProxyAuthenticationDialog();
  void saveCredentialsToKeychain(const Dictionary& credentials);
  void saveProxyCredentialsToKeychain(const Dictionary& credentials);
  std::shared_ptr<const Dictionary> requestCredentials() const;
  std::shared_ptr<const Dictionary> proxyCredentials() const;
  static void storeProxyAuthenticationCredentialsInSessionStore(const SessionCredentials& entry);
  static std::vector<SessionCredentials> sessionCredentialsStore();
  static std::vector<SessionCredentials> sessionProxyCredentialsStore();
  // Permanent credentials by protection space (the default credential of the space).
  static void saveCredentials(const std::string& user, const std::string& password, const std::string& host, int port,
                              const std::string& protocol, const std::string& realm);
  static void saveCredentialsForProxy(const std::string& user, const std::string& password, const std::string& host,
                                      int port, const std::string& realm);
  static std::optional<std::pair<std::string, std::string>> savedCredentialsForHost(const std::string& host, int port,
                                                                                    const std::string& protocol,
                                                                                    const std::string& realm);
  static std::optional<std::pair<std::string, std::string>> savedCredentialsForProxy(const std::string& host, int port,
                                                                                     const std::string& realm);
  static void removeCredentialsForHost(const std::string& host, int port, const std::string& protocol,
                                       const std::string& realm);
  static void removeCredentialsForProxy(const std::string& host, int port, const std::string& realm);
  void addBasicAuthenticationHeaderWithUsername(const std::string& username, const std::string& password);
  std::optional<SessionCredentials> findSessionAuthenticationCredentials();
  std::optional<SessionCredentials> findSessionProxyAuthenticationCredentials();
  static void storeAuthenticationCredentialsInSessionStore(const SessionCredentials& entry);
  static void removeAuthenticationCredentialsFromSessionStore(const std::shared_ptr<const Dictionary>& credentials);
  static void removeProxyAuthenticationCredentialsFromSessionStore(const std::shared_ptr<const Dictionary>& credentials);
  static void clearSessionServerCredentials();

  // --- Bandwidth (see HTTPRequestThrottling.cpp) ---
  static bool isBandwidthThrottled();
  static void incrementBandwidthUsedInLastSecond(std::uint64_t bytes);
  static std::uint64_t maxUploadReadLength();
  static std::int64_t bandwidthAllowanceThisSecond();
  static std::uint64_t maxBandwidthPerSecond();
  // The program never runs on a version-2 system, so progress arithmetic keeps to its general path.
  static constexpr bool kSystemIsVersion2 = false;
  static bool isiPhoneOS2() { return kSystemIsVersion2; }
  std::optional<double> bandwidthWakeUpTime() const;
  void performThrottling();

  // --- Progress (see HTTPRequestProgress.cpp) ---
  void updateProgressIndicators();
  // The two halves of an update: the bytes sent, then the bytes read.
  void updateUploadProgress();
  void updateDownloadProgress();
  void resetUploadProgress(std::uint64_t amount);
  void resetDownloadProgress(std::uint64_t amount);
  void removeUploadProgressSoFar();

  // --- Steps the other parts of the engine call ---
  void requestStarted();
  void requestFinished();
  void failWithError(std::optional<Error> error);
  void markAsFinished();
  void startRequest();
  void scheduleReadStream();
  void unscheduleReadStream();
  void setStatusTimer(std::shared_ptr<platform::foundation::Timer> timer);
  void cancelLoad();
  void destroyReadStream();
  void checkRequestStatus();
  bool shouldTimeOut();
  // Whether the request has run past wholeTimeOutSeconds().
  bool hasRunTooLong() const;
  void handleNetworkEvent(unsigned event);

 protected:
  // A new request of this request's class, as the URL initialiser makes it.
  virtual std::shared_ptr<HTTPRequest> makeRequestOfSameClass(std::optional<URL> url) const;
  // Copies this request's settings into `target` (a fresh request of the same class).
  virtual void copySettingsInto(HTTPRequest& target) const;
  void setupPostBody();
  void failToBuild(const Error& error);
  std::shared_ptr<HTTPRequest> self();

 private:
  // Reply handling.
  void handleBytesAvailable();
  void readResponseHeaders();
  void handleStreamComplete();
  void handleStreamError();
  void updateStatus();
  void performRedirect();
  void removeTemporaryDownloadFile();
  void removePostDataFile();
  void applyKeepAliveRules(const platform::net::HTTPMessage& head);
  void prepareRedirect(int status, const std::string& location);
  // Sending helpers.
  bool discoverProxy();
  void attachToPersistentConnection(std::shared_ptr<platform::net::HTTPStream>& oldStream);
  void endPersistentConnectionUse();
  void dropPersistentConnection();
  void runUntilComplete();
  void perform(const std::function<void(HTTPRequest&)>& call);
  void deliverToDelegate(const Selector& selector, void (HTTPRequestQueueHooks::*hook)(HTTPRequest&));
  void setError(std::optional<Error> error);
  void failWithException(const std::exception& e);
  void announceStateChange();
  bool currentURLIsSameOriginAsOriginal() const;

  // Guards the object-valued properties below (never held while calling out).
  mutable std::mutex fieldsMutex_;
  mutable std::recursive_mutex cancelledLock_;

  std::optional<URL> url_;
  std::optional<URL> originalURL_;
  std::weak_ptr<HTTPRequestDelegate> delegate_;
  std::weak_ptr<HTTPRequestQueueHooks> queue_;
  std::string requestMethod_ = "GET";
  std::shared_ptr<Data> postBody_;
  std::shared_ptr<const Data> compressedPostBody_;
  std::atomic<bool> shouldStreamPostDataFromDisk_{false};
  std::string postBodyFilePath_;
  std::string compressedPostBodyFilePath_;
  std::atomic<bool> didCreateTemporaryPostDataFile_{false};
  std::FILE* postBodyWriteStream_ = nullptr;
  std::shared_ptr<HTTPInputStream> postBodyReadStream_;
  std::optional<Headers> requestHeaders_;
  std::atomic<bool> haveBuiltRequestHeaders_{false};
  std::optional<Headers> responseHeaders_;
  std::vector<HTTPCookie> requestCookies_;
  std::vector<HTTPCookie> responseCookies_;
  std::atomic<bool> useCookiePersistence_{true};
  std::atomic<bool> useKeychainPersistence_{false};
  std::atomic<bool> useSessionPersistence_{true};
  std::atomic<bool> allowCompressedResponse_{true};
  std::atomic<bool> shouldCompressRequestBody_{false};
  std::string downloadDestinationPath_;
  std::string temporaryFileDownloadPath_;
  std::FILE* fileDownloadOutputStream_ = nullptr;
  std::atomic<bool> complete_{false};
  std::optional<Error> error_;
  std::string username_, password_, domain_;
  std::string proxyUsername_, proxyPassword_, proxyDomain_;
  std::weak_ptr<HTTPProgressIndicator> uploadProgressDelegate_;
  std::weak_ptr<HTTPProgressIndicator> downloadProgressDelegate_;
  std::optional<Data> rawResponseData_;
  std::shared_ptr<platform::net::HTTPMessage> request_;
  std::shared_ptr<platform::net::HTTPStream> readStream_;
  platform::foundation::RunLoop* runLoop_ = nullptr;  // the loop that carries the stream and the timer

 protected:
  // Credentials state, for HTTPRequestAuthentication.cpp.
  void answerChallenge(bool proxy);
  bool trySessionCredentials(bool proxy);
  std::shared_ptr<platform::net::HTTPAuthentication> requestAuthentication_;
  std::shared_ptr<const Dictionary> requestCredentials_;
  std::atomic<int> authenticationRetryCount_{0};
  std::string authenticationScheme_, authenticationRealm_;
  std::shared_ptr<platform::net::HTTPAuthentication> proxyAuthentication_;
  std::shared_ptr<const Dictionary> proxyCredentials_;
  std::atomic<int> proxyAuthenticationRetryCount_{0};
  std::string proxyAuthenticationScheme_, proxyAuthenticationRealm_;
  std::atomic<int> authenticationNeeded_{0};

 private:
  std::atomic<bool> shouldPresentAuthenticationDialog_{false};
  std::atomic<bool> shouldPresentProxyAuthenticationDialog_{true};
  std::atomic<int> responseStatusCode_{0};
  std::string responseStatusMessage_;
  std::atomic<std::uint64_t> contentLength_{0};
  std::atomic<std::uint64_t> partialDownloadSize_{0};
  std::atomic<std::uint64_t> postLength_{0};
  std::atomic<std::uint64_t> totalBytesRead_{0};
  std::atomic<std::uint64_t> totalBytesSent_{0};
  std::atomic<std::uint64_t> lastBytesRead_{0};
  std::atomic<std::uint64_t> lastBytesSent_{0};
  Selector didStartSelector_;
  Selector didFinishSelector_;
  Selector didFailSelector_;
  std::optional<double> lastActivityTime_;
  std::atomic<double> timeOutSeconds_;
  std::atomic<double> wholeTimeOutSeconds_{0};
  std::atomic<double> runStartTime_{0};  // monotonic seconds at the start of the run
  std::atomic<bool> shouldResetProgressIndicators_{true};
  std::weak_ptr<HTTPRequest> mainRequest_;
  std::atomic<bool> showAccurateProgress_{true};
  std::atomic<bool> updatedProgress_{false};
  std::atomic<bool> haveBuiltPostBody_{false};
  std::atomic<std::uint64_t> uploadBufferSize_{0};
  std::atomic<unsigned> defaultResponseEncoding_{kISOLatin1StringEncoding};
  std::atomic<unsigned> responseEncoding_{0};
  std::atomic<bool> allowResumeForFileDownloads_{false};
  Dictionary userInfo_;
  std::atomic<bool> useHTTPVersionOne_{false};
  std::atomic<bool> shouldRedirect_{true};
  std::atomic<bool> needsRedirect_{false};
  std::atomic<int> redirectCount_{0};
  std::atomic<bool> validatesSecureCertificate_{true};
  std::string proxyHost_;
  std::atomic<int> proxyPort_{0};
  std::optional<URL> PACurl_;
  std::atomic<bool> shouldPresentCredentialsBeforeChallenge_{true};
  std::atomic<bool> isSynchronous_{false};
  std::atomic<bool> inProgress_{false};
  std::atomic<bool> readStreamIsScheduled_{false};
  std::atomic<int> numberOfTimesToRetryOnTimeout_{0};
  std::atomic<int> retryCount_{0};
  std::atomic<bool> shouldAttemptPersistentConnection_{true};
  std::atomic<bool> connectionCanBeReused_{false};
  std::atomic<double> closeStreamTime_{2.0};
  std::shared_ptr<PersistentConnection> connectionInfo_;  // under connectionPoolLock()
  std::shared_ptr<platform::foundation::Timer> statusTimer_;
  std::atomic<bool> shouldUseRFC2616RedirectBehaviour_{false};
  std::atomic<bool> downloadComplete_{false};
  // Whether the loop in runUntilComplete() is already waiting for this request (attempts started from
  // inside it, such as redirects and retries, must not wait again).
  bool waitingForCompletion_ = false;
  // The request itself while it runs asynchronously (released when it has finished).
  std::shared_ptr<HTTPRequest> inFlightHold_;
};

}  // namespace veltrin
