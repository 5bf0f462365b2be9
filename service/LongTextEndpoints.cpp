/*
 * Keeps long texts in the store and serves them as an XML post call, an XML read call and a small
 * HTML page. A post passes the key, user and text checks before an id is drawn, and the id comes
 * before the reply because both the link and the short form contain it. The link built at posting
 * has the form that the page route matches.
 */
#include "LongTextEndpoints.h"

#include "Crypto.h"
#include "JsonRenderer.h"
#include "PercentEncoding.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Store.h"
#include "TimeFormat.h"
#include "XmlText.h"

namespace veltrin::service {
namespace {

constexpr const char* kXml = "text/xml; charset=utf-8";

void fail(ApiCall& call, int status, const std::string& message) {
  call.text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<twitlonger>\n <error>" + XmlText::escape(message) +
                "</error>\n</twitlonger>\n",
            kXml, status);
}

// The content is passed apart from the record because a post answers with the short form, while a
// read answers with the whole text.
std::string postXml(const LongTextRecord& text, const std::string& link, const std::string& content,
                    const std::string& screenName) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<twitlonger>\n <post>\n  <id>" + XmlText::escape(text.id) +
         "</id>\n  <link>" + XmlText::escape(link) + "</link>\n  <short>" + XmlText::escape(link) + "</short>\n  <user>" +
         XmlText::escape(screenName) + "</user>\n  <content>" + XmlText::escape(content) + "</content>\n </post>\n</twitlonger>\n";
}

}  // namespace

std::string LongTextEndpoints::shortForm(const std::string& text, const std::string& link) {
  if (XmlText::utf16Length(text) <= kStatusLength) return text;
  // The fixed part of the tail is 11 units, so a 30-unit link makes it 41 and leaves 99 for the
  // start. Lengths are in UTF-16 units throughout.
  const std::string tail = "... (cont) " + link;
  size_t tailLength = XmlText::utf16Length(tail);
  // A tail that fills the limit alone leaves an empty start; without the test the unsigned
  // subtraction would wrap to a huge length.
  std::string start = XmlText::utf16Prefix(text, tailLength < kStatusLength ? kStatusLength - tailLength : 0);
  // End on a word when one ends in the second half.
  size_t space = start.find_last_of(" \n\t");
  // In a 99-byte start a last space at byte 90 cuts there, but one at byte 20 is ignored, since it
  // would throw away most of the text.
  if (space != std::string::npos && space > start.size() / 2) start.resize(space);
  while (!start.empty() && (start.back() == ' ' || start.back() == '\n' || start.back() == '\t')) start.pop_back();
  return start + tail;
}

void LongTextEndpoints::add(Router& router, ServiceContext& c) {
  using A = Router::Access;
  router.add("POST", R"(/twitlonger/api_post)", A::Open, [&c](ApiCall& call) {
    auto expected = c.keys.value("TwitLongerAPIKey");
    // With no key stored every post is refused, so an empty parameter cannot match a missing key.
    if (!expected || !Crypto::constantTimeEquals(call.param("api_key"), *expected)) return fail(call, 401, "Invalid API key.");
    std::string name = call.param("username");
    auto user = name.empty() || name.size() > 40 ? std::nullopt : c.store.userByScreenName(name);
    if (!user) return fail(call, 400, "Unknown user.");
    // The client sends the text percent-escaped inside its part.
    std::string message = PercentEncoding::decode(call.param("message"), false);
    if (message.find_first_not_of(" \t\r\n") == std::string::npos) return fail(call, 400, "The message is empty.");
    // The limit counts bytes of the decoded text, not characters or the escaped form.
    if (message.size() > kMaxTextBytes) return fail(call, 413, "The message is too long.");

    LongTextRecord record{"", user->id, message, TimeFormat::now()};
    bool kept = false;
    // A taken id or a failed insert draws a new id, up to four times, before the post gives up.
    for (int attempt = 0; attempt < 4 && !kept; ++attempt) {
      record.id = Crypto::randomToken(7);
      kept = !c.store.longTextById(record.id) && c.store.insertLongText(record);
    }
    if (!kept) return fail(call, 500, "Could not keep the message.");
    std::string link = c.renderer.publicBase() + "/tl/" + record.id;
    call.text(postXml(record, link, shortForm(message, link), user->screenName), kXml);
  });

  router.add("GET", R"(/twitlonger/api_read/(.*))", A::Open, [&c](ApiCall& call) {
    // This pattern captures anything, so the length is bounded here before the store is asked.
    auto record = call.capture(0).size() <= 16 ? c.store.longTextById(call.capture(0)) : std::nullopt;
    if (!record) return fail(call, 404, "No such message.");
    auto user = c.store.userById(record->userId);
    // A text whose user is gone is still served, with an empty name.
    call.text(postXml(*record, c.renderer.publicBase() + "/tl/" + record->id, record->text, user ? user->screenName : ""), kXml);
  });

  router.add("GET", R"(/tl/([A-Za-z0-9]{1,16}))", A::Open, [&c](ApiCall& call) {
    auto record = c.store.longTextById(call.capture(0));
    if (!record) return call.error(404, "Not found");
    auto user = c.store.userById(record->userId);
    std::string name = user ? XmlText::escape(user->screenName) : std::string();
    call.text("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>@" + name + "</title></head><body><h1>@" + name +
                  "</h1><p id=\"text\">" + XmlText::escape(record->text) + "</p></body></html>",
              "text/html; charset=utf-8");
  });
}

}  // namespace veltrin::service
