// The follow, block and spam-report panel of ProfileLarge. Flags, captions and the contacts table change
// only on a reply the service confirmed; a refusal leaves all three as they were.
#include "ProfileAppServices.h"
#include "ProfileLarge.h"

namespace veltrin {

namespace {

// Panel views may be null, so this wrapper lets the reply handlers skip them without a check at
// each call.
void setHidden(const std::shared_ptr<platform::ui::View>& view, bool hidden) {
  if (view) view->setHidden(hidden);
}

}  // namespace

// Both captions are rebuilt from the flags, so this runs after a reply has changed them. With
// iFollow true and a user "ann" the first reads "UnFollow @ann".
void ProfileLarge::followCaptions() {
  if (!thisUser_) return;
  const std::string& username = thisUser_->username().text();
  if (following) following->setText((relationship_.iFollow ? "UnFollow @" : "Follow @") + username);
  if (followchecking) {
    followchecking->setText("@" + username + (relationship_.heFollow ? " follows you." : " does not follow you."));
  }
}

void ProfileLarge::blockCaption() {
  if (!thisUser_ || !doBlock) return;
  doBlock->setText(relationship_.iBlock ? std::string("UnBlock") : "Block @" + thisUser_->username().text());
}

// The follow check, follow, block and spam requests share the one twitterClient_ slot, so a call
// made while it is held does nothing.
void ProfileLarge::doIfollow() {
  if (twitterClient_ || !thisUser_) return;
  ProfileAppServices* services = ProfileAppServices::getDelegate();
  std::string me = services ? services->activeUsername().value_or("") : "";
  setHidden(following, true);
  if (checkingFriendship) checkingFriendship->startAnimating();
  if (followchecking) followchecking->setText("checking friendship...");
  // The client must be set up before the next line uses twitterClient_, which the guard above
  // found empty.
  startRequest(sharedAs<ProfileLarge>(), &ProfileLarge::relationshipDidCheck);
  twitterClient_->getRelationShip(me, thisUser_->username().text());
}

void ProfileLarge::relationshipDidCheck(TwitterClient& client, TwitterClient::Result obj) {
  twitterClient_.reset();
  if (checkingFriendship) checkingFriendship->stopAnimating();
  setHidden(following, false);
  if (!isConfirmedReply(client, obj)) return;
  relationship_.relationshipArrived(*obj);
  followCaptions();
}

// Asks for the opposite of iFollow: a false flag sends true, a follow. The flag itself waits for
// friendshipUpdated.
void ProfileLarge::updateFriendship() {
  if (twitterClient_ || !thisUser_) return;
  setHidden(following, true);
  if (checkingFriendship) checkingFriendship->startAnimating();
  startRequest(sharedAs<ProfileLarge>(), &ProfileLarge::friendshipUpdated);
  twitterClient_->friendship(thisUser_->username().text(), !relationship_.iFollow);
}

void ProfileLarge::friendshipUpdated(TwitterClient& client, TwitterClient::Result obj) {
  // Emptying the slot lets the next request pass the guards.
  twitterClient_.reset();
  setHidden(following, false);
  if (checkingFriendship) checkingFriendship->stopAnimating();
  // The direction is read from the request that was answered, not from iFollow, so the flag ends
  // up matching what was sent.
  int kind = client.request();
  if (client.hasError()) showAlert(client.errorDetail());
  bool confirmed = isConfirmedReply(client, obj);
  // An unconfirmed reply gives None and leaves the flags alone, so followCaptions puts the old
  // wording back.
  auto change = confirmed ? relationship_.followConfirmed(kind == kFollowKind) : ProfileRelationship::ContactChange::None;
  followCaptions();
  if (confirmed) applyContactChange(obj, change);
}

void ProfileLarge::updateBlock() {
  if (twitterClient_ || !thisUser_) return;
  setHidden(doBlock, true);
  if (blocking) blocking->startAnimating();
  startRequest(sharedAs<ProfileLarge>(), &ProfileLarge::blockDidUpdate);
  // This call takes the present block state, whereas friendship takes the wanted follow state.
  twitterClient_->toggleBlock(thisUser_->username().text(), relationship_.iBlock);
}

void ProfileLarge::blockDidUpdate(TwitterClient& client, TwitterClient::Result obj) {
  twitterClient_.reset();
  setHidden(doBlock, false);
  if (blocking) blocking->stopAnimating();
  if (client.hasError()) showAlert(client.errorDetail());
  if (!isConfirmedReply(client, obj)) {
    blockCaption();
    return;
  }
  // blockConfirmed flips the flag, so it may run just once for a confirmed reply, and before
  // blockCaption reads it.
  auto change = relationship_.blockConfirmed();
  blockCaption();
  // A block also clears both follow flags, so the follow panel must be redrawn; an unblock leaves
  // them untouched.
  if (relationship_.iBlock) followCaptions();
  applyContactChange(obj, change);
}

void ProfileLarge::reportUserAsSpam() {
  if (twitterClient_ || !thisUser_) return;
  setHidden(doSpam, true);
  if (reportingSpam) reportingSpam->startAnimating();
  startRequest(sharedAs<ProfileLarge>(), &ProfileLarge::reportSpamSent);
  twitterClient_->reportUserAsSpam(thisUser_->username().text());
}

void ProfileLarge::reportSpamSent(TwitterClient& client, TwitterClient::Result obj) {
  twitterClient_.reset();
  setHidden(doSpam, false);
  if (reportingSpam) reportingSpam->stopAnimating();
  if (client.hasError()) {
    // An error puts flag and caption back to unreported. A reply with no error that is not a
    // dictionary stops at the next check and changes neither.
    relationship_.reported = false;
    showAlert(client.errorDetail());
    if (doSpam) doSpam->setText("Report as Spam");
    return;
  }
  if (!isConfirmedReply(client, obj)) return;
  auto change = relationship_.spamConfirmed();
  if (doSpam) doSpam->setText("Reported");
  applyContactChange(obj, change);
}

}  // namespace veltrin
