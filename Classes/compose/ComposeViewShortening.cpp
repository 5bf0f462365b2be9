// The composer's shrink button: every link of the text to the chosen shortener, each short link put in
// place of the first remaining occurrence of its long one.
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "BitLy.h"
#include "Classes/store/TweetPatterns.h"
#include "ComposeAppServices.h"
#include "ComposeView.h"
#include "TinyURL.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TextView.h"

namespace veltrin {

namespace {

// Compared with the stored integer "UrlShorteningService" in editWithURL. A value other than 0 or
// 1 matches neither case there, so no link is sent.
enum Shortener { kBitLy = 0, kTinyURL = 1 };

std::string trimmedLink(const std::string& link) {
  std::size_t begin = link.find_first_not_of(" \t\r\n");
  // A blank link comes back empty. Without this return, begin would be npos and substr would
  // throw.
  if (begin == std::string::npos) return {};
  // The length counts both ends: for " ab " begin is 1 and the last kept index is 2, so 2 - 1 + 1
  // = 2 characters are taken.
  return link.substr(begin, link.find_last_not_of(" \t\r\n") - begin + 1);
}

}  // namespace

// Gives the matches in text order with duplicates kept, so a link written twice leads to two
// requests and two replacements. A pattern that doesn't compile gives an empty list.
std::vector<std::string> ComposeView::linksIn(const std::string& text) {
  static const icu::UnicodeString pattern = icu::UnicodeString::fromUTF8(tweet_patterns::kCompactLink);
  std::vector<std::string> links;
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> regex(icu::RegexPattern::compile(pattern, 0, error));
  if (U_FAILURE(error)) return links;
  icu::UnicodeString body = icu::UnicodeString::fromUTF8(text);
  // The matcher works on body and regex without owning them, so both must outlive it.
  std::unique_ptr<icu::RegexMatcher> matcher(regex->matcher(body, error));
  while (U_SUCCESS(error) && matcher->find()) {
    std::string link;
    matcher->group(error).toUTF8String(link);
    links.push_back(link);
  }
  return links;
}

std::size_t ComposeView::shorteningRequests() const {
  std::size_t live = 0;
  for (const auto& weak : shorteners_) live += weak.expired() ? 0 : 1;
  return live;
}

void ComposeView::processLinks() {
  setSendEnabled(false);
  setBlackWindowShown(true);
  showNotice("Shortening");
  // A timer left from an earlier press would otherwise dismiss the notice of this one too early.
  if (shorteningTimer_) shorteningTimer_->invalidate();
  std::weak_ptr<ComposeView> weak = self();
  shorteningTimer_ = platform::foundation::Timer::schedule(kShorteningSeconds, false, [weak](platform::foundation::Timer&) {
    if (auto composer = weak.lock()) composer->dismissError();
  });
  // The links are collected before the first request goes out, so text changed by an early answer
  // doesn't disturb the loop.
  for (const std::string& link : linksIn(TweetText_->text())) editWithURL(link);
}

void ComposeView::editWithURL(const std::string& given) {
  const std::string link = trimmedLink(given);
  if (TweetText_->text().empty()) return;
  std::weak_ptr<LinkShortenerDelegate> target = std::static_pointer_cast<LinkShortenerDelegate>(self());
  // Entries of finished clients stay in the list until this sweep; shorteningRequests skips them
  // when it counts. The list holds weak references and doesn't keep a client alive itself.
  std::erase_if(shorteners_, [](const std::weak_ptr<ServiceConnection>& w) { return w.expired(); });
  switch (platform::foundation::UserDefaults::standardUserDefaults().integerForKey("UrlShorteningService")) {
    case kTinyURL: {
      if (!TinyURL::needToDecode(link)) return;
      auto client = std::make_shared<TinyURL>(target);
      shorteners_.push_back(client);
      client->encode(link);
      break;
    }
    case kBitLy: {
      if (!BitLy::needToDecode(link)) return;
      auto client = std::make_shared<BitLy>(target);
      shorteners_.push_back(client);
      client->encode(link);
      break;
    }
    default:
      break;
  }
}

void ComposeView::replaceLink(const std::string& shortLink, const std::string& longLink) {
  std::string text = TweetText_->text();
  // Searching for an empty string finds position 0 and would insert the short link at the front,
  // so an empty long link counts as not found. If the person has removed the link meanwhile, only
  // the character count is refreshed.
  std::size_t at = longLink.empty() ? std::string::npos : text.find(longLink);
  if (at != std::string::npos) {
    text.replace(at, longLink.size(), shortLink);
    TweetText_->setText(text);
    const std::size_t start = platform::foundation::text::utf16Offset(text, at);
    TweetText_->setSelectedRange({start == 0 ? 0 : start - 1, 0});
  }
  countCharacters();
}

void ComposeView::encodeTinyURLDidSucceed(const std::string& shortLink, const std::string& longLink) {
  replaceLink(shortLink, longLink);
}

void ComposeView::encodeBitLyDidSucceed(const std::string& shortLink, const std::string& longLink) {
  replaceLink(shortLink, longLink);
}

void ComposeView::tinyURLDidFail(TinyURL&, const std::string&) { shorteningFailed("tinyUrl Error"); }

void ComposeView::BitLyDidFail(BitLy&, const std::string&) { shorteningFailed(BitLy::shortDomain() + " Error"); }

void ComposeView::shorteningFailed(const std::string& title) {
  // Left up, "Shortening" would make the panel drop the failure, and its timer would then cut the failure
  // short; the failure's own dismissal ends the shortening state instead.
  if (shorteningTimer_ && shorteningTimer_->isValid()) {
    shorteningTimer_->invalidate();
    hideNotice();
  }
  startNotice(title, kErrorSeconds, &ComposeView::dismissError);
}

}  // namespace veltrin
