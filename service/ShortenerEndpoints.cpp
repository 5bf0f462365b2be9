/*
 * Answers the two shorteners' create calls and their short-link redirects out of the store. Both
 * create calls go through shorten, which reuses a stored link or makes a new one, and the service
 * name passed along keeps the two sets of links apart. The first create call answers in JSON and
 * checks a login and key first, while the second answers in plain text without credentials. The
 * handlers hold the context by reference, so it must outlive the router.
 */
#include "ShortenerEndpoints.h"

#include "Crypto.h"
#include "JsonRenderer.h"
#include "PercentEncoding.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Store.h"
#include "TimeFormat.h"
#include "WebAddress.h"
#include "XmlText.h"

namespace veltrin::service {
namespace {

// The short link of a long one, made once per service and address.
std::optional<ShortLinkRecord> shorten(ServiceContext& c, const std::string& service, const std::string& longUrl,
                                       bool* made) {
  *made = false;
  if (auto existing = c.store.shortLinkByUrl(service, longUrl)) return existing;
  // A random code may already be taken, so up to four are tried. The insert can still fail after
  // the lookup found the code free, and that also costs an attempt. When none is stored the caller
  // gets nothing and answers with its own error.
  for (int attempt = 0; attempt < 4; ++attempt) {
    ShortLinkRecord link{service, Crypto::randomToken(6), longUrl, TimeFormat::now()};
    if (!c.store.shortLinkByCode(service, link.code) && c.store.insertShortLink(link)) {
      *made = true;
      return link;
    }
  }
  return std::nullopt;
}

void redirect(ApiCall& call, ServiceContext& c, const std::string& service) {
  auto link = c.store.shortLinkByCode(service, call.capture(0));
  if (!link) return call.error(404, "Not found");
  call.response().set_header("Location", link->longUrl);
  // The stored address goes into an attribute and into text, so its markup characters must be
  // escaped for both; the header above takes it as it is.
  std::string escaped = XmlText::escape(link->longUrl);
  call.text("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Moved</title></head><body><a href=\"" + escaped +
                "\">" + escaped + "</a></body></html>",
            "text/html; charset=utf-8", 301);
}

}  // namespace

void ShortenerEndpoints::add(Router& router, ServiceContext& c) {
  using A = Router::Access;
  // Errors come back with HTTP status 200 and the service's own code in the body, as the API does.
  router.add("GET", R"(/bitly/v3/shorten)", A::Open, [&c](ApiCall& call) {
    // On a refusal data is an empty array, while on success it is an object.
    auto refuse = [&call](int code, const std::string& text) {
      call.json({{"status_code", code}, {"status_txt", text}, {"data", nlohmann::json::array()}});
    };
    if (call.param("login").empty()) return refuse(500, "MISSING_ARG_LOGIN");
    if (call.param("apiKey").empty()) return refuse(500, "MISSING_ARG_APIKEY");
    auto login = c.keys.value("BitlyLogin");
    auto key = c.keys.value("BitlyAPIKey");
    // A login or key absent from the key file is answered like a wrong login.
    if (!login || !key || call.param("login") != *login) return refuse(500, "INVALID_LOGIN");
    if (!Crypto::constantTimeEquals(call.param("apiKey"), *key)) return refuse(500, "INVALID_APIKEY");
    std::string longUrl = call.param("longUrl");
    if (longUrl.empty()) return refuse(500, "MISSING_ARG_URI");
    if (!WebAddress::isValid(longUrl)) return refuse(500, "INVALID_URI");
    bool made = false;
    auto link = shorten(c, "bitly", longUrl, &made);
    if (!link) return refuse(500, "UNKNOWN_ERROR");
    // new_hash is 1 only when this call stored the link; asking again for the same address returns
    // the same code with 0.
    call.json({{"status_code", 200},
               {"status_txt", "OK"},
               {"data",
                {{"long_url", link->longUrl},
                 {"url", c.renderer.publicBase() + "/bitly/" + link->code},
                 {"hash", link->code},
                 {"global_hash", link->code},
                 {"new_hash", made ? 1 : 0}}}});
  });
  router.add("GET", R"(/bitly/([A-Za-z0-9]{1,16}))", A::Open, [&c](ApiCall& call) { redirect(call, c, "bitly"); });

  // The long address arrives unescaped, so it is the whole rest of the query.
  router.add("GET", R"(/tinyurl/api-create\.php)", A::Open, [&c](ApiCall& call) {
    // A long address ending in ?x=1&y=2 must keep &y=2, which ordinary parameter parsing would
    // split off.
    std::string longUrl = PercentEncoding::decode(WebAddress::trailingQueryValue(call.request().target, "url"), false);
    if (!WebAddress::isValid(longUrl)) return call.text("Error", "text/plain; charset=utf-8", 400);
    bool made = false;
    auto link = shorten(c, "tinyurl", longUrl, &made);
    if (!link) return call.text("Error", "text/plain; charset=utf-8", 500);
    call.text(c.renderer.publicBase() + "/tinyurl/" + link->code, "text/plain; charset=utf-8");
  });
  router.add("GET", R"(/tinyurl/([A-Za-z0-9]{1,16}))", A::Open, [&c](ApiCall& call) { redirect(call, c, "tinyurl"); });
}

}  // namespace veltrin::service
