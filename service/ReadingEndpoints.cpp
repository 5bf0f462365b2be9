/*
 * Registers the routes of three link-saving services, whose links all end up as saved-link rows
 * told apart by a service name. Two of them keep no session: each call carries a username and
 * password that go through signIn, and the row's account is the user's screen name. The third
 * takes the account from the id in the path. Handlers check an address with WebAddress::isValid
 * before calling save, which checks nothing itself. Each handler holds the context by reference,
 * so the context must outlive the router.
 */
#include "ReadingEndpoints.h"

#include "Crypto.h"
#include "Passwords.h"
#include "PercentEncoding.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Store.h"
#include "TimeFormat.h"
#include "WebAddress.h"
#include "XmlText.h"

namespace veltrin::service {
namespace {

constexpr size_t kMaxTitleBytes = 1024;

// An empty name, one over 40 bytes, an unknown user and a wrong password all give the same empty
// result, so callers cannot tell them apart. The first two are refused before the store is asked.
std::optional<UserRecord> signIn(ServiceContext& c, const ApiCall& call) {
  std::string name = call.param("username");
  if (name.empty() || name.size() > 40) return std::nullopt;
  auto user = c.store.userByScreenName(name);
  if (!user || !Passwords::matches(*user, call.param("password"))) return std::nullopt;
  return user;
}

// Expects an address the caller has validated. The title may be empty and is cut to the byte
// limit; a shorter one is kept whole.
void save(ServiceContext& c, const std::string& service, const std::string& account, const std::string& url,
          const std::string& title) {
  c.store.insertSavedLink({service, account, url, title.substr(0, kMaxTitleBytes), TimeFormat::now()});
}

// Escapes the title but inserts the body as it stands, so callers must escape every outside value
// they put into it.
std::string page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + XmlText::escape(title) + "</title></head><body>" +
         body + "</body></html>";
}

void addInstapaper(Router& router, ServiceContext& c) {
  using A = Router::Access;
  // The reply text is the status code: the client reads the text, not the status line.
  auto answer = [](ApiCall& call, int status) { call.text(std::to_string(status), "text/plain", status); };
  router.add("GET", R"(/instapaper/api/authenticate)", A::Open, [&c, answer](ApiCall& call) {
    answer(call, signIn(c, call) ? 200 : 403);
  });
  router.add("GET", R"(/instapaper/api/add)", A::Open, [&c, answer](ApiCall& call) {
    auto user = signIn(c, call);
    if (!user) return answer(call, 403);
    std::string url = call.param("url");
    if (!WebAddress::isValid(url)) return answer(call, 400);
    std::string title = call.param("title");
    // The account comes from the user's row, not from the name as typed in the request.
    save(c, "instapaper", user->screenName, url, title);
    call.response().set_header("Content-Location", url);
    if (!title.empty()) call.response().set_header("X-Instapaper-Title", XmlText::escape(title));
    answer(call, 201);
  });
}

void addReadItLater(Router& router, ServiceContext& c) {
  using A = Router::Access;
  // Checks the key and the login; answers the failure itself and returns nothing on failure.
  auto checked = [&c](ApiCall& call) -> std::optional<UserRecord> {
    // Returns nullopt so that a failed check can send its reply and leave the lambda in one return
    // statement.
    auto refuse = [&call](int status, const char* why) {
      call.response().set_header("X-Error", why);
      call.text(std::to_string(status) + " " + why, "text/plain", status);
      return std::nullopt;
    };
    // The checks run in a fixed order, which decides the error a client sees: missing parameters
    // (400), then the key (401), then the login (401).
    if (call.param("username").empty() || call.param("password").empty() || call.param("apikey").empty()) {
      return refuse(400, "Missing parameters");
    }
    // When no key is configured, every call is refused. The comparison's time does not reveal how
    // much of a guessed key was right.
    auto key = c.keys.value("ReadItLaterAPIKey");
    if (!key || !Crypto::constantTimeEquals(call.param("apikey"), *key)) return refuse(401, "Invalid API key");
    auto user = signIn(c, call);
    if (!user) return refuse(401, "Username and/or password is incorrect");
    return user;
  };
  router.add("GET", R"(/readitlater/v2/auth)", A::Open, [checked](ApiCall& call) {
    if (checked(call)) call.text("200 OK", "text/plain");
  });
  router.add("GET", R"(/readitlater/v2/add)", A::Open, [&c, checked](ApiCall& call) {
    auto user = checked(call);
    // The refusal has already been written by checked, so nothing may be added to the reply here.
    if (!user) return;
    std::string url = call.param("url");
    if (!WebAddress::isValid(url)) {
      call.response().set_header("X-Error", "Invalid url");
      return call.text("400 Invalid url", "text/plain", 400);
    }
    save(c, "readitlater", user->screenName, url, call.param("title"));
    call.text("200 OK", "text/plain");
  });
}

void addWacchen(Router& router, ServiceContext& c) {
  using A = Router::Access;
  const std::string id = R"(([A-Za-z0-9_-]{1,64}))";
  // Must be registered before the listing route below: "show-my-id" also fits the id pattern, and
  // the router takes the first route that matches.
  router.add("GET", R"(/wacchen/show-my-id)", A::Open, [](ApiCall& call) {
    call.text(page("Your Wacchen ID", "<h1>Your Wacchen ID</h1><p>Your ID is a name of your own choosing, of letters, "
                                      "digits, '-' and '_'. The links you save under it are listed at /wacchen/your-id.</p>"),
              "text/html; charset=utf-8");
  });
  // The client appends the address unescaped after "url=".
  router.add("GET", "/wacchen/" + id + "/add", A::Open, [&c](ApiCall& call) {
    // Read from the raw target because an unescaped address may hold its own '&': an ordinary
    // parameter for "url=...?a=1&b=2" would end before "&b=2".
    std::string url = PercentEncoding::decode(WebAddress::trailingQueryValue(call.request().target, "url"), false);
    if (!WebAddress::isValid(url)) {
      return call.text(page("Not saved", "<h1 id=\"error\">That is not a web address.</h1>"), "text/html; charset=utf-8", 400);
    }
    save(c, "wacchen", call.capture(0), url, "");
    std::string escaped = XmlText::escape(url);
    call.text(page("Saved", "<h1 id=\"saved\">Saved</h1><p><a href=\"" + escaped + "\">" + escaped + "</a></p><p><a href=\"/wacchen/" +
                                XmlText::escape(call.capture(0)) + "\">All your links</a></p>"),
              "text/html; charset=utf-8");
  });
  // An id nobody has saved under gives a page with an empty list, not an error.
  router.add("GET", "/wacchen/" + id, A::Open, [&c](ApiCall& call) {
    std::string items;
    for (const auto& link : c.store.savedLinksOf("wacchen", call.capture(0))) {
      std::string escaped = XmlText::escape(link.url);
      items += "<li><a href=\"" + escaped + "\">" + escaped + "</a></li>";
    }
    call.text(page("Saved links", "<h1>Saved links</h1><ul id=\"links\">" + items + "</ul>"), "text/html; charset=utf-8");
  });
}

}  // namespace

void ReadingEndpoints::add(Router& router, ServiceContext& c) {
  addInstapaper(router, c);
  addReadItLater(router, c);
  addWacchen(router, c);
}

}  // namespace veltrin::service
