/*
 * Fetches a translation of a text over HTTP and hands the outcome to a completion at most once.
 * translateText builds the address, opens the connection and starts a timer; Receiver gathers the
 * reply in body_ and has it parsed when loading ends. Reply, failure and timer all meet in finish,
 * where running_ lets the first one through and turns later ones away. The callbacks hold the
 * translator weakly, so whoever called translateText must keep the returned pointer until the
 * answer comes.
 */
#include "Classes/timeline/StatusTranslator.h"

#include <cstdlib>

#include "Classes/api/JSONCategories.h"
#include "Classes/api/ServiceHosts.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLConnectionDelegate.h"

namespace veltrin {
namespace {

namespace text = platform::foundation::text;
constexpr char32_t kReplacement = 0xFFFD;
// Seven digits reach past U+10FFFF; longer numbers are refused without overflowing.
constexpr std::size_t kMaxReferenceDigits = 7;

// Appends one code point as UTF-8, one to four bytes by size. For example, 233 (0xE9) takes the
// two-byte branch and becomes 0xC3 0xA9.
void appendCodePoint(std::string& out, char32_t c) {
  // Surrogate halves and values past U+10FFFF have no valid UTF-8 form, and a zero would put a NUL
  // into the text, so all of them become U+FFFD.
  if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The base language of a locale name: "de_DE.UTF-8" gives "de".
std::string languageOf(std::string_view locale) {
  std::string language;
  for (char c : locale) {
    if (c == '_' || c == '.' || c == '@') break;
    language += c;
  }
  // "C" and "POSIX" name no language; the empty result makes targetLanguage fall through to "en".
  return language == "C" || language == "POSIX" ? std::string() : language;
}

}  // namespace

class StatusTranslator::Receiver : public platform::net::URLConnectionDelegate {
 public:
  explicit Receiver(std::weak_ptr<StatusTranslator> owner) : owner_(std::move(owner)) {}
  void didReceiveData(platform::net::URLConnection&, const platform::foundation::Data& data) override {
    if (auto owner = owner_.lock()) owner->body_.append(data.begin(), data.end());
  }
  void didFinishLoading(platform::net::URLConnection&) override {
    // The body may arrive in several pieces, so it is parsed only here, once complete.
    if (auto owner = owner_.lock()) owner->finish(translatedTextOf(owner->body_));
  }
  void didFailWithError(platform::net::URLConnection&, const platform::foundation::Error&) override {
    if (auto owner = owner_.lock()) owner->finish(std::nullopt);
  }

 private:
  std::weak_ptr<StatusTranslator> owner_;
};

std::shared_ptr<StatusTranslator> StatusTranslator::translateText(const std::string& subject,
                                                                  const std::string& source,
                                                                  const std::string& target, Completion completion) {
  // The constructor is private, which rules out std::make_shared; a shared_ptr must own the object
  // because finish calls shared_from_this.
  std::shared_ptr<StatusTranslator> translator(new StatusTranslator());
  translator->completion_ = std::move(completion);
  translator->running_ = true;
  std::weak_ptr<StatusTranslator> weak = translator;
  auto request = platform::net::URLRequest::create(requestAddress(subject, source, target));
  if (!request) {
    // Reported on the next turn, like every other failure.
    translator->timeout_ = platform::foundation::Timer::schedule(0, false, [weak](platform::foundation::Timer&) {
      if (auto owner = weak.lock()) owner->finish(std::nullopt);
    });
    return translator;
  }
  request->setCachePolicy(platform::net::URLRequest::CachePolicy::ReloadIgnoringLocalCacheData);
  request->setTimeoutInterval(kTimeout);
  translator->connection_ = platform::net::URLConnection::create(*request, std::make_shared<Receiver>(weak));
  // Counts from the start of the request and is not restarted by arriving data, so a slow trickle
  // still ends after kTimeout.
  translator->timeout_ = platform::foundation::Timer::schedule(kTimeout, false, [weak](platform::foundation::Timer&) {
    if (auto owner = weak.lock()) owner->finish(std::nullopt);
  });
  return translator;
}

StatusTranslator::~StatusTranslator() { cancel(); }

// Can be called repeatedly, and also runs from finish and the destructor. Dropping the completion
// here is what keeps a cancelled request silent.
void StatusTranslator::cancel() {
  running_ = false;
  completion_ = nullptr;
  if (timeout_) timeout_->invalidate();
  timeout_.reset();
  if (connection_) connection_->cancel();
  connection_.reset();
}

void StatusTranslator::finish(std::optional<std::string> translated) {
  if (!running_) return;
  // The completion may release the caller's last pointer to this translator; this one keeps it
  // alive until finish returns.
  auto keepAlive = shared_from_this();
  // Taken out before cancel, which clears completion_. Calling it last means the completion
  // already sees isRunning() as false.
  Completion completion = std::move(completion_);
  cancel();
  if (completion) completion(std::move(translated));
}

std::string StatusTranslator::requestAddress(std::string_view subject, std::string_view source,
                                             std::string_view target) {
  // A URI component: the reserved characters (& # + = and the rest) are escaped too.
  const std::string component = text::addPercentEscapes(subject, {}, "!*'();:@&=+$,/?#[]");
  // "%7C" is the escaped "|" between the two languages: an empty source with target "de" gives
  // "langpair=%7Cde".
  return "http://" + translationHost() + "/ajax/services/language/translate?v=1.0&langpair=" +
         text::addPercentEscapes(source, {}, "&=+#") + "%7C" + text::addPercentEscapes(target, {}, "&=+#") +
         "&q=" + component;
}

std::string StatusTranslator::translationHost() {
  std::string host = platform::foundation::UserDefaults::standardUserDefaults().stringForKey(kHostKey);
  if (!host.empty()) return host;
  return ServiceHosts::current().api + "/translate";
}

std::string StatusTranslator::targetLanguage() {
  auto languages = platform::foundation::UserDefaults::standardUserDefaults().arrayForKey("AppleLanguages");
  if (!languages.empty() && languages.front().isString() && !languages.front().asString()->empty())
    return *languages.front().asString();
  if (const char* lang = std::getenv("LANG")) {
    std::string language = languageOf(lang);
    if (!language.empty()) return language;
  }
  return "en";
}

// Copies the text before each reference, then the decoded character. In "it&#39;s" the mark is at
// 2 and the semicolon at 6, so "it" is copied, 39 becomes an apostrophe, and the scan resumes at
// 7.
std::string StatusTranslator::translateCharacters(std::string_view subject) {
  std::string out;
  out.reserve(subject.size());
  std::size_t at = 0;
  while (true) {
    const std::size_t mark = subject.find("&#", at);
    if (mark == std::string_view::npos) break;
    const std::size_t semicolon = subject.find(';', mark + 2);
    if (semicolon == std::string_view::npos) break;  // no closing ";": the rest stays as it is
    out.append(subject.substr(at, mark - at));
    const std::string_view number = subject.substr(mark + 2, semicolon - mark - 2);
    std::size_t digits = 0;
    while (digits < number.size() && number[digits] >= '0' && number[digits] <= '9') ++digits;
    char32_t code = 0;
    if (digits > kMaxReferenceDigits) {
      code = kReplacement;
    } else {
      for (std::size_t i = 0; i < digits; ++i) code = code * 10 + static_cast<char32_t>(number[i] - '0');
    }
    appendCodePoint(out, code);
    // Decoded output is not scanned again: "&#38;#39;" yields the literal text "&#39;", not an
    // apostrophe.
    at = semicolon + 1;
  }
  out.append(subject.substr(at));
  return out;
}

// Checks the type at each level before descending, so malformed JSON or a null responseData gives
// nullopt. An empty translatedText still counts as a translation.
std::optional<std::string> StatusTranslator::translatedTextOf(std::string_view body) {
  auto reply = JSONValue(body);
  if (!reply || !reply->isDictionary()) return std::nullopt;
  const auto* data = reply->asDictionary()->get("responseData");
  if (!data || !data->isDictionary()) return std::nullopt;
  const auto* translated = data->asDictionary()->get("translatedText");
  if (!translated || !translated->isString()) return std::nullopt;
  return translateCharacters(*translated->asString());
}

}  // namespace veltrin
