/*
 * Turns one call to the Twitter service into one report to its owner. An endpoint operation builds
 * an EndpointRequest for the hosts configured at that moment, and start records its kind and picks
 * the matching send of ServiceConnection. The reply or failure comes back through the connection
 * hooks, which fill in the error fields first and then call performAction, so the action can read
 * them from the client it is given. The hooks hold a strong reference to the client while they
 * run, because the action may drop the owner's last one. Clients must be owned by a shared_ptr for
 * this to work.
 */
#include "TwitterClient.h"

#include "AppShellServices.h"
#include "JSONCategories.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/net/URLError.h"

namespace veltrin {

using platform::foundation::Error;
using platform::foundation::Value;

namespace {

// The text the user sees for an "error" member that is not a string.
std::string textForm(const Value& value) {
  // A string is shown without quotes and a number in its plain form. Anything else is written as
  // JSON, with the value's description as the last resort when JSONFragment gives nothing.
  if (const auto* text = value.asString()) return *text;
  if (value.isNumber()) return value.stringValue();
  return JSONFragment(value).value_or(value.description());
}

}  // namespace

std::shared_ptr<TwitterClient> TwitterClient::create(std::weak_ptr<void> target, Action action) {
  return std::make_shared<TwitterClient>(std::move(target), std::move(action));
}

// The target becomes the base class's weak delegate, so the client does not keep its owner alive.
// Strong references captured inside the action would, for as long as the client lives.
TwitterClient::TwitterClient(std::weak_ptr<void> target, Action action)
    : ServiceConnection(std::move(target)), action_(std::move(action)) {}

// Built anew for each operation, so a changed host setting applies from the next request without
// recreating the client.
TwitterEndpoints TwitterClient::endpoints() const { return TwitterEndpoints(ServiceHosts::current()); }

void TwitterClient::start(const EndpointRequest& request) {
  // The kind is stored before sending because ServiceConnectionDidFinishLoading needs it to decide
  // how to read the body.
  request_ = request.requestKind;
  switch (request.send) {
    case EndpointRequest::Send::SignedGet: get(request.url); break;
    case EndpointRequest::Send::SignedFormPost: post(request.url, request.body); break;
    case EndpointRequest::Send::SignedMultipartPost: post(request.url, request.data); break;
    case EndpointRequest::Send::UnsignedMultipartPost: postIMAGE(request.url, request.data); break;
  }
}

// Hands a strong reference to the run loop, so that the object is not destroyed while one of its
// own methods is still on the stack. Without a shared owner the lock is empty and nothing is
// scheduled.
void TwitterClient::releaseLater() {
  if (auto self = weak_from_this().lock()) platform::foundation::RunLoop::current().releaseLater(std::move(self));
}

void TwitterClient::performAction(Result result) {
  // One call, one report: a connection that reports twice is not passed on.
  if (reported_) return;
  // Set before the action runs, so a report triggered from inside the action is stopped as well.
  // None of the methods here clears it: a client that has reported stays silent for later
  // operations, so use a new one for each.
  reported_ = true;
  // A report counts as delivered even when the owner is gone or no action was given; the result is
  // then dropped.
  if (!action_ || delegate().expired()) return;
  action_(*this, std::move(result));
}

// Fills in the sign-in failure texts and reports a null result. It leaves hasError_ alone, so
// callers set that flag before calling, as the action runs inside this method.
void TwitterClient::authError() {
  errorMessage_ = "Authentication Failed";
  errorDetail_ = "Invalid username and password";
  performAction(nullptr);
}

void TwitterClient::ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) {
  // The action called below may release the last outside reference to this client. Without this
  // one, the releaseLater call at the end would run on a destroyed object.
  std::shared_ptr<TwitterClient> keepAlive = std::static_pointer_cast<TwitterClient>(weak_from_this().lock());
  int status = statusCode();
  // 400 and 403 are decoded like 200 because their bodies can carry an "error" member explaining
  // the refusal.
  if (status == 200 || status == 400 || status == 403) {
    // Stays null when the body does not decode as JSON. The action then gets a null result with
    // hasError_ not set here, so it has to check the pointer as well as the flag.
    Result result;
    // This kind of request is answered by a Boolean instead of decoded JSON: a body containing
    // "true" in any letter case gives true. Any other body, including one that is not valid UTF-8,
    // gives false, so the result is not null here.
    if (request_ == 8) {
      bool answer = text && platform::foundation::text::contains(*text, "true", platform::foundation::text::CaseInsensitive);
      result = std::make_shared<Value>(answer);
    } else if (std::optional<Value> decoded = JSONValue(text)) {
      result = std::make_shared<Value>(std::move(*decoded));
    }
    if (result && result->isDictionary()) {
      // For {"error":"Not authorized"} the detail becomes "Not authorized". The dictionary is
      // still passed to the action, so a result that is not null does not by itself mean success.
      if (const Value* error = result->asDictionary()->get("error")) {
        hasError_ = true;
        errorMessage_ = "Twitter Server Error";
        errorDetail_ = textForm(*error);
      }
    }
    performAction(std::move(result));
  } else if (status == 304) {
    // Not modified is no error: the action gets a null result and hasError_ is left as it was.
    performAction(nullptr);
  } else if (status == 401) {
    hasError_ = true;
    authError();
  } else if (status == 404 || status == 500 || status == 502) {
    // These three codes share one fixed text. Others, such as 503, take the last branch, where the
    // detail is the platform's text for the status code.
    hasError_ = true;
    errorMessage_ = "Twitter Down";
    errorDetail_ = "Twitter is Down or being upgraded";
    performAction(nullptr);
  } else {
    hasError_ = true;
    errorMessage_ = "Server error";
    errorDetail_ = platform::net::HTTPURLResponse::localizedStringForStatusCode(status);
    performAction(nullptr);
  }
  // Comes last in every branch, after the report has been made.
  releaseLater();
}

// Receives connection failures as well as the ones the base class reports itself, such as a send
// without an active OAuth account or a reply over the size limit. Apart from a cancelled sign-in,
// they appear as "Connection Failed" with the error's own description.
void TwitterClient::ServiceConnectionDidFailWithError(const Error& error) {
  std::shared_ptr<TwitterClient> keepAlive = std::static_pointer_cast<TwitterClient>(weak_from_this().lock());
  hasError_ = true;
  if (error.code == platform::net::URLError::UserCancelledAuthentication) {
    // Makes a cancelled sign-in look like a 401 reply to anyone who reads statusCode(). It must
    // precede authError, which runs the action.
    setStatusCode(401);
    authError();
  } else {
    errorMessage_ = "Connection Failed";
    errorDetail_ = error.localizedDescription();
    performAction(nullptr);
  }
  releaseLater();
}

void TwitterClient::didReceiveAuthenticationChallenge(platform::net::URLConnection& connection,
                                                      const platform::net::URLAuthenticationChallenge& challenge) {
  // No credential: the service's 401 then arrives as an ordinary reply.
  connection.continueWithoutCredential(challenge);
}

void TwitterClient::didCancelAuthenticationChallenge(platform::net::URLConnection&,
                                                     const platform::net::URLAuthenticationChallenge&) {
  // Same ending as a 401 reply. Should the connection report a failure as well, performAction
  // ignores it because reported_ is already set.
  std::shared_ptr<TwitterClient> keepAlive = std::static_pointer_cast<TwitterClient>(weak_from_this().lock());
  hasError_ = true;
  authError();
  releaseLater();
}

// --- Endpoint operations ---

void TwitterClient::getCoordinates(const std::string& place) { start(endpoints().getCoordinates(place)); }
// The operations from here on only pass their arguments to the TwitterEndpoints method of the same
// name and start the request it returns. Address, parameters and send type are settled there. As a
// send abandons the request in flight, a second call on a busy client cancels the first without a
// report.
void TwitterClient::getTimeline(int kind, const Params& params) { start(endpoints().getTimeline(kind, params)); }
void TwitterClient::getUserTimeline(const Params& params) { start(endpoints().getUserTimeline(params)); }
void TwitterClient::getUserDirectMessgaes(const Params& params) { start(endpoints().getUserDirectMessgaes(params)); }
void TwitterClient::getUserDirectMessgaesSent(const Params& params) {
  start(endpoints().getUserDirectMessgaesSent(params));
}
void TwitterClient::getUser(const std::string& screenName) { start(endpoints().getUser(screenName)); }
void TwitterClient::getMessage(std::uint64_t statusId) { start(endpoints().getMessage(statusId)); }
// Takes a status text and a status id, unlike the inherited post methods that start uses, which
// take an address and a body.
void TwitterClient::post(const std::string& text, std::uint64_t inReplyTo) { start(endpoints().post(text, inReplyTo)); }
void TwitterClient::postInReplyToLattLongg(const std::string& text, std::uint64_t inReplyTo, const std::string& latitude,
                                           const std::string& longitude) {
  start(endpoints().postInReplyToLattLongg(text, inReplyTo, latitude, longitude));
}
void TwitterClient::retweet(std::uint64_t statusId) { start(endpoints().retweet(statusId)); }
void TwitterClient::send(const std::string& text, const std::string& screenName) {
  start(endpoints().send(text, screenName));
}
// The cursor is signed so that it can carry -1, which the Twitter API takes as the first page.
void TwitterClient::getFriends(const std::string& screenName, std::int64_t cursor, bool isFollowers) {
  start(endpoints().getFriends(screenName, cursor, isFollowers));
}
void TwitterClient::friendship(const std::string& screenName, bool create) {
  start(endpoints().friendship(screenName, create));
}
void TwitterClient::getRelationShip(const std::string& sourceScreenName, const std::string& targetScreenName) {
  start(endpoints().getRelationShip(sourceScreenName, targetScreenName));
}
void TwitterClient::destroy(std::uint64_t statusOrMessageId, bool isDM) {
  start(endpoints().destroy(statusOrMessageId, isDM));
}
// An unset screen name is passed on as such, which keeps it distinct from an empty one.
void TwitterClient::favorites(const std::optional<std::string>& screenName, int page) {
  start(endpoints().favorites(screenName, page));
}
void TwitterClient::toggleBlock(const std::string& screenName, bool isBlock) {
  start(endpoints().toggleBlock(screenName, isBlock));
}
void TwitterClient::reportUserAsSpam(const std::string& screenName) { start(endpoints().reportUserAsSpam(screenName)); }
void TwitterClient::toggleFavorite(std::uint64_t statusId, bool isFave) {
  start(endpoints().toggleFavorite(statusId, isFave));
}
void TwitterClient::searchForTerm(const std::string& formText) { start(endpoints().searchForTerm(formText)); }
void TwitterClient::getUserLists(const std::string& screenName, std::int64_t cursor) {
  start(endpoints().getUserLists(screenName, cursor));
}
void TwitterClient::getListsUserFollows(const std::string& screenName, std::int64_t cursor) {
  start(endpoints().getListsUserFollows(screenName, cursor));
}
void TwitterClient::getListsFollowingUser(const std::string& screenName, std::int64_t cursor) {
  start(endpoints().getListsFollowingUser(screenName, cursor));
}
// List ids are signed 64-bit values while status ids are unsigned, so take care when passing one
// on from a decoded reply.
void TwitterClient::getListStatuses(std::int64_t listId, const std::string& ownerScreenName, const Params& params) {
  start(endpoints().getListStatuses(listId, ownerScreenName, params));
}
void TwitterClient::subscribedToList(const std::string& owner, const std::string& list, std::int64_t userId) {
  start(endpoints().subscribedToList(owner, list, userId));
}
void TwitterClient::subscribeToList(const std::string& owner, std::int64_t listId) {
  start(endpoints().subscribeToList(owner, listId));
}

void TwitterClient::unsubscribeFromList(const std::string& owner, std::int64_t listId) {
  start(endpoints().unsubscribeFromList(owner, listId));
}
void TwitterClient::deleteList(const std::string& owner, std::int64_t listId) {
  start(endpoints().deleteList(owner, listId));
}
void TwitterClient::saveList(const std::string& owner, std::int64_t listId, const std::string& name,
                             const std::string& description, const std::string& mode) {
  start(endpoints().saveList(owner, listId, name, description, mode));
}
void TwitterClient::createList(const std::string& owner, const std::string& name, const std::string& description,
                               const std::string& mode) {
  start(endpoints().createList(owner, name, description, mode));
}
void TwitterClient::isMemberOfList(const std::string& owner, const std::string& list, std::int64_t userId) {
  start(endpoints().isMemberOfList(owner, list, userId));
}
void TwitterClient::addMemberToList(const std::string& owner, std::int64_t listId, std::int64_t userId) {
  start(endpoints().addMemberToList(owner, listId, userId));
}
void TwitterClient::removeMemberFromList(const std::string& owner, std::int64_t listId, std::int64_t userId) {
  start(endpoints().removeMemberFromList(owner, listId, userId));
}
void TwitterClient::getMyRetweets(const Params& params) { start(endpoints().getMyRetweets(params)); }
void TwitterClient::getRetweetsToMe(const Params& params) { start(endpoints().getRetweetsToMe(params)); }
void TwitterClient::getRetweetsOfMe(const Params& params) { start(endpoints().getRetweetsOfMe(params)); }
void TwitterClient::getSavedSearches() { start(endpoints().getSavedSearches()); }
void TwitterClient::saveSearch(const std::string& query) { start(endpoints().saveSearch(query)); }
void TwitterClient::unSaveSearch(std::uint64_t savedSearchId) { start(endpoints().unSaveSearch(savedSearchId)); }
void TwitterClient::getCurrentTrends() { start(endpoints().getCurrentTrends()); }
void TwitterClient::updateUserProfile(const std::string& name, const std::string& bio, const std::string& url,
                                      const std::string& location) {
  start(endpoints().updateUserProfile(name, bio, url, location));
}
void TwitterClient::searchNearBy(const std::string& latitudeCommaLongitude) {
  start(endpoints().searchNearBy(latitudeCommaLongitude));
}
// Whether the picture goes out signed or unsigned depends on the send type in the returned
// EndpointRequest, not on this method.
void TwitterClient::uploadUsingOAuth(const Data& jpeg) { start(endpoints().uploadUsingOAuth(jpeg)); }
void TwitterClient::existFriendship(const std::string& screenNameA, const std::string& screenNameB) {
  start(endpoints().existFriendship(screenNameA, screenNameB));
}
void TwitterClient::blockExists(const std::string& screenName) { start(endpoints().blockExists(screenName)); }
// A float near 122 degrees has steps of about 0.0000076 degree, which is under a metre on the
// ground.
void TwitterClient::updateLocation(float latitude, float longitude) {
  start(endpoints().updateLocation(latitude, longitude));
}
void TwitterClient::search(const std::string& queryText) { start(endpoints().search(queryText)); }
void TwitterClient::trends() { start(endpoints().trends()); }
void TwitterClient::getDayTrends() { start(endpoints().getDayTrends()); }
void TwitterClient::getWeekTrends() { start(endpoints().getWeekTrends()); }
void TwitterClient::getPublicTimeLine(const Params& params) { start(endpoints().getPublicTimeLine(params)); }
void TwitterClient::upload(const Data& jpeg) { start(endpoints().upload(jpeg)); }

void TwitterClient::alert() {
  // Shows errorDetail_, so it is of use only after a failure has been reported. Without an
  // application shell nothing is shown, but the timer below is still started.
  if (AppShellServices* shell = AppShellServices::getDelegate())
    shell->showNotification(errorDetail_, targetView_ ? targetView_() : nullptr);
  // A pending timer keeps the request alive until it fires.
  platform::foundation::RunLoop::main().performAfter(
      1.0, [self = std::static_pointer_cast<TwitterClient>(shared_from_this())] { self->dismissError(); });
}

// Looks up the shell and the target view again instead of keeping those from alert, since either
// may have gone by the time the timer fires. With no targetView_ function, null is passed, as it
// was when showing.
void TwitterClient::dismissError() {
  if (AppShellServices* shell = AppShellServices::getDelegate()) shell->hideNotification(targetView_ ? targetView_() : nullptr);
}

}  // namespace veltrin
