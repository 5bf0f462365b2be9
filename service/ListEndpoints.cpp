/*
 * Registers the routes for a user's lists: paging through them, creating, reading, changing and
 * deleting one, its timeline, and its members and subscribers. Handlers for a single list resolve
 * it with findList(), which also applies the privacy rule, then check ownership where it matters,
 * call the store and render the reply. Handlers registered with A::User dereference viewer(),
 * while those with A::Optional pass on a viewer id that may be empty.
 */
#include "ListEndpoints.h"

#include <algorithm>
#include <cctype>

#include "AsciiCase.h"
#include "CursorPage.h"
#include "JsonRenderer.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Store.h"
#include "TextEntities.h"
#include "TimeFormat.h"
#include "UserLookup.h"
#include "UserPage.h"

namespace veltrin::service {
namespace {

// Keeps letters, digits and underscores, turns a run of spaces and hyphens into one hyphen, drops
// other characters and leaves no hyphen at either end: " My  Cool-List! " gives "my-cool-list". A
// name with nothing usable, such as "!!!", becomes "list".
std::string slugOf(const std::string& name) {
  std::string slug;
  for (unsigned char ch : name) {
    if (std::isalnum(ch) || ch == '_') slug.push_back(static_cast<char>(ch));
    else if ((ch == ' ' || ch == '-') && !slug.empty() && slug.back() != '-') slug.push_back('-');
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? "list" : asciiLowercase(slug);
}

// Any mode other than "private" counts as public; a private list needs a viewer who is its owner.
bool visibleTo(const ListRecord& list, std::optional<int64_t> viewer) {
  return list.mode != "private" || (viewer && *viewer == list.ownerId);
}

// The list named by owner and id-or-slug, when the viewer may see it.
std::optional<ListRecord> findList(ServiceContext& c, ApiCall& call, const std::string& ownerName, const std::string& idOrSlug) {
  auto owner = UserLookup::byText(c.store, ownerName);
  if (!owner) return std::nullopt;
  std::optional<ListRecord> list;
  int64_t id = 0;
  // Numeric text is tried as an id first and then as a slug, so a list named "2024" is still found
  // when no list has that id.
  if (ApiCall::parseSigned(idOrSlug, &id)) list = c.store.listById(id);
  if (!list) list = c.store.listBySlug(owner->id, idOrSlug);
  // The lookup by id is not limited to this owner, hence the owner check. A private list gives the
  // same empty result as a missing one, so callers answer 404 for both.
  if (!list || list->ownerId != owner->id || !visibleTo(*list, call.viewerId())) return std::nullopt;
  return list;
}

// Hidden lists are counted before they are skipped, so a page can come out short: with a size of
// 20, 21 rows fetched and 3 of the first 20 hidden, 17 lists are sent. Rows beyond the page size
// are not sent; they only tell describe() that more follow.
nlohmann::json listPage(ServiceContext& c, ApiCall& call, const std::vector<ListRecord>& fetched, const CursorPage& page) {
  nlohmann::json lists = nlohmann::json::array();
  size_t count = 0;
  for (const auto& list : fetched) {
    if (count++ >= static_cast<size_t>(page.size())) break;
    if (visibleTo(list, call.viewerId())) lists.push_back(c.renderer.list(list, call.viewerId()));
  }
  nlohmann::json reply = {{"lists", lists}};
  page.describe(reply, static_cast<int64_t>(fetched.size()) > page.size());
  return reply;
}

// Copies only the parameters that were sent, so an update leaves the other fields alone. On false
// the error has been reported and the record may be partly changed, so callers must return without
// storing it.
bool readListFields(ApiCall& call, ListRecord* list) {
  if (call.has("name")) {
    std::string name = call.param("name");
    // The limit counts code points, not bytes, so 25 accented letters of two bytes each still fit.
    if (name.empty() || TextEntities::codePointLength(name) > 25) {
      call.error(403, "Name must be 1 to 25 characters.");
      return false;
    }
    list->name = name;
  }
  if (call.has("description")) {
    std::string description = call.param("description");
    if (TextEntities::codePointLength(description) > 100) {
      call.error(403, "Description is too long (maximum 100 characters).");
      return false;
    }
    list->description = description;
  }
  if (call.has("mode")) {
    std::string mode = call.param("mode");
    if (mode != "public" && mode != "private") {
      call.error(403, "Mode must be public or private.");
      return false;
    }
    list->mode = mode;
  }
  return true;
}

}  // namespace

// Handlers keep a reference to c, so it must outlive the router. In the paths, capture 0 is the
// owner, capture 1 the list and capture 2 the user being tested.
void ListEndpoints::add(Router& router, ServiceContext& c) {
  using A = Router::Access;
  const std::string owner = R"(/1/([^/]+))";

  // A user's lists by how the user stands to them, a cursor page at a time.
  struct UserLists {
    const char* path;
    std::vector<ListRecord> (Store::*query)(int64_t, int64_t, int64_t);
  };
  static const UserLists kUserLists[] = {
      {R"(/lists\.json)", &Store::listsOwnedBy},
      {R"(/lists/subscriptions\.json)", &Store::listsSubscribedBy},
      {R"(/lists/memberships\.json)", &Store::listsWithMember},
  };
  for (const UserLists& lists : kUserLists) {
    router.add("GET", owner + lists.path, A::Optional, [&c, lists](ApiCall& call) {
      auto user = UserLookup::byText(c.store, call.capture(0));
      if (!user) return call.error(404, "Not found");
      CursorPage page(call.cursor(), 20);
      call.json(listPage(c, call, (c.store.*lists.query)(user->id, page.offset(), page.fetchLimit()), page));
    });
  }

  router.add("POST", owner + R"(/lists\.json)", A::User, [&c](ApiCall& call) {
    auto user = UserLookup::byText(c.store, call.capture(0));
    if (!user || user->id != call.viewer()->id) return call.error(403, "You may only create lists of your own.");
    // readListFields() lets a missing name pass, as updates need, so creation has to ask for one
    // here.
    if (!call.has("name")) return call.error(403, "Name must be 1 to 25 characters.");
    ListRecord list;
    list.ownerId = user->id;
    if (!readListFields(call, &list)) return;
    std::string base = slugOf(list.name);
    list.slug = base;
    // Slugs are made unique per owner by counting from 2: if "news" is taken, "news-2" is tried,
    // then "news-3".
    for (int n = 2; c.store.listBySlug(user->id, list.slug); ++n) list.slug = base + "-" + std::to_string(n);
    // The new id is 131 above the highest stored id or the fixed floor, whichever is greater, so
    // it is at least 9007199254842124.
    list.id = std::max<int64_t>(c.store.maxListId(), 9007199254841993LL) + 131;
    list.createdAt = TimeFormat::now();
    if (!c.store.insertList(list)) return call.error(500, "Could not create the list.");
    call.json(c.renderer.list(list, call.viewerId()));
  });

  router.add("GET", owner + R"(/lists/([^/]+)\.json)", A::Optional, [&c](ApiCall& call) {
    auto list = findList(c, call, call.capture(0), call.capture(1));
    if (!list) return call.error(404, "Not found");
    call.json(c.renderer.list(*list, call.viewerId()));
  });
  router.add("POST", owner + R"(/lists/([^/]+)\.json)", A::User, [&c](ApiCall& call) {
    auto list = findList(c, call, call.capture(0), call.capture(1));
    if (!list) return call.error(404, "Not found");
    if (list->ownerId != call.viewer()->id) return call.error(403, "You may only change lists of your own.");
    // A new name leaves the slug as it was, so paths that use the slug keep working.
    if (!readListFields(call, &*list)) return;
    if (!c.store.updateList(*list)) return call.error(500, "Could not update the list.");
    call.json(c.renderer.list(*list, call.viewerId()));
  });
  router.add("DELETE", owner + R"(/lists/([^/]+)\.json)", A::User, [&c](ApiCall& call) {
    auto list = findList(c, call, call.capture(0), call.capture(1));
    if (!list) return call.error(404, "Not found");
    if (list->ownerId != call.viewer()->id) return call.error(403, "You may only delete lists of your own.");
    // Rendered before the deletion, while the list is still in the store.
    nlohmann::json reply = c.renderer.list(*list, call.viewerId());
    if (!c.store.deleteList(list->id)) return call.error(500, "Could not delete the list.");
    call.json(reply);
  });

  router.add("GET", owner + R"(/lists/([^/]+)/statuses\.json)", A::Optional, [&c](ApiCall& call) {
    auto list = findList(c, call, call.capture(0), call.capture(1));
    if (!list) return call.error(404, "Not found");
    call.jsonText(c.renderer.statuses(c.store.listTimeline(list->id, call.paging(20, 200)), call.viewerId()));
  });

  // Members and subscribers share their shape: a collection, an add, a removal and a test.
  for (const std::string kind : {"members", "subscribers"}) {
    bool members = kind == "members";
    router.add("GET", owner + "/([^/]+)/" + kind + R"(\.json)", A::Optional, [&c, members](ApiCall& call) {
      auto list = findList(c, call, call.capture(0), call.capture(1));
      if (!list) return call.error(404, "Not found");
      CursorPage page(call.cursor(), 20);
      auto ids = members ? c.store.listMemberIds(list->id, page.offset(), page.fetchLimit())
                         : c.store.listSubscriberIds(list->id, page.offset(), page.fetchLimit());
      call.json(UserPage::render(c, call, std::move(ids), page));
    });
    // Members are changed by the list's owner, who names the user in the parameters; subscribers
    // add or remove themselves, and the owner is refused. A removal that returns false ends in a
    // 403.
    auto change = [&c, members](ApiCall& call, bool add) {
      auto list = findList(c, call, call.capture(0), call.capture(1));
      if (!list) return call.error(404, "Not found");
      int64_t me = call.viewer()->id;
      int64_t now = TimeFormat::now();
      if (members) {
        if (list->ownerId != me) return call.error(403, "You may only change the members of your own lists.");
        auto user = UserLookup::fromParameters(c.store, call);
        if (!user) return call.error(404, "Not found");
        if (add) c.store.addListMember(list->id, user->id, now);
        else if (!c.store.removeListMember(list->id, user->id)) return call.error(403, "The user is not a member of this list.");
      } else {
        if (list->ownerId == me) return call.error(403, "You can't subscribe to your own list.");
        if (add) c.store.subscribeList(list->id, me, now);
        else if (!c.store.unsubscribeList(list->id, me)) return call.error(403, "You are not subscribed to this list.");
      }
      // Read again because the copy in list dates from before the change.
      call.json(c.renderer.list(*c.store.listById(list->id), call.viewerId()));
    };
    // Each handler takes its own copy of change, which goes out of scope when this pass of the
    // loop ends.
    router.add("POST", owner + "/([^/]+)/" + kind + R"(\.json)", A::User, [change](ApiCall& call) { change(call, true); });
    router.add("DELETE", owner + "/([^/]+)/" + kind + R"(\.json)", A::User, [change](ApiCall& call) { change(call, false); });
    router.add("GET", owner + "/([^/]+)/" + kind + R"(/([^/]+)\.json)", A::Optional, [&c, members](ApiCall& call) {
      auto list = findList(c, call, call.capture(0), call.capture(1));
      auto user = UserLookup::byText(c.store, call.capture(2));
      if (!list || !user) return call.error(404, "Not found");
      bool in = members ? c.store.isListMember(list->id, user->id) : c.store.isListSubscriber(list->id, user->id);
      // Not belonging is a 404 too, as for an unknown list or user, but with its own message.
      if (!in) {
        return call.error(404, members ? "The specified user is not a member of this list"
                                       : "The specified user is not a subscriber of this list");
      }
      call.json(c.renderer.user(*user, call.viewerId(), true));
    });
  }
}

}  // namespace veltrin::service
