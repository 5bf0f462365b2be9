/*
 * Registers the routes that read and change users and their relations, the caller's own account,
 * and a small HTML page for each user. A handler finds the users concerned through UserLookup or
 * the call's viewer, asks or changes the store, and replies with the result or an error. The
 * handlers hold the service context by reference, so it must outlive the router. Changes to the
 * caller's account are made on a copy of the viewer's record, which updateUser then writes back.
 */
#include "UserEndpoints.h"

#include "CursorPage.h"
#include "JsonRenderer.h"
#include "MediaFiles.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Store.h"
#include "TextEntities.h"
#include "TimeFormat.h"
#include "UserLookup.h"
#include "UserPage.h"
#include "XmlText.h"

namespace veltrin::service {
namespace {

// 716800 bytes; an image of exactly this size is still accepted.
constexpr size_t kMaxAvatarBytes = 700 * 1024;

}  // namespace

void UserEndpoints::add(Router& router, ServiceContext& c) {
  using A = Router::Access;
  router.add("GET", R"(/1/users/show(?:/([^/]+))?\.json)", A::Optional, [&c](ApiCall& call) {
    // The user may stand in the path or in the parameters; the parameters are read only when the
    // path names nobody.
    auto user = call.capture(0).empty() ? UserLookup::fromParameters(c.store, call) : UserLookup::byText(c.store, call.capture(0));
    if (!user) return call.error(404, "Not found");
    call.json(c.renderer.user(*user, call.viewerId(), true));
  });

  router.add("GET", R"(/1/statuses/(friends|followers)\.json)", A::Optional, [&c](ApiCall& call) {
    // Without a user parameter the viewer's own list is meant.
    auto user = UserLookup::namesUser(call) ? UserLookup::fromParameters(c.store, call) : call.viewer();
    // A named user who is unknown gives 404; no name and no viewer to fall back on gives 401.
    if (!user) return call.error(UserLookup::namesUser(call) ? 404 : 401, UserLookup::namesUser(call) ? "Not found" : "Could not authenticate you.");
    CursorPage page(call.cursor(), 100);
    std::vector<int64_t> ids;
    // Past the last page the store is not asked, and the empty id list still gives a regular
    // reply.
    if (!page.ended()) {
      // The store may return one id more than the page holds; UserPage::render uses it to tell
      // whether another page follows.
      ids = call.capture(0) == "friends" ? c.store.followeeIds(user->id, page.offset(), page.fetchLimit())
                                         : c.store.followerIds(user->id, page.offset(), page.fetchLimit());
    }
    call.json(UserPage::render(c, call, std::move(ids), page));
  });

  router.add("POST", R"(/1/friendships/(create|destroy)(?:/([^/]+))?\.json)", A::User, [&c](ApiCall& call) {
    // Capture 0 is the action, capture 1 the optional user in the path.
    auto target = call.capture(1).empty() ? UserLookup::fromParameters(c.store, call) : UserLookup::byText(c.store, call.capture(1));
    if (!target) return call.error(404, "Not found");
    // Dereferenced without a check, which relies on Access::User admitting only calls that have a
    // viewer. The other routes with this access do the same.
    const UserRecord& me = *call.viewer();
    if (call.capture(0) == "create") {
      if (target->id == me.id) return call.error(403, "You can't follow yourself.");
      // isBlocking takes the blocker first, so this asks whether the target blocks the caller, not
      // the reverse.
      if (c.store.isBlocking(target->id, me.id)) return call.error(403, "You have been blocked from following this account.");
      // A false result is reported as an existing follow, so repeating a create gives 403 rather
      // than success.
      if (!c.store.follow(me.id, target->id, TimeFormat::now())) {
        return call.error(403, "Could not follow user: " + target->screenName + " is already on your list.");
      }
    } else if (!c.store.unfollow(me.id, target->id)) {
      return call.error(403, "You are not friends with the specified user.");
    }
    call.json(c.renderer.user(*target, call.viewerId(), true));
  });

  router.add("GET", R"(/1/friendships/show\.json)", A::Optional, [&c](ApiCall& call) {
    // Finds one side of the relationship. The name key wins over the id key, and an unknown name
    // does not fall back to the id.
    auto byParam = [&](const char* nameKey, const char* idKey) -> std::optional<UserRecord> {
      if (call.has(nameKey)) return c.store.userByScreenName(call.param(nameKey));
      if (call.has(idKey)) return UserLookup::byText(c.store, call.param(idKey));
      return std::nullopt;
    };
    auto source = byParam("source_screen_name", "source_id");
    // The viewer stands in only when no source was named at all; a named but unknown source stays
    // empty and ends in 404.
    if (!source && !call.has("source_screen_name") && !call.has("source_id")) source = call.viewer();
    auto target = byParam("target_screen_name", "target_id");
    if (!source || !target) return call.error(404, "Not found");
    // Two lookups fill four flags, because one side's "following" is the other's "followed_by". If
    // only the source follows, it gets true and false, the target false and true.
    bool sourceFollows = c.store.isFollowing(source->id, target->id);
    bool targetFollows = c.store.isFollowing(target->id, source->id);
    // Ids go out as number and as string, since a client that keeps numbers as doubles loses
    // exactness above 2 to the power of 53. Notifications, retweets, spam mark and all_replies are
    // fixed values, not read from the store.
    nlohmann::json reply = {
        {"relationship",
         {{"source",
           {{"id", source->id}, {"id_str", std::to_string(source->id)}, {"screen_name", source->screenName},
            {"following", sourceFollows}, {"followed_by", targetFollows},
            {"blocking", c.store.isBlocking(source->id, target->id)}, {"notifications_enabled", false},
            {"want_retweets", true}, {"marked_spam", false}, {"all_replies", false}}},
          {"target",
           {{"id", target->id}, {"id_str", std::to_string(target->id)}, {"screen_name", target->screenName},
            {"following", targetFollows}, {"followed_by", sourceFollows}}}}}};
    call.json(reply);
  });

  router.add("GET", R"(/1/friendships/exists\.json)", A::Optional, [&c](ApiCall& call) {
    auto a = UserLookup::byText(c.store, call.param("user_a"));
    auto b = UserLookup::byText(c.store, call.param("user_b"));
    if (!a || !b) return call.error(404, "Not found");
    // The reply is a bare JSON true or false, and it covers one direction only: a follows b.
    call.json(c.store.isFollowing(a->id, b->id));
  });

  router.add("POST", R"(/1/blocks/(create|destroy)(?:/([^/]+))?\.json)", A::User, [&c](ApiCall& call) {
    auto target = call.capture(1).empty() ? UserLookup::fromParameters(c.store, call) : UserLookup::byText(c.store, call.capture(1));
    if (!target) return call.error(404, "Not found");
    const UserRecord& me = *call.viewer();
    // Stands before the split by action, so it covers destroy as well.
    if (target->id == me.id) return call.error(403, "You can't block yourself.");
    if (call.capture(0) == "create") {
      c.store.block(me.id, target->id);
      // A block ends the follows in both directions. The results are ignored because neither
      // follow needs to exist.
      c.store.unfollow(me.id, target->id);
      c.store.unfollow(target->id, me.id);
    } else if (!c.store.unblock(me.id, target->id)) {
      return call.error(403, "You are not blocking this user.");
    }
    call.json(c.renderer.user(*target, call.viewerId()));
  });

  router.add("GET", R"(/1/blocks/exists(?:/([^/]+))?\.json)", A::User, [&c](ApiCall& call) {
    auto target = call.capture(0).empty() ? UserLookup::fromParameters(c.store, call) : UserLookup::byText(c.store, call.capture(0));
    if (!target) return call.error(404, "Not found");
    // Here 404 is also the answer "no": the user is returned only when the block exists.
    if (!c.store.isBlocking(call.viewer()->id, target->id)) return call.error(404, "You are not blocking this user.");
    call.json(c.renderer.user(*target, call.viewerId()));
  });

  router.add("POST", R"(/1/report_spam\.json)", A::User, [&c](ApiCall& call) {
    auto target = UserLookup::fromParameters(c.store, call);
    if (!target) return call.error(404, "Not found");
    const UserRecord& me = *call.viewer();
    if (target->id == me.id) return call.error(403, "You can't report yourself.");
    // A report also blocks the target and drops the caller's follow, so the client needs no
    // further requests for that.
    c.store.reportSpam(me.id, target->id, TimeFormat::now());
    c.store.block(me.id, target->id);
    c.store.unfollow(me.id, target->id);
    call.json(c.renderer.user(*target, call.viewerId()));
  });

  // Shared by the two paths below. It only renders the viewer; checking the credentials is left to
  // Access::User.
  auto verify = [&c](ApiCall& call) { call.json(c.renderer.user(*call.viewer(), call.viewerId(), true)); };
  router.add("GET", R"(/1/account/verify_credentials\.json)", A::User, verify);
  router.add("GET", R"(/account/verify_credentials\.json)", A::User, verify);

  router.add("POST", R"(/1/account/update_profile\.json)", A::User, [&c](ApiCall& call) {
    // Working on a copy means that a field refused halfway through the loop leaves the stored
    // profile as it was.
    UserRecord me = *call.viewer();
    struct Field {
      const char* name;
      std::string* target;
      size_t limit;
    };
    // Ties each parameter to its member in the copy and to its limit. The pointers lead into me,
    // so they are valid only as long as it is.
    const Field fields[] = {{"name", &me.name, 20}, {"url", &me.url, 100}, {"location", &me.location, 30},
                            {"description", &me.description, 160}};
    for (const auto& field : fields) {
      // A parameter that was not sent keeps its old value.
      if (!call.has(field.name)) continue;
      std::string value = call.param(field.name);
      for (char& ch : value) {
        // Line breaks and other control characters become blanks. Without the cast, bytes from
        // 0x80 up would be negative where char is signed, and UTF-8 letters would be blanked too.
        if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
      }
      // Code points, not bytes: a name of 20 "ü" takes 40 bytes and still fits.
      if (TextEntities::codePointLength(value) > field.limit) {
        return call.error(403, std::string(field.name) + " is too long (maximum " + std::to_string(field.limit) + " characters).");
      }
      *field.target = value;
    }
    if (call.has("name") && me.name.empty()) return call.error(403, "name can't be blank.");
    if (!c.store.updateUser(me)) return call.error(500, "Could not update the profile.");
    call.json(c.renderer.user(me, call.viewerId(), true));
  });

  router.add("POST", R"(/1/account/update_profile_image\.json)", A::User, [&c](ApiCall& call) {
    const auto* file = call.part("image");
    if (!file) return call.error(400, "The multipart body holds no image part.");
    const std::string& bytes = file->content;
    if (bytes.size() > kMaxAvatarBytes) return call.error(403, "Image is too large (maximum 700KB).");
    // The type comes from the image bytes themselves, and it also becomes the file extension
    // below.
    std::string type = MediaFiles::imageType(bytes);
    if (type.empty()) return call.error(403, "Image is not a JPEG, PNG or GIF.");
    UserRecord me = *call.viewer();
    // The version is part of the file name, so a new avatar gets a new name: user 7 going from
    // version 2 to 3 with type "png" gets "7-3.png".
    me.avatarVersion += 1;
    me.avatarType = type;
    std::string name = std::to_string(me.id) + "-" + std::to_string(me.avatarVersion) + "." + type;
    // The file is stored first. If that fails, updateUser is not reached and the record does not
    // point to an image that was never written.
    if (!MediaFiles::store(c.dataFolder + "/avatars", name, bytes) || !c.store.updateUser(me)) {
      return call.error(500, "Could not store the image.");
    }
    call.json(c.renderer.user(me, call.viewerId(), true));
  });

  router.add("POST", R"(/account/update_location\.json)", A::User, [&c](ApiCall& call) {
    UserRecord me = *call.viewer();
    std::string location = call.param("location");
    // The same limit of 30 code points that update_profile sets for the location.
    if (TextEntities::codePointLength(location) > 30) return call.error(403, "location is too long (maximum 30 characters).");
    me.location = location;
    c.store.updateUser(me);
    call.json(c.renderer.user(me, call.viewerId()));
  });

  // A user's page on the web site, over http and https: the address mails give for a status's author.
  router.add("GET", R"(/([A-Za-z0-9_]{1,20}))", A::Open, [&c](ApiCall& call) {
    // The pattern limits the name to 1 to 20 ASCII letters, digits and underscores before the
    // store is asked.
    auto user = c.store.userByScreenName(call.capture(0));
    if (!user) return call.error(404, "Not found");
    // Profile texts come from users and land inside HTML, so each is escaped first; the
    // description is escaped where it is inserted.
    const std::string name = XmlText::escape(user->name), screenName = XmlText::escape(user->screenName);
    call.text("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + name + " (@" + screenName +
                  ")</title></head><body><h1 id=\"name\">" + name + "</h1><p id=\"screen_name\">@" + screenName +
                  "</p><p id=\"description\">" + XmlText::escape(user->description) + "</p></body></html>",
              "text/html; charset=utf-8");
  });
}

}  // namespace veltrin::service
