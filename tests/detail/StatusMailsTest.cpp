// Every mail the program hands over of a status (from the detail, the status pane and the search pane) and
// of a conversation, built from hostile statuses and names: the subject isolates each name, so whatever
// direction a name leaves open ends with it and the rest reads in order; the HTML body keeps its attributes
// apart and each link whole (a tag's search link escapes its number sign). Handed to the desktop's mail
// program (the mailto address the display builds, read back), the body is the text a person reads: the
// author with the address of their page, which the stand-in answers, the status's words, its time and the
// "Sent via" line, within the length a program may be started with.
#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include <httplib.h>

#include "Classes/api/StringUtils.h"
#include "Classes/detail/ConversationViewController.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/store/MyStatusMini.h"
#include "Classes/timeline/StatusMail.h"
#include "Classes/timeline/StatusPageRenderer.h"
#include "SampleMessage.h"
#include "SampleStatus.h"
#include "platform/display/DesktopPickers.h"
#include "platform/display/MailtoAddress.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/TestDriver.h"
#include "support/BidiReference.h"
#include "support/HostileStatuses.h"
#include "support/ServiceFixture.h"
#include "support/StandInAddress.h"

namespace veltrin {
namespace {

using platform::foundation::Value;
using platform::ui::MailComposeViewController;
namespace text = platform::foundation::text;

struct Mail {
  std::string kind, subject, body;
};

// Names a hostile or careless person may take, each leaving something of direction open.
const std::vector<std::string>& hostileNames() {
  static const std::vector<std::string> names = {
      "\u202Eopen override", "\u202Bopen embedding", "\u2067open isolate", "stray pop\u2069 then \u202Eoverride",
      "\u05E9\u05DC\u05D5\u05DD", "\u202E\u2069\u2069\u202E"};
  return names;
}

// Whether what follows the subject reads left to right, in order, as the subject's own words do.
::testing::AssertionResult endsInOrder(const std::string& subject) {
  const std::string tail = " (@veltrin_demo)";
  const std::string line = subject + tail;
  const auto length = text::utf16Length(line);
  const platform::foundation::Range tailRange{length - text::utf16Length(tail), text::utf16Length(tail)};
  for (const auto& run : testing::BidiReference::visualRuns(line, {0, length})) {
    const bool overlaps = run.range.location < tailRange.end() && tailRange.location < run.range.end();
    if (overlaps && run.rightToLeft) return ::testing::AssertionFailure() << "what follows reads right to left";
  }
  return ::testing::AssertionSuccess();
}

// What is wrong with a mail's body: attributes run together, or a link not whole.
std::vector<std::string> bodyFaults(const std::string& body, const std::string& tag) {
  std::vector<std::string> faults;
  // A quoted value with the next attribute's name right after its closing quote.
  static const std::regex together(R"re(=\s*("[^"]*"|'[^']*')[A-Za-z-]+\s*=)re");
  if (std::regex_search(body, together)) faults.push_back("attributes run together");
  static const std::regex href(R"re(href\s*=\s*["']([^"']*)["'])re");
  bool tagLink = false;
  for (auto it = std::sregex_iterator(body.begin(), body.end(), href); it != std::sregex_iterator(); ++it) {
    const std::string link = (*it)[1];
    if (std::count(link.begin(), link.end(), '#') > 1) faults.push_back("a raw # inside " + link);
    if (link.find_first_of(" \t\n") != std::string::npos) faults.push_back("a blank inside " + link);
    if (const auto query = link.find("#search?q="); query != std::string::npos) {
      auto decoded = text::replacePercentEscapes(link.substr(query + 10));
      if (decoded && *decoded == tag) tagLink = true;
    }
  }
  if (!tag.empty() && !tagLink) faults.push_back("no search link for " + tag);
  return faults;
}

// The mail as the desktop's mail program is handed it: subject and body read back from the mailto address.
class HandedOver {
 public:
  HandedOver() {
    platform::ui::TestDriver::reset();
    platform::display::DesktopPickers::install();
    platform::display::DesktopPickers::setMailHandOver([this](const std::string& mailto, const std::vector<std::string>&) {
      mailto_ = mailto;
      return true;
    });
  }
  ~HandedOver() {
    platform::display::DesktopPickers::setMailHandOver({});
    platform::display::DesktopPickers::uninstall();
    platform::ui::TestDriver::reset();
  }
  std::optional<Mail> of(const Mail& built) {
    mailto_.clear();
    auto sheet = std::make_shared<MailComposeViewController>();
    sheet->setSubject(built.subject);
    sheet->setMessageBody(built.body, true);
    sheet->beginAppearanceTransition(true, false);
    sheet->endAppearanceTransition(false);
    platform::foundation::RunLoop::main().runUntil([&] { return !mailto_.empty(); }, 10);
    auto field = [&](const std::string& name) -> std::optional<std::string> {
      const auto at = mailto_.find(name + "=");
      if (at == std::string::npos) return std::nullopt;
      const auto start = at + name.size() + 1, end = mailto_.find('&', start);
      return text::replacePercentEscapes(mailto_.substr(start, end == std::string::npos ? std::string::npos : end - start));
    };
    auto subject = field("subject"), body = field("body");
    if (!subject || !body) return std::nullopt;
    return Mail{built.kind, *subject, *body};
  }
  // The whole address the last mail was handed over as.
  const std::string& address() const { return mailto_; }

 private:
  std::string mailto_;
};

// The mails of `status` by `screenName`, as each screen builds them with the hosts configured now.
std::vector<Mail> mailsOf(const std::string& name, const std::string& screenName, const std::string& status) {
  const std::string web = StatusMail::webHost(), page = StatusMail::authorPage(screenName);
  const std::string product = "http://product.example/";
  std::vector<Mail> mails;
  const std::string paneText = StatusPageRenderer::parseWebContentEmail(StatusPageRenderer::Pane::Home, status,
                                                                        "Wed Aug 27 13:08:45 +0000 2008", 1, web);
  mails.push_back({"the status pane's", StatusMail::subject(name, screenName),
                   StatusMail::body(StatusMail::box("http://img.example/a.png", name, screenName, paneText, page), product)});
  const std::string searchText = StatusPageRenderer::parseWebContentEmail(StatusPageRenderer::Pane::Search, status,
                                                                          "Wed Aug 27 13:08:45 +0000 2008", 1, web);
  mails.push_back({"the search pane's", StatusMail::subject(std::nullopt, screenName),
                   StatusMail::body(StatusMail::box("http://img.example/a.png", std::nullopt, screenName, searchText, page),
                                    product)});
  Value value = testing::sampleStatus(screenName, status);
  value.asDictionary()->get("user")->asDictionary()->set("name", Value(name));
  auto detail = TweetViewController::initWithStatus(std::make_shared<MyStatusMini>(value));
  mails.push_back({"the detail's", detail->tweetMailSubject(), detail->tweetMailBody()});
  auto conversation = std::make_shared<ConversationViewController>();
  conversation->setCurrentContact(screenName);
  Value message = testing::message("1", screenName, "me", escapeHTML(status));
  message.asDictionary()->get("sender")->asDictionary()->set("name", Value(name));
  conversation->setMessages(std::make_shared<Conversation>(Conversation{message}));
  mails.push_back({"the conversation's", conversation->mailSubject(), conversation->mailBody()});
  return mails;
}

TEST(StatusMailsTest, SubjectsIsolateNamesAndBodiesKeepAttributesApartAndLinksWhole) {
  HandedOver desktop;
  std::vector<std::string> statuses = {"see #tagQ13 at www.example.com/a or mailto:someone@example.com"};
  for (const auto& hostile : testing::HostileStatuses::all()) statuses.push_back(hostile.hostile + " #tagQ13");
  std::vector<std::pair<std::string, std::string>> people;
  for (const std::string& name : hostileNames()) people.emplace_back(name, "veltrin_demo");
  people.emplace_back("Plain Name", "\u202Eveltrin_demo");
  for (const auto& [name, screenName] : people) {
    for (const std::string& status : statuses) {
      for (const Mail& built : mailsOf(name, screenName, status)) {
        SCOPED_TRACE(built.kind + " mail, name " + name + ", screen name " + screenName + ", status " + status);
        auto handed = desktop.of(built);
        ASSERT_TRUE(handed) << "nothing handed to the desktop";
        EXPECT_EQ(handed->subject, built.subject);
        EXPECT_TRUE(endsInOrder(handed->subject)) << handed->subject;
        EXPECT_EQ(bodyFaults(built.body, "#tagQ13"), std::vector<std::string>{});
      }
    }
  }
}

// A line break or another control character in a name or a screen name becomes a space in every mail's
// subject: the subject the mail program is handed is one line, the words either side kept apart.
TEST(StatusMailsTest, ASubjectIsOneLineWhateverBreaksANameHolds) {
  HandedOver desktop;
  const std::pair<const char*, const char*> breaks[] = {
      {"line feed", "\n"}, {"carriage return and line feed", "\r\n"}, {"tab", "\t"}, {"escape", "\x1B"},
      {"delete", "\x7F"},  {"next line", "\u0085"},                     {"line separator", "\u2028"},
      {"paragraph separator", "\u2029"},
  };
  const auto isOneLine = [](const std::string& subject) {
    for (std::size_t i = 0; i < subject.size(); ++i) {
      const auto byte = static_cast<unsigned char>(subject[i]);
      if (byte < 0x20 || byte == 0x7F) return false;
      if (byte == 0xC2 && i + 1 < subject.size() && static_cast<unsigned char>(subject[i + 1]) <= 0x9F) return false;
      if (subject.compare(i, 3, "\u2028") == 0 || subject.compare(i, 3, "\u2029") == 0) return false;
    }
    return true;
  };
  for (const auto& [what, lineBreak] : breaks) {
    const std::string name = std::string("Two") + lineBreak + "Lines";
    const std::string screenName = std::string("veltrin") + lineBreak + "demo";
    for (const Mail& built : mailsOf(name, screenName, "a status")) {
      SCOPED_TRACE(built.kind + " mail, a name with a " + what);
      auto handed = desktop.of(built);
      ASSERT_TRUE(handed) << "nothing handed to the desktop";
      EXPECT_TRUE(isOneLine(handed->subject)) << handed->subject;
      const std::string spaced = built.kind == "the conversation's" || built.kind == "the search pane's" ? "veltrin" : "Two";
      EXPECT_NE(handed->subject.find(spaced + (std::string(lineBreak) == "\r\n" ? "  " : " ")), std::string::npos)
          << handed->subject;
    }
  }
}

// Markup, or a character reference, that a mail program showing a text body would show as it is.
std::vector<std::string> markupIn(const std::string& body) {
  std::vector<std::string> found;
  static const std::regex tag(R"re(<\s*/?\s*[A-Za-z][A-Za-z0-9]*(\s[^>]*)?/?>)re"), reference(R"re(&(#[0-9]+|#x[0-9A-Fa-f]+|[A-Za-z]+);)re");
  for (const auto* pattern : {&tag, &reference})
    for (auto it = std::sregex_iterator(body.begin(), body.end(), *pattern); it != std::sregex_iterator(); ++it)
      found.push_back(it->str());
  return found;
}

class StandInMailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(service_.start(&error)) << error;
    address_.pointAt(service_);
  }
  void TearDown() override { address_.restore(); }
  // The status of the stand-in's reply to `page` (an address on its https host) and the page it brings.
  std::pair<int, std::string> fetch(const std::string& page) {
    const std::string prefix = "https://" + service_.tlsHost();
    if (page.rfind(prefix + "/", 0) != 0) return {0, "not on the stand-in's https host: " + page};
    httplib::SSLClient client("127.0.0.1", std::stoi(service_.tlsHost().substr(service_.tlsHost().find(':') + 1)));
    client.set_ca_cert_path(service_.caPath().c_str());
    auto reply = client.Get(page.substr(prefix.size()));
    if (!reply) return {0, "no answer from " + page};
    return {reply->status, reply->body};
  }

  testing::ServiceFixture service_;
  testing::StandInAddress address_;
};

TEST_F(StandInMailsTest, TheMailProgramIsHandedTextThatNamesTheAuthorWhosePageAnswers) {
  HandedOver desktop;
  const std::string screenName = service_.demoAccounts().at(0).screenName;
  const std::string words = "Tea & cake < 3 > 2, \"five\" o'clock";
  for (const Mail& built : mailsOf("Farah Name", screenName, words + " with @ann #tagQ13")) {
    SCOPED_TRACE(built.kind + " mail");
    auto handed = desktop.of(built);
    ASSERT_TRUE(handed) << "nothing handed to the desktop";
    const std::string& body = handed->body;
    EXPECT_EQ(markupIn(body), std::vector<std::string>{}) << body;
    EXPECT_LE(desktop.address().size(), platform::display::MailtoAddress::kMaxLength);
    EXPECT_NE(body.find(words), std::string::npos) << body;
    EXPECT_NE(body.find("13:08:45"), std::string::npos) << "no time: " << body;
    EXPECT_NE(body.find("\r\nSent via Veltrin <http"), std::string::npos) << body;
    if (built.kind != "the search pane's") {
      EXPECT_NE(body.find("Farah Name"), std::string::npos) << body;
    }
    // The author, and in brackets the address of their page.
    const std::string author = "@" + screenName + " <";
    const auto at = body.find(author);
    ASSERT_NE(at, std::string::npos) << body;
    const auto from = at + author.size(), end = body.find('>', from);
    ASSERT_NE(end, std::string::npos) << body;
    const auto [status, page] = fetch(body.substr(from, end - from));
    EXPECT_EQ(status, 200) << page;
    EXPECT_NE(page.find("@" + screenName), std::string::npos) << page;
  }
}

// A conversation too long for one address keeps its newest messages whole, each with its sender, and says
// that more followed: the mail program is started with the address, never refused it.
TEST_F(StandInMailsTest, AConversationTooLongForOneAddressKeepsItsNewestMessagesWhole) {
  HandedOver desktop;
  const std::string screenName = service_.demoAccounts().at(0).screenName;
  Conversation messages;
  for (int i = 0; i < 400; ++i) {
    std::string text = "message " + std::to_string(i) + " ";
    while (text.size() < 280) text += "\u00e9t\u00e9 ";
    Value message = testing::message(std::to_string(1000 - i), screenName, "me", escapeHTML(text));
    message.asDictionary()->get("sender")->asDictionary()->set("name", Value("Farah Name"));
    messages.push_back(message);
  }
  auto conversation = std::make_shared<ConversationViewController>();
  conversation->setCurrentContact(screenName);
  conversation->setMessages(std::make_shared<Conversation>(messages));
  auto handed = desktop.of({"the conversation's", conversation->mailSubject(), conversation->mailBody()});
  ASSERT_TRUE(handed) << "nothing handed to the desktop";
  EXPECT_LE(desktop.address().size(), platform::display::MailtoAddress::kMaxLength);
  const std::string& body = handed->body;
  EXPECT_EQ(body.rfind("\u2068Farah Name\u2069 (@", 0), 0u) << body.substr(0, 200);
  EXPECT_NE(body.find("message 0 "), std::string::npos);
  EXPECT_NE(body.find("message 40 "), std::string::npos) << "less kept than fits";
  EXPECT_EQ(body.find("message 399 "), std::string::npos);
  ASSERT_GE(body.size(), 5u);
  EXPECT_EQ(body.substr(body.size() - 5), "\r\n\u2026");
}

}  // namespace
}  // namespace veltrin
