// The long-text service, the shorteners, the read-later and link-saving services and the translation
// API, as their clients call them and read their replies.
// GCC 12 reports a false maybe-uninitialized inside <regex> when sanitizers are on.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <gtest/gtest.h>

#include <regex>

#include "HarnessSuite.h"
#include "FormBody.h"
#include "service/LongTextEndpoints.h"
#include "service/PercentEncoding.h"
#include "service/XmlText.h"

namespace veltrin::service::testing {
namespace {

using nlohmann::json;

// These services take unsigned requests: whatever login or key they want travels in the query or
// the form. The tests share one service, so links saved by one test are still there for the next.
class LinkServicesTest : public HarnessSuite {
 protected:
  static std::string enc(const std::string& text) { return PercentEncoding::encode(text); }
  Reply get(const std::string& path, bool secure = false) { return h().raw("GET", path, {}, "", "", secure); }

  static std::string unescapeXml(std::string text) {
    // "&amp;" must come last. Undone first, it would turn "&amp;lt;" into "&lt;" and then into
    // "<", one level too many. Only the first entry names its pair type, and the others take
    // theirs from it.
    for (auto [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}}) {
      text = std::regex_replace(text, std::regex(from), to);
    }
    return text;
  }

  static std::string element(const std::string& xml, const std::string& name) {
    // Matches the first element of that name with no markup inside. The text comes back still
    // escaped, and a missing element looks the same as an empty one: "".
    std::smatch m;
    return std::regex_search(xml, m, std::regex("<" + name + ">([^<]*)</" + name + ">")) ? m[1].str() : std::string();
  }

};

TEST_F(LinkServicesTest, LongTextIsKeptAndItsShortFormLinksToIt) {
  // The text mixes characters that XML escapes, a bare percent sign, letters of several bytes and
  // a long word without blanks, so each step from form to page has something to get wrong.
  std::string text = "Tea & scones at 4, then a long walk along the river (bring boots!) — "
                     "we meet at the old mill; 100% worth it 🥾🥾. " + std::string(200, 'x') + " end";
  // The client's body: bare line feeds, no closing delimiter, the message percent-escaped inside.
  auto post = [&](const std::string& apiKey, const std::string& user, const std::string& message) {
    // The boundary given here and in the content type must be the same string, or the parts can't
    // be found.
    std::vector<FormPart> parts = {{"application", "landscape"}, {"api_key", apiKey}, {"username", user}, {"message", message}};
    return h().raw("POST", "/twitlonger/api_post", {}, formBody("1276263839437", parts, "\n", false),
                   "multipart/form-data; boundary=1276263839437");
  };
  Reply posted = post(key("TwitLongerAPIKey"), account().screenName, enc(text));
  ASSERT_EQ(posted.status, 200) << posted.body;
  std::string id = element(posted.body, "id");
  ASSERT_FALSE(id.empty()) << posted.body;
  std::string content = element(posted.body, "content");
  std::string link = base() + "/tl/" + id;
  // The length is measured after unescaping, since "&amp;" stands for one character and not five.
  EXPECT_LE(XmlText::utf16Length(unescapeXml(content)), LongTextEndpoints::kStatusLength) << content;
  EXPECT_EQ(content.substr(content.size() - link.size()), link);
  EXPECT_EQ(content.rfind("Tea &amp; scones at 4", 0), 0u) << "the reply is XML: the text comes escaped";

  Reply read = get("/twitlonger/api_read/" + id);
  ASSERT_EQ(read.status, 200);
  // The read call returns the whole text and not the short form. element() leaves the escapes in
  // place, so the expected side is escaped as well.
  EXPECT_EQ(element(read.body, "content"), XmlText::escape(text));
  Reply page = get("/tl/" + id);
  EXPECT_NE(page.body.find(XmlText::escape(text)), std::string::npos);

  struct Case {
    std::string name, apiKey, user, message;
    int status;
  };
  // Each row spoils one thing in an otherwise good request. "%20%20" decodes to two blanks, so a
  // message of blanks counts as empty, and the last row is one byte over the limit.
  const std::vector<Case> refused = {
      {"wrong key", "0123456789abcdef", account().screenName, "hello", 401},
      {"unknown user", key("TwitLongerAPIKey"), "nobody_here", "hello", 400},
      {"empty message", key("TwitLongerAPIKey"), account().screenName, "%20%20", 400},
      {"too long", key("TwitLongerAPIKey"), account().screenName, std::string(LongTextEndpoints::kMaxTextBytes + 1, 'a'), 413},
  };
  for (const auto& c : refused) {
    Reply reply = post(c.apiKey, c.user, c.message);
    EXPECT_EQ(reply.status, c.status) << c.name;
    EXPECT_FALSE(element(reply.body, "error").empty()) << c.name << ": " << reply.body;
  }
  EXPECT_EQ(get("/twitlonger/api_read/nosuchid").status, 404);
  EXPECT_EQ(get("/twitlonger/api_read/" + std::string(40, 'a')).status, 404);
}

TEST_F(LinkServicesTest, ShortFormCountsUtf16AndKeepsShortTextsWhole) {
  const std::string link = "http://127.0.0.1:8080/tl/abcdefg";
  EXPECT_EQ(LongTextEndpoints::shortForm("short enough", link), "short enough");
  std::string emoji;
  // A hundred of them make 200 UTF-16 units but 400 bytes, so counting bytes or whole characters
  // would cut at the wrong place.
  for (int i = 0; i < 100; ++i) emoji += "🎉";  // two UTF-16 units each
  std::string form = LongTextEndpoints::shortForm(emoji, link);
  EXPECT_LE(XmlText::utf16Length(form), LongTextEndpoints::kStatusLength);
  // The room left for text may be odd while each emoji takes two units, so one unit can stay
  // unused.
  EXPECT_GE(XmlText::utf16Length(form), LongTextEndpoints::kStatusLength - 1) << "an emoji is never split";
  // The 15 bytes before the link are the 4 of the last emoji and the 11 of "... (cont) ".
  EXPECT_EQ(form.substr(form.size() - link.size() - 15), "🎉... (cont) " + link);
  // The b's don't fit as a whole, so the cut falls back to the blank after the 60 a's, and the
  // blank is dropped too.
  std::string words = LongTextEndpoints::shortForm(std::string(60, 'a') + " " + std::string(200, 'b'), link);
  EXPECT_EQ(words, std::string(60, 'a') + "... (cont) " + link) << "cut at the last word that fits";
}

TEST_F(LinkServicesTest, ShortenersGiveOneLinkPerAddressThatRedirectsBack) {
  std::string longUrl = "https://example.com/a/very/long/path?with=query&and=more#frag";
  auto bitly = [&](const std::string& login, const std::string& apiKey, const std::string& url) {
    return get("/bitly/v3/shorten?login=" + enc(login) + "&apiKey=" + enc(apiKey) + "&longUrl=" + enc(url)).json();
  };
  json first = bitly(key("BitlyLogin"), key("BitlyAPIKey"), longUrl);
  ASSERT_EQ(first["status_code"], 200) << first;
  EXPECT_EQ(first["status_txt"], "OK");
  EXPECT_EQ(first["data"]["long_url"], longUrl);
  // new_hash is 1 only the first time an address is shortened, so no other test on this shared
  // service may shorten the same address earlier.
  EXPECT_EQ(first["data"]["new_hash"], 1);
  std::string shortUrl = first["data"]["url"];
  ASSERT_EQ(shortUrl.rfind(base() + "/bitly/", 0), 0u);
  json again = bitly(key("BitlyLogin"), key("BitlyAPIKey"), longUrl);
  EXPECT_EQ(again["data"]["url"], shortUrl);
  EXPECT_EQ(again["data"]["new_hash"], 0);
  // raw() takes a path, so the base is cut off the short link. The client doesn't follow redirects
  // unless told to, which leaves the 301 itself to be checked.
  Reply redirect = get(shortUrl.substr(base().size()));
  EXPECT_EQ(redirect.status, 301);
  EXPECT_EQ(ApiHarness::header(redirect, "Location"), longUrl);

  struct Case {
    std::string login, apiKey, url, statusText;
  };
  // Each row has one argument missing or wrong, and the reply must name that one. The address ends
  // up in a Location header, so one with a line break is refused along with foreign schemes.
  const std::vector<Case> refused = {
      {"", key("BitlyAPIKey"), longUrl, "MISSING_ARG_LOGIN"},
      {key("BitlyLogin"), "", longUrl, "MISSING_ARG_APIKEY"},
      {"someone", key("BitlyAPIKey"), longUrl, "INVALID_LOGIN"},
      {key("BitlyLogin"), "R_00000000000000000000000000000000", longUrl, "INVALID_APIKEY"},
      {key("BitlyLogin"), key("BitlyAPIKey"), "", "MISSING_ARG_URI"},
      {key("BitlyLogin"), key("BitlyAPIKey"), "javascript:alert(1)", "INVALID_URI"},
      {key("BitlyLogin"), key("BitlyAPIKey"), "http://example.com/\r\nSet-Cookie: x=1", "INVALID_URI"},
  };
  for (const auto& c : refused) {
    json reply = bitly(c.login, c.apiKey, c.url);
    // This is the status_code inside the JSON; the lambda drops the HTTP status.
    EXPECT_EQ(reply["status_code"], 500) << c.statusText;
    EXPECT_EQ(reply["status_txt"], c.statusText);
    EXPECT_TRUE(reply["data"].empty()) << "the client reads an empty data member as the failure";
  }

  // The create call takes the long address unescaped, its "&" and "=" included.
  std::string unescaped = "http://example.org/find&q=tea&page=2";
  Reply tiny = get("/tinyurl/api-create.php?url=" + unescaped);
  ASSERT_EQ(tiny.status, 200) << tiny.body;
  ASSERT_EQ(tiny.body.rfind(base() + "/tinyurl/", 0), 0u) << tiny.body;
  EXPECT_EQ(ApiHarness::header(get(tiny.body.substr(base().size())), "Location"), unescaped);
  EXPECT_EQ(get("/tinyurl/api-create.php?url=http://example.org/caf%C3%A9").status, 200) << "escapes of unsafe characters are undone";
  for (const std::string bad : {"/tinyurl/api-create.php", "/tinyurl/api-create.php?url=not%20a%20link", "/tinyurl/api-create.php?url=file:///etc/passwd"}) {
    Reply reply = get(bad);
    EXPECT_EQ(reply.status, 400) << bad;
    EXPECT_EQ(reply.body, "Error");
  }
  EXPECT_EQ(get("/tinyurl/zzzzzz").status, 404);
}

TEST_F(LinkServicesTest, ReadLaterServicesCheckTheLoginAndKeepTheLink) {
  std::string name = enc(account().screenName), password = enc(account().password);
  // Escaped here, unlike the address in the shortener's create call, so "?id=7" stays inside the
  // one parameter.
  std::string url = enc("http://example.com/story?id=7");
  struct Case {
    std::string name, path;
    int status;
    std::string body;
  };
  // An empty body means the body isn't compared. The names matter as well: the "read-later" prefix
  // selects the rows that must explain a 400 or 401 in an X-Error header.
  const std::vector<Case> cases = {
      {"instapaper sign-in", "/instapaper/api/authenticate?username=" + name + "&password=" + password, 200, "200"},
      {"instapaper wrong password", "/instapaper/api/authenticate?username=" + name + "&password=nope", 403, "403"},
      {"instapaper unknown user", "/instapaper/api/authenticate?username=nobody_here&password=" + password, 403, "403"},
      {"instapaper add", "/instapaper/api/add?username=" + name + "&password=" + password + "&url=" + url + "&auto-title=1", 201, "201"},
      {"instapaper add, stored login without password", "/instapaper/api/add?username=" + name + "&password=none&url=" + url + "&auto-title=1",
       403, "403"},
      {"instapaper add, no address", "/instapaper/api/add?username=" + name + "&password=" + password, 400, "400"},
      {"read-later sign-in", "/readitlater/v2/auth?username=" + name + "&password=" + password + "&apikey=" + key("ReadItLaterAPIKey"),
       200, "200 OK"},
      {"read-later wrong key", "/readitlater/v2/auth?username=" + name + "&password=" + password + "&apikey=wrong", 401, ""},
      {"read-later wrong password", "/readitlater/v2/auth?username=" + name + "&password=nope&apikey=" + key("ReadItLaterAPIKey"), 401,
       ""},
      {"read-later missing password", "/readitlater/v2/auth?username=" + name + "&apikey=" + key("ReadItLaterAPIKey"), 400, ""},
      {"read-later add", "/readitlater/v2/add?username=" + name + "&password=" + password + "&apikey=" + key("ReadItLaterAPIKey") +
       "&url=" + url + "&title=" + enc("A story"), 200, "200 OK"},
      {"read-later add, bad address", "/readitlater/v2/add?username=" + name + "&password=" + password + "&apikey=" +
       key("ReadItLaterAPIKey") + "&url=nothing&title=x", 400, ""},
  };
  for (const auto& c : cases) {
    // These calls go over https, as the query carries the password.
    Reply reply = get(c.path, true);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    if (!c.body.empty()) {
      EXPECT_EQ(reply.body, c.body) << c.name;
    }
    if (c.name.rfind("read-later", 0) == 0 && (c.status == 401 || c.status == 400)) {
      EXPECT_FALSE(ApiHarness::header(reply, "X-Error").empty()) << c.name;
    }
  }
  Store& store = h().server().store();
  // Exactly one link each: of the add calls above one per service succeeds, and the refused ones
  // must leave nothing behind. Another test saving links for this account would break the count.
  ASSERT_EQ(store.savedLinksOf("instapaper", account().screenName).size(), 1u);
  EXPECT_EQ(store.savedLinksOf("instapaper", account().screenName)[0].url, "http://example.com/story?id=7");
  ASSERT_EQ(store.savedLinksOf("readitlater", account().screenName).size(), 1u);
  EXPECT_EQ(store.savedLinksOf("readitlater", account().screenName)[0].title, "A story");
}

TEST_F(LinkServicesTest, LinkSavingPageTakesTheAddressUnescapedAndShowsItEscaped) {
  // The "&b=1&c=" must stay part of the address, and the tag must reach the page only as text.
  std::string address = "http://example.com/a&b=1&c=<script>";
  Reply saved = get("/wacchen/my-id_7/add?url=" + address);
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_NE(saved.body.find("id=\"saved\""), std::string::npos);
  EXPECT_EQ(saved.body.find("<script>"), std::string::npos) << "the address is escaped on the page";
  Reply list = get("/wacchen/my-id_7");
  EXPECT_NE(list.body.find("http://example.com/a&amp;b=1&amp;c=&lt;script&gt;"), std::string::npos) << list.body;
  EXPECT_EQ(get("/wacchen/my-id_7/add?url=javascript:alert(1)").status, 400);
  // A missing or unacceptable address gives 400, while an id of 65 characters makes the page
  // itself unknown and gives 404.
  EXPECT_EQ(get("/wacchen/other/add").status, 400);
  EXPECT_EQ(get("/wacchen/" + std::string(65, 'a') + "/add?url=http://example.com").status, 404);
  EXPECT_EQ(get("/wacchen/show-my-id").status, 200);
}

TEST_F(LinkServicesTest, TranslationAnswersWithReferencesTheClientDecodes) {
  auto translate = [&](const std::string& pair, const std::string& text, const std::string& version = "1.0") {
    return get("/translate/ajax/services/language/translate?v=" + version + "&langpair=" + enc(pair) + "&q=" + enc(text)).json();
  };
  json reply = translate("|de", "Good morning, friends! It's \"new\" & <b>");
  ASSERT_EQ(reply["responseStatus"], 200) << reply;
  EXPECT_TRUE(reply["responseDetails"].is_null());
  // Words are translated one by one and keep their capital: "Good" becomes "Gut", "friends"
  // becomes "Freunde". "It's" has no translation and stays. Quotes, ampersand and angle brackets
  // come back as decimal references, such as &#60; for "<".
  EXPECT_EQ(reply["responseData"]["translatedText"], "Gut Morgen, Freunde! It&#39;s &#34;neu&#34; &#38; &#60;b&#62;");
  EXPECT_EQ(reply["responseData"]["detectedSourceLanguage"], "en");

  // The Japanese has no blanks between words, so the two words are found without them and joined
  // without them.
  EXPECT_EQ(translate("|en", "こんにちは世界")["responseData"]["translatedText"], "helloworld");
  EXPECT_EQ(translate("|fr-CA", "hello")["responseData"]["translatedText"], "bonjour") << "a region is ignored";
  // "Morgen" goes to "morning" and on to "Mañana", keeping its capital, while "Guten" isn't found
  // and passes through unchanged.
  EXPECT_EQ(translate("de|es", "Guten Morgen")["responseData"]["translatedText"], "Guten Mañana") << "through English";
  // The detected language is reported when the pair leaves the source empty, as in "|de" above,
  // and left out when the caller names it.
  EXPECT_FALSE(translate("en|ja", "coffee")["responseData"].contains("detectedSourceLanguage"));

  struct Case {
    std::string pair, text, version, details;
  };
  // Besides an unknown target, a pair without its bar is refused, so "de" alone isn't taken as a
  // target.
  const std::vector<Case> refused = {
      {"|xx", "hello", "1.0", "invalid translation language pair"},
      {"de", "hello", "1.0", "invalid translation language pair"},
      {"|de", "", "1.0", "invalid text"},
      {"|de", "hello", "2.0", "invalid version"},
      {"|de", std::string(6000, 'a'), "1.0", "the string to be translated exceeds the maximum length allowed."},
  };
  for (const auto& c : refused) {
    json r = translate(c.pair, c.text, c.version);
    EXPECT_EQ(r["responseStatus"], 400) << c.details;
    EXPECT_TRUE(r["responseData"].is_null()) << "the client fails on a null responseData";
    EXPECT_EQ(r["responseDetails"], c.details);
  }
}

}  // namespace
}  // namespace veltrin::service::testing
