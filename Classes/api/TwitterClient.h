#pragma once
// One call to the service's REST API. A screen makes one with itself as target and one of its methods
// as action, starts exactly one endpoint operation, and gets exactly one callback with the client and
// the decoded reply (a JSON tree, a boolean for the friendship test, or nullptr); then the client lets
// itself go. The HTTP status maps to hasError and the two texts; cancel() means no callback at all.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <optional>
#include <string>

#include "EndpointRequest.h"
#include "ServiceConnection.h"
#include "TwitterEndpoints.h"
#include "platform/foundation/Value.h"

namespace platform::ui {
class View;
}

namespace veltrin {

class TwitterClient : public ServiceConnection {
 public:
  using Result = std::shared_ptr<platform::foundation::Value>;
  using Action = std::function<void(TwitterClient& client, Result result)>;
  using Params = platform::foundation::Dictionary;
  using Data = platform::foundation::Data;

  // The target is not retained: when it is gone by the time the call ends, the action is skipped.
  static std::shared_ptr<TwitterClient> create(std::weak_ptr<void> target, Action action);
  // The method may be the target's own or one it inherits.
  template <typename Target, typename Owner>
    requires std::is_base_of_v<Owner, Target>
  static std::shared_ptr<TwitterClient> create(const std::shared_ptr<Target>& target,
                                               void (Owner::*method)(TwitterClient&, Result)) {
    std::weak_ptr<Target> weak = target;
    auto client = create(std::weak_ptr<void>(target), [weak, method](TwitterClient& client, Result result) {
      if (auto strong = weak.lock()) ((*strong).*method)(client, std::move(result));
    });
    // A screen's view hosts the request's own error alert.
    if constexpr (requires(Target& t) { std::shared_ptr<platform::ui::View>(t.view()); }) {
      client->targetView_ = [weak]() -> std::shared_ptr<platform::ui::View> {
        if (auto strong = weak.lock()) return strong->view();
        return nullptr;
      };
    }
    return client;
  }

  // Shows errorDetail in the shell's notice panel over the target's view and hides it 1.0 s later.
  // Nothing in the program calls it: screens show their errors themselves.
  void alert();
  void dismissError();

  TwitterClient(std::weak_ptr<void> target, Action action);
  using ServiceConnection::post;

  // --- The call's outcome ---
  // The request kind: 0-3 timeline kinds, 4/5 favourite create/destroy, 6/7 follow/unfollow, 8 friendship test.
  int request() const { return request_; }
  const std::weak_ptr<void>& context() const { return context_; }
  void setContext(std::weak_ptr<void> context) { context_ = std::move(context); }
  bool hasError() const { return hasError_; }
  void setHasError(bool hasError) { hasError_ = hasError; }
  const std::string& errorMessage() const { return errorMessage_; }
  void setErrorMessage(std::string message) { errorMessage_ = std::move(message); }
  const std::string& errorDetail() const { return errorDetail_; }
  void setErrorDetail(std::string detail) { errorDetail_ = std::move(detail); }

  // --- Endpoint operations (see TwitterEndpoints for addresses and bodies) ---
  void getCoordinates(const std::string& place);
  void getTimeline(int kind, const Params& params);
  void getUserTimeline(const Params& params);
  void getUserDirectMessgaes(const Params& params);
  void getUserDirectMessgaesSent(const Params& params);
  void getUser(const std::string& screenName);
  void getMessage(std::uint64_t statusId);
  void post(const std::string& text, std::uint64_t inReplyTo);
  void postInReplyToLattLongg(const std::string& text, std::uint64_t inReplyTo, const std::string& latitude,
                              const std::string& longitude);
  void retweet(std::uint64_t statusId);
  void send(const std::string& text, const std::string& screenName);
  void getFriends(const std::string& screenName, std::int64_t cursor, bool isFollowers);
  void friendship(const std::string& screenName, bool create);
  void getRelationShip(const std::string& sourceScreenName, const std::string& targetScreenName);
  void destroy(std::uint64_t statusOrMessageId, bool isDM);
  void favorites(const std::optional<std::string>& screenName, int page);
  void toggleBlock(const std::string& screenName, bool isBlock);
  void reportUserAsSpam(const std::string& screenName);
  void toggleFavorite(std::uint64_t statusId, bool isFave);
  void searchForTerm(const std::string& formText);
  void getUserLists(const std::string& screenName, std::int64_t cursor);
  void getListsUserFollows(const std::string& screenName, std::int64_t cursor);
  void getListsFollowingUser(const std::string& screenName, std::int64_t cursor);
  void getListStatuses(std::int64_t listId, const std::string& ownerScreenName, const Params& params);
  void subscribedToList(const std::string& owner, const std::string& list, std::int64_t userId);
  void subscribeToList(const std::string& owner, std::int64_t listId);
  void unsubscribeFromList(const std::string& owner, std::int64_t listId);
  void deleteList(const std::string& owner, std::int64_t listId);
  void saveList(const std::string& owner, std::int64_t listId, const std::string& name, const std::string& description,
                const std::string& mode);
  void createList(const std::string& owner, const std::string& name, const std::string& description,
                  const std::string& mode);
  void isMemberOfList(const std::string& owner, const std::string& list, std::int64_t userId);
  void addMemberToList(const std::string& owner, std::int64_t listId, std::int64_t userId);
  void removeMemberFromList(const std::string& owner, std::int64_t listId, std::int64_t userId);
  void getMyRetweets(const Params& params);
  void getRetweetsToMe(const Params& params);
  void getRetweetsOfMe(const Params& params);
  void getSavedSearches();
  void saveSearch(const std::string& query);
  void unSaveSearch(std::uint64_t savedSearchId);
  void getCurrentTrends();
  void updateUserProfile(const std::string& name, const std::string& bio, const std::string& url,
                         const std::string& location);
  void searchNearBy(const std::string& latitudeCommaLongitude);
  void uploadUsingOAuth(const Data& jpeg);
  void existFriendship(const std::string& screenNameA, const std::string& screenNameB);
  void blockExists(const std::string& screenName);
  void updateLocation(float latitude, float longitude);
  void search(const std::string& queryText);
  void trends();
  void getDayTrends();
  void getWeekTrends();
  void getPublicTimeLine(const Params& params);
  void upload(const Data& jpeg);

  // Sends a request built by TwitterEndpoints (the operations above all end here).
  void start(const EndpointRequest& request);

  // "Authentication Failed" / "Invalid username and password", then the action with no result.
  void authError();

  // --- Hooks and connection events ---
  void ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) override;
  void ServiceConnectionDidFailWithError(const platform::foundation::Error& error) override;
  void didReceiveAuthenticationChallenge(platform::net::URLConnection& connection,
                                         const platform::net::URLAuthenticationChallenge& challenge) override;
  void didCancelAuthenticationChallenge(platform::net::URLConnection& connection,
                                        const platform::net::URLAuthenticationChallenge& challenge) override;

 private:
  TwitterEndpoints endpoints() const;
  void performAction(Result result);
  // The client stays valid until the run-loop event being handled has finished.
  void releaseLater();

  Action action_;
  int request_ = 0;
  std::weak_ptr<void> context_;
  bool hasError_ = false;
  std::string errorMessage_;
  std::string errorDetail_;
  std::function<std::shared_ptr<platform::ui::View>()> targetView_;
  bool reported_ = false;
};

}  // namespace veltrin
