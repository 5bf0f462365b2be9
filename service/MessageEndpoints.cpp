/*
 * Lists, sends and deletes direct messages on behalf of the signed-in user. Every route asks for
 * User access, and the handlers dereference call.viewer() without testing it, so that access level
 * must not be loosened. Sending checks the recipient, then the text, then the follow relation, and
 * stores the message only after all three.
 */
#include "MessageEndpoints.h"

#include "JsonRenderer.h"
#include "Router.h"
#include "ServiceContext.h"
#include "StatusEndpoints.h"
#include "Store.h"
#include "TextEntities.h"
#include "TimeFormat.h"
#include "UserLookup.h"

namespace veltrin::service {

void MessageEndpoints::add(Router& router, ServiceContext& c) {
  using A = Router::Access;
  auto listing = [&c](ApiCall& call, bool sent) {
    Paging paging = call.paging(20, 200);
    auto messages = sent ? c.store.messagesSent(call.viewer()->id, paging) : c.store.messagesReceived(call.viewer()->id, paging);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& m : messages) out.push_back(c.renderer.message(m));
    call.json(out);
  };
  router.add("GET", R"(/1/direct_messages\.json)", A::User, [listing](ApiCall& call) { listing(call, false); });
  router.add("GET", R"(/1/direct_messages/sent\.json)", A::User, [listing](ApiCall& call) { listing(call, true); });
  // The client's timeline call reads the same lists under the statuses prefix.
  router.add("GET", R"(/1/statuses/direct_messages\.json)", A::User, [listing](ApiCall& call) { listing(call, false); });
  router.add("GET", R"(/1/statuses/direct_messages/sent\.json)", A::User,
             [listing](ApiCall& call) { listing(call, true); });

  router.add("POST", R"(/1/direct_messages/new\.json)", A::User, [&c](ApiCall& call) {
    std::optional<UserRecord> recipient;
    // A "user" parameter decides alone when present, even if it matches nobody; the other
    // parameters are then not tried.
    if (call.has("user")) recipient = UserLookup::byText(c.store, call.param("user"));
    else recipient = UserLookup::fromParameters(c.store, call);
    if (!recipient) return call.error(404, "Not found");
    const UserRecord& me = *call.viewer();
    // Cleaning comes first so that the empty and length checks judge the text that will be stored.
    std::string text = StatusEndpoints::cleanText(call.param("text"));
    if (text.empty()) return call.error(403, "The text of your direct message is empty.");
    // Counts code points, so 140 characters pass and 141 do not, however many bytes they take.
    if (TextEntities::codePointLength(text) > 140) return call.error(403, "The text of your direct message is over 140 characters.");
    // The recipient has to follow the sender, not the other way round. Messages to oneself skip
    // the test.
    if (recipient->id != me.id && !c.store.isFollowing(recipient->id, me.id)) {
      return call.error(403, "You cannot send messages to users who are not following you.");
    }
    MessageRecord message;
    // The new id lies 1000 to 1990 above the highest one, so ids keep growing: a maximum of 5000
    // and a remainder of 7 give 6007.
    message.id = c.store.maxMessageId() + 1000 + static_cast<uint64_t>(TimeFormat::now() % 991);
    message.senderId = me.id;
    message.recipientId = recipient->id;
    message.text = text;
    message.createdAt = TimeFormat::now();
    if (!c.store.insertMessage(message)) return call.error(500, "Could not store the message.");
    call.json(c.renderer.message(message));
  });

  router.add("POST", R"(/1/direct_messages/destroy/(\d+)\.json)", A::User, [&c](ApiCall& call) {
    uint64_t id = 0;
    if (!ApiCall::parseId(call.capture(0), &id)) return call.error(404, "No direct message with that ID found.");
    auto message = c.store.messageById(id);
    int64_t me = call.viewer()->id;
    // Another person's message gets the same answer as a missing one, so the reply does not reveal
    // that the id exists.
    if (!message || (message->senderId != me && message->recipientId != me)) {
      return call.error(404, "No direct message with that ID found.");
    }
    // Rendered before the deletion, because the reply shows the message that was removed.
    nlohmann::json reply = c.renderer.message(*message);
    if (!c.store.deleteMessageFor(id, me)) return call.error(404, "No direct message with that ID found.");
    call.json(reply);
  });
}

}  // namespace veltrin::service
