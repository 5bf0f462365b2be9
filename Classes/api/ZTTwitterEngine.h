#pragma once
// A client of the service's REST API in its XML style: HTTP Basic credentials, any number of requests at
// once, each filed under a fresh identifier in the connection table (which owns them), each finished
// reply read by the XML reader of its response kind and reported to the delegate in the order
// requestSucceeded, the items, connectionFinished — or requestFailed then connectionFinished. The
// xAuth engine derives from it and signs its requests with OAuth instead.
//
// Objects are made with create() (the connections report back through a weak reference). Everything
// runs on the run loop of the thread that starts the requests. Status and message IDs are unsigned
// 64-bit, and names put into paths are percent-escaped.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZTTwitterEngineDelegate.h"
#include "ZTTwitterHTTPURLConnection.h"
#include "ZTTwitterParserDelegate.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLRequest.h"

namespace veltrin {

class ZTTwitterEngine : public ZTTwitterHTTPURLConnection::Delegate,
                        public ZTTwitterParserDelegate,
                        public std::enable_shared_from_this<ZTTwitterEngine> {
 public:
  // Which request operation made a connection.
  enum RequestType {
    kStatusesRequestPublicTimeline = 0, kStatusesRequestFollowedTimeline = 1, kStatusesRequestUserTimeline = 2,
    kStatusesRequestUserTimelineForUser = 3, kStatusesRequestUpdate = 4, kStatusesRequestSend = 5,
    kStatusesRequestDelete = 6, kStatusesRequestReplies = 7, kUsersRequestFeatured = 8, kUsersRequestFriends = 9,
    kUsersRequestFriendsForUser = 10, kUsersRequestFollowers = 11, kUsersRequestUserInfo = 12,
    kDirectMessagesRequestFetch = 13, kDirectMessagesRequestFetchSent = 14, kDirectMessagesRequestSend = 15,
    kDirectMessagesRequestDelete = 16, kFriendshipsRequestCreate = 17, kFriendshipsRequestDestroy = 18,
    kFriendshipsRequestExists = 19, kAccountRequest = 20, kAccountRequestLocation = 21,
    kAccountRequestDeliveryDevice = 22, kAccountRequestRateLimitStatus = 23, kFavoritesRequestFetch = 24,
    kFavoritesRequestFetchForUser = 25, kFavoritesRequestCreate = 26, kFavoritesRequestDestroy = 27,
    kNotificationsRequestFollow = 28, kNotificationsRequestLeave = 29, kBlocksRequestCreate = 30,
    kBlocksRequestDestroy = 31, kImageRequest = 32,
  };
  // What kind of reply a connection expects, which decides its reader and its delegate report.
  enum ResponseType {
    kStatuses = 0, kStatus = 1, kUsers = 2, kUser = 3, kDirectMessages = 4, kDirectMessage = 5, kGeneric = 6,
    kImage = 7, kMiscellaneous = 8,
  };
  using Parameters = std::vector<std::pair<std::string, std::string>>;

  static constexpr const char* kVersion = "1.0.8";
  static constexpr const char* kDefaultClientName = "ZTTwitterEngine";
  static constexpr const char* kDefaultClientVersion = "1.0";
  static constexpr const char* kDefaultClientURL = "http://veltrin-hd.example.org/zttwitterengine/";
  static constexpr const char* kDefaultClientSourceToken = "zttwitterengine";
  static constexpr double kTimeoutInterval = 60;
  static constexpr std::size_t kMaximumUpdateLength = 140;   // UTF-16 units
  static constexpr std::size_t kMaximumLocationLength = 30;

  // The delegate is not retained.
  static std::shared_ptr<ZTTwitterEngine> twitterEngineWithDelegate(std::weak_ptr<ZTTwitterEngineDelegate> delegate);
  ~ZTTwitterEngine() override;
  ZTTwitterEngine(const ZTTwitterEngine&) = delete;
  ZTTwitterEngine& operator=(const ZTTwitterEngine&) = delete;

  static std::string version() { return kVersion; }

  // --- Credentials and configuration
  const std::optional<std::string>& username() const { return username_; }
  const std::optional<std::string>& password() const { return password_; }
  // Replaces both; with clearsCookies set, the host's cookies are deleted.
  void setUsername(std::optional<std::string> username, std::optional<std::string> password);
  const std::string& clientName() const { return clientName_; }
  const std::string& clientVersion() const { return clientVersion_; }
  const std::string& clientURL() const { return clientURL_; }
  const std::string& clientSourceToken() const { return clientSourceToken_; }
  void setClientName(std::string name, std::string version, std::string url, std::string token);
  const std::string& APIDomain() const { return APIDomain_; }
  // An empty domain restores the service's web host.
  void setAPIDomain(const std::string& domain);
  bool usesSecureConnection() const { return secureConnection_; }
  void setUsesSecureConnection(bool secure) { secureConnection_ = secure; }
  bool clearsCookies() const { return clearsCookies_; }
  void setClearsCookies(bool clears) { clearsCookies_ = clears; }

  // --- The connection table
  std::size_t numberOfConnections() const { return connections_.size(); }
  std::vector<std::string> connectionIdentifiers() const;
  // Cancels that connection, removes it and reports connectionFinished; an unknown identifier does nothing.
  void closeConnection(const std::string& identifier);
  // Cancels and removes every connection, reporting nothing.
  void closeAllConnections();

  // --- HTTP dates ("Sun, 06 Nov 1994 08:49:37 GMT", always in GMT, English names). Nothing calls them.
  static platform::foundation::DateFormatter HTTPDateFormatter();
  static std::optional<platform::foundation::Date> HTTPToDate(const std::string& text);
  static std::string dateToHTTP(platform::foundation::Date date);

  // --- Request building
  // The base text (or "") followed by the pairs, "?" before the first when prefixed, "&" between them;
  // values escaped with encodeString.
  static std::string queryStringWithBase(const std::optional<std::string>& base, const Parameters& parameters,
                                         bool prefixed);
  // Percent-escaped as UTF-8, with ";/?:@&=$+{}<>," escaped as well.
  static std::string encodeString(const std::string& text);
  // A plain GET of an image (no client headers, no credentials); the identifier or nullopt.
  std::optional<std::string> getImageAtURL(const std::string& urlText);
  // Builds, starts and files one request; the identifier or nullopt when it cannot be made.
  virtual std::optional<std::string> sendRequestWithMethod(const std::optional<std::string>& method,
                                                           const std::string& path, const Parameters& queryParameters,
                                                           const std::optional<std::string>& body, int requestType,
                                                           int responseType);

  // --- Request operations: each returns the new connection's identifier, or nullopt. A since-id,
  // max-id, page or count of 0 is left out; a name of nullopt or "" means none.
  std::optional<std::string> getPublicTimeline();
  std::optional<std::string> getFollowedTimelineSinceID(unsigned long long sinceID, int page, int count);
  std::optional<std::string> getFollowedTimelineSinceID(unsigned long long sinceID, unsigned long long maxID, int page,
                                                        int count);
  std::optional<std::string> getUserTimelineFor(const std::optional<std::string>& username,
                                                unsigned long long sinceID, int page, int count);
  std::optional<std::string> getUserTimelineFor(const std::optional<std::string>& username,
                                                unsigned long long sinceID, unsigned long long maxID, int page,
                                                int count);
  std::optional<std::string> getUpdate(unsigned long long updateID);
  std::optional<std::string> sendUpdate(const std::optional<std::string>& status);
  std::optional<std::string> sendUpdate(const std::optional<std::string>& status, unsigned long long inReplyToID);
  std::optional<std::string> getRepliesStartingAtPage(int page);
  std::optional<std::string> getRepliesSinceID(unsigned long long sinceID, int page, int count);
  std::optional<std::string> getRepliesSinceID(unsigned long long sinceID, unsigned long long maxID, int page,
                                               int count);
  std::optional<std::string> deleteUpdate(unsigned long long updateID);
  std::optional<std::string> getFeaturedUsers();
  std::optional<std::string> getRecentlyUpdatedFriendsFor(const std::optional<std::string>& username, int page);
  std::optional<std::string> getFollowersIncludingCurrentStatus(bool includeCurrentStatus);
  std::optional<std::string> getUserInformationFor(const std::optional<std::string>& username);
  std::optional<std::string> getUserInformationForEmail(const std::optional<std::string>& email);
  std::optional<std::string> getDirectMessagesSinceID(unsigned long long sinceID, int page);
  std::optional<std::string> getDirectMessagesSinceID(unsigned long long sinceID, unsigned long long maxID, int page,
                                                      int count);
  std::optional<std::string> getSentDirectMessagesSinceID(unsigned long long sinceID, int page);
  std::optional<std::string> getSentDirectMessagesSinceID(unsigned long long sinceID, unsigned long long maxID,
                                                          int page, int count);
  std::optional<std::string> sendDirectMessage(const std::optional<std::string>& message,
                                               const std::optional<std::string>& username);
  std::optional<std::string> deleteDirectMessage(unsigned long long messageID);
  std::optional<std::string> enableUpdatesFor(const std::optional<std::string>& username);
  std::optional<std::string> disableUpdatesFor(const std::optional<std::string>& username);
  std::optional<std::string> isUser(const std::optional<std::string>& username1,
                                                       const std::optional<std::string>& username2);
  std::optional<std::string> checkUserCredentials();
  std::optional<std::string> endUserSession();
  std::optional<std::string> setLocation(const std::optional<std::string>& location);
  std::optional<std::string> setNotificationsDeliveryMethod(const std::optional<std::string>& method);
  std::optional<std::string> getRateLimitStatus();
  std::optional<std::string> getFavoriteUpdatesFor(const std::optional<std::string>& username, int page);
  std::optional<std::string> markUpdate(unsigned long long updateID, bool favorite);
  std::optional<std::string> enableNotificationsFor(const std::optional<std::string>& username);
  std::optional<std::string> disableNotificationsFor(const std::optional<std::string>& username);
  std::optional<std::string> block(const std::optional<std::string>& username);
  std::optional<std::string> unblock(const std::optional<std::string>& username);
  std::optional<std::string> testService();
  std::optional<std::string> getDowntimeSchedule();

  // --- The readers' reports
  void parsingSucceededForRequest(const std::string& identifier, int responseType,
                                  const platform::foundation::Array& parsedObjects) override;
  void parsingFailedForRequest(const std::string& identifier, int responseType,
                               const platform::foundation::Error& error) override;

  // --- URL connection events
  void connectionDidReceiveAuthenticationChallenge(ZTTwitterHTTPURLConnection& connection,
                                                   const platform::net::URLAuthenticationChallenge& challenge) override;
  void connectionDidReceiveResponse(ZTTwitterHTTPURLConnection& connection,
                                    const platform::net::HTTPURLResponse& response) override;
  void connectionDidReceiveData(ZTTwitterHTTPURLConnection& connection, const platform::foundation::Data& data) override;
  void connectionDidFailWithError(ZTTwitterHTTPURLConnection& connection,
                                  const platform::foundation::Error& error) override;
  void connectionDidFinishLoading(ZTTwitterHTTPURLConnection& connection) override;

 protected:
  explicit ZTTwitterEngine(std::weak_ptr<ZTTwitterEngineDelegate> delegate);

  // Starts the connection for a finished request and files it; the identifier or nullopt.
  std::optional<std::string> startConnection(const platform::net::URLRequest& request, int requestType,
                                             int responseType);
  // The POST body with the client's source field after it.
  std::string bodyWithSource(const std::optional<std::string>& body) const;
  // Reads the connection's reply with the reader of its response kind, reporting to `reportTo`;
  // false when the kind has no reader or the data cannot be opened.
  bool parseDataForConnection(const ZTTwitterHTTPURLConnection& connection, ZTTwitterParserDelegate& reportTo);
  const std::weak_ptr<ZTTwitterEngineDelegate>& delegate() const { return delegate_; }

 private:
  static std::string defaultDomain();
  // Cancels, removes and reports connectionFinished.
  void finishConnection(ZTTwitterHTTPURLConnection& connection);
  std::optional<std::string> timelineRequest(const std::string& path, unsigned long long sinceID,
                                             unsigned long long maxID, int page, int count, int requestType,
                                             int responseType);
  std::optional<std::string> nameRequest(const char* method, const std::string& prefix,
                                         const std::optional<std::string>& username, int requestType,
                                         int responseType);

  std::weak_ptr<ZTTwitterEngineDelegate> delegate_;
  std::optional<std::string> username_;
  std::optional<std::string> password_;
  std::map<std::string, std::shared_ptr<ZTTwitterHTTPURLConnection>> connections_;
  std::string clientName_ = kDefaultClientName;
  std::string clientVersion_ = kDefaultClientVersion;
  std::string clientURL_ = kDefaultClientURL;
  std::string clientSourceToken_ = kDefaultClientSourceToken;
  std::string APIDomain_;
  bool secureConnection_ = true;
  bool clearsCookies_ = false;
};

}  // namespace veltrin
