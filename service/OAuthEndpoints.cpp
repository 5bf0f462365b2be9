/*
 * Serves the OAuth steps as routes that share state through the store. A request token is made on
 * a consumer-only signature; the authorize page then ties it to a user and a verifier, on a
 * session cookie or on a name and password; the access token route trades both for an access token
 * and deletes the request token. The stored token record carries the state between steps: the
 * callback from the first, the user and verifier from the second. xAuth skips the first two steps
 * and goes from a name and password straight to the access token.
 */
#include "OAuthEndpoints.h"

#include "Crypto.h"
#include "OAuthVerifier.h"
#include "Passwords.h"
#include "PercentEncoding.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Store.h"
#include "TextEntities.h"
#include "TimeFormat.h"

namespace veltrin::service {
namespace {

// A request token belongs to no user yet, so its caller passes null and the reply holds just the
// token and its secret.
std::string tokenReply(const TokenRecord& token, const UserRecord* user) {
  std::string reply = "oauth_token=" + PercentEncoding::encode(token.token) +
                      "&oauth_token_secret=" + PercentEncoding::encode(token.secret);
  if (user) reply += "&user_id=" + std::to_string(user->id) + "&screen_name=" + PercentEncoding::encode(user->screenName);
  return reply;
}

// Hands back the token already stored for this consumer and user, so signing in again does not
// replace the token an earlier sign-in was given.
TokenRecord accessTokenFor(Store& store, const std::string& consumerKey, int64_t userId) {
  if (auto existing = store.accessTokenFor(consumerKey, userId)) return *existing;
  TokenRecord token;
  // The user id leads the token text: user 12 gets "12-" followed by the random part.
  token.token = std::to_string(userId) + "-" + Crypto::randomToken(40);
  token.secret = Crypto::randomToken(40);
  token.consumerKey = consumerKey;
  token.kind = "access";
  token.userId = userId;
  token.createdAt = TimeFormat::now();
  store.insertToken(token);
  return token;
}

// The title is escaped here but the body goes in as it stands, so callers must escape whatever
// they put into it.
std::string page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
         "<title>" + TextEntities::escapeHtml(title) + "</title>"
         "<style>body{font-family:sans-serif;max-width:28em;margin:2em auto;padding:0 1em}"
         "label{display:block;margin:.6em 0}input[type=text],input[type=password]{width:100%}"
         ".error{color:#b00}</style></head><body>" + body + "</body></html>";
}

std::string authorizePage(const TokenRecord& token, const std::string& prefill, const std::string& error,
                          const std::optional<UserRecord>& sessionUser) {
  std::string t = TextEntities::escapeHtml(token.token);
  std::string body = "<h1>Authorize Veltrin to use your account?</h1>";
  if (!error.empty()) body += "<p class=\"error\" id=\"error\">" + TextEntities::escapeHtml(error) + "</p>";
  body += "<form id=\"oauth_form\" action=\"/oauth/authorize\" method=\"post\">"
          "<input type=\"hidden\" name=\"oauth_token\" value=\"" + t + "\">";
  // With a session user the form carries use_session in place of the name and password fields, and
  // the POST handler picks its way of finding the user by that field.
  if (sessionUser) {
    body += "<p>Signed in as <b>@" + TextEntities::escapeHtml(sessionUser->screenName) + "</b>.</p>"
            "<input type=\"hidden\" name=\"use_session\" value=\"1\">";
  } else {
    body += "<label>Username <input type=\"text\" id=\"username_or_email\" name=\"session[username_or_email]\" value=\"" +
            TextEntities::escapeHtml(prefill) + "\" autocapitalize=\"off\" autocorrect=\"off\"></label>"
            "<label>Password <input type=\"password\" id=\"password\" name=\"session[password]\"></label>";
  }
  // A browser sends the name of the pressed button alone, which is how the POST handler tells a
  // denial from a consent.
  body += "<input type=\"submit\" id=\"allow\" name=\"allow\" value=\"Allow\"> "
          "<input type=\"submit\" id=\"deny\" name=\"deny\" value=\"Deny\"></form>";
  return page("Sign in", body);
}

// A request token is good for the service's lifetime of them from its making (with none, never).
bool expired(const TokenRecord& token, int64_t lifetime) { return TimeFormat::now() - token.createdAt >= lifetime; }

std::string withQuery(const std::string& url, const std::string& query) {
  return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

}  // namespace

// The handlers keep references to the context and the sessions, so both must live as long as the
// router serves; findRequestToken is local to this method and is therefore copied into them.
void OAuthEndpoints::add(Router& router, ServiceContext& c, SignInSessions& sessions) {
  using A = Router::Access;
  auto requestToken = [&c](ApiCall& call) {
    OAuthCheck check = c.verifier.verify(Router::signedRequestOf(call.request(), call.secure()), false, "");
    if (!check.ok) return call.text(check.error, "text/plain", check.status);
    // The verifier accepts a valid token even when none is required, so a request signed with one
    // has to be turned away here.
    if (check.token) return call.text("A request token needs no token.", "text/plain", 401);
    // Old request tokens are cleared whenever a new one is asked for; findRequestToken still tests
    // the age, as an expired one may stay stored until then.
    c.store.deleteRequestTokensOlderThan(TimeFormat::now() - c.requestTokenLifetime);
    TokenRecord token;
    token.token = Crypto::randomToken(40);
    token.secret = Crypto::randomToken(40);
    token.consumerKey = check.consumerKey;
    token.kind = "request";
    // The callback is taken from the Authorization header's parameters; a missing or empty one
    // becomes "oob", which later shows a PIN instead of redirecting.
    token.callback = check.oauthParameters.count("oauth_callback") ? check.oauthParameters["oauth_callback"] : "oob";
    if (token.callback.empty()) token.callback = "oob";
    token.createdAt = TimeFormat::now();
    if (!c.store.insertToken(token)) return call.text("Could not make a token.", "text/plain", 500);
    call.text(tokenReply(token, nullptr) + "&oauth_callback_confirmed=true", "application/x-www-form-urlencoded");
  };
  router.add("POST", R"(/oauth/request_token)", A::Open, requestToken);
  router.add("GET", R"(/oauth/request_token)", A::Open, requestToken);

  auto findRequestToken = [&c](const std::string& key) -> std::optional<TokenRecord> {
    auto token = c.store.tokenByKey(key);
    // An unknown key, an access token and an expired request token all give the same empty result,
    // so the pages cannot tell them apart.
    if (!token || token->kind != "request" || expired(*token, c.requestTokenLifetime)) return std::nullopt;
    return token;
  };

  auto showAuthorize = [&c, &sessions, findRequestToken](ApiCall& call) {
    auto token = findRequestToken(call.param("oauth_token"));
    if (!token) {
      return call.text(page("Sign in", "<h1>Whoa there!</h1><p id=\"error\">The request token for this page is invalid. "
                                       "It may have already been used, or expired because it is too old.</p>"),
                       "text/html; charset=utf-8", 403);
    }
    std::optional<UserRecord> sessionUser;
    std::string force = call.param("force_login");
    bool forceLogin = force == "true" || force == "1";
    // A forced login leaves sessionUser empty, and the page then asks for name and password
    // despite a live session.
    if (!forceLogin) {
      if (auto id = sessions.userOf(call.request().get_header_value("Cookie"), TimeFormat::now())) sessionUser = c.store.userById(*id);
      // A session of another user than the one asked for does not count.
      if (sessionUser && call.has("screen_name") && call.param("screen_name") != sessionUser->screenName) sessionUser.reset();
    }
    call.text(authorizePage(*token, call.param("screen_name"), "", sessionUser), "text/html; charset=utf-8");
  };
  router.add("GET", R"(/oauth/(?:authorize|authenticate))", A::Open, showAuthorize);

  router.add("POST", R"(/oauth/(?:authorize|authenticate))", A::Open, [&c, &sessions, findRequestToken](ApiCall& call) {
    auto token = findRequestToken(call.param("oauth_token"));
    if (!token) {
      return call.text(page("Sign in", "<h1>Whoa there!</h1><p id=\"error\">The request token for this page is invalid.</p>"),
                       "text/html; charset=utf-8", 403);
    }
    // Denial comes before any look at the user, so it needs no sign-in. Deleting the token ends
    // the flow: the same page cannot be allowed afterwards.
    if (call.has("deny")) {
      c.store.deleteToken(token->token);
      if (token->callback == "oob") {
        return call.text(page("Denied", "<p id=\"denied\">You have not allowed Veltrin to use your account.</p>"),
                         "text/html; charset=utf-8");
      }
      call.response().set_redirect(withQuery(token->callback, "denied=" + PercentEncoding::encode(token->token)), 302);
      return;
    }
    std::optional<UserRecord> user;
    // The form field only chooses the way; who the user is comes from the cookie, read again
    // because the session may have ended since the page was shown.
    if (call.param("use_session") == "1") {
      if (auto id = sessions.userOf(call.request().get_header_value("Cookie"), TimeFormat::now())) user = c.store.userById(*id);
    } else {
      auto candidate = c.store.userByScreenName(call.param("session[username_or_email]"));
      // An unknown name and a wrong password both leave user empty and so lead to the same
      // message.
      if (candidate && Passwords::matches(*candidate, call.param("session[password]"))) user = candidate;
    }
    if (!user) {
      // Passing no session user brings up the name and password fields, also when it was the
      // session that failed. The request token is kept, so the user can try again.
      return call.text(authorizePage(*token, call.param("session[username_or_email]"),
                                     "Invalid user name or password.", std::nullopt),
                       "text/html; charset=utf-8", 401);
    }
    std::string verifier = Crypto::randomToken(20);
    // Stores user and verifier with the request token; the access token route refuses the token
    // until this has happened.
    c.store.authorizeToken(token->token, user->id, verifier);
    // Set before the callback is looked at, so the PIN page and the redirect both carry the
    // cookie. Its path limits it to addresses under /oauth, where the authorize page reads it.
    call.response().set_header("Set-Cookie", std::string(SignInSessions::kCookieName) + "=" +
                                                 sessions.open(user->id, TimeFormat::now()) + "; Path=/oauth; HttpOnly");
    if (token->callback == "oob") {
      return call.text(page("PIN", "<p>Enter this PIN in Veltrin:</p><p><code id=\"oauth_pin\">" +
                                       TextEntities::escapeHtml(verifier) + "</code></p>"),
                       "text/html; charset=utf-8");
    }
    call.response().set_redirect(withQuery(token->callback, "oauth_token=" + PercentEncoding::encode(token->token) +
                                                                  "&oauth_verifier=" + PercentEncoding::encode(verifier)),
                                 302);
  });

  auto accessToken = [&c](ApiCall& call) {
    SignedRequest request = Router::signedRequestOf(call.request(), call.secure());
    // The mere presence of x_auth_mode selects xAuth, which needs no token; otherwise the request
    // must be signed with a request token.
    bool xAuth = call.has("x_auth_mode");
    OAuthCheck check = c.verifier.verify(request, !xAuth, xAuth ? "" : "request");
    if (!check.ok) return call.text(check.error, "text/plain", check.status);

    if (xAuth) {
      if (!call.secure()) return call.text("xAuth requires https.", "text/plain", 403);
      if (call.param("x_auth_mode") != "client_auth") return call.text("Unsupported x_auth_mode.", "text/plain", 400);
      auto user = c.store.userByScreenName(call.param("x_auth_username"));
      if (!user || !Passwords::matches(*user, call.param("x_auth_password"))) {
        return call.text("Invalid user name or password.", "text/plain", 401);
      }
      TokenRecord token = accessTokenFor(c.store, check.consumerKey, user->id);
      return call.text(tokenReply(token, &*user) + "&x_auth_expires=0", "application/x-www-form-urlencoded");
    }

    // The verifier was told to require a token here, so a passed check has one. The reference
    // points into check, which outlives its use.
    const TokenRecord& requestToken = *check.token;
    std::string verifier = check.oauthParameters.count("oauth_verifier") ? check.oauthParameters["oauth_verifier"] : call.param("oauth_verifier");
    // A userId of 0 means that nobody has allowed this request token yet.
    if (expired(requestToken, c.requestTokenLifetime) || requestToken.userId == 0) {
      return call.text("Invalid / expired Token", "text/plain", 401);
    }
    // The test for an empty verifier stands on its own, so that an empty text can never match a
    // record whose verifier is empty.
    if (verifier.empty() || !Crypto::constantTimeEquals(verifier, requestToken.verifier)) {
      return call.text("Invalid oauth_verifier parameter", "text/plain", 401);
    }
    auto user = c.store.userById(requestToken.userId);
    if (!user) return call.text("Invalid / expired Token", "text/plain", 401);
    // Removed before the reply, so a later exchange with the same request token and verifier finds
    // no token.
    c.store.deleteToken(requestToken.token);
    TokenRecord token = accessTokenFor(c.store, check.consumerKey, user->id);
    call.text(tokenReply(token, &*user), "application/x-www-form-urlencoded");
  };
  router.add("POST", R"(/oauth/access_token)", A::Open, accessToken);
  router.add("GET", R"(/oauth/access_token)", A::Open, accessToken);
}

}  // namespace veltrin::service
