// The stand-in folds the letter case of what it compares and what it makes (list slugs, search words,
// language codes, glossary words) by ASCII alone, whatever locale its process runs in: a Turkish one keeps
// "I" and "i" apart in the C library's case functions.
#include <gtest/gtest.h>

#include <algorithm>

#include "HarnessSuite.h"
#include "service/AsciiCase.h"
#include "service/PercentEncoding.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"

namespace veltrin::service::testing {
namespace {

using nlohmann::json;
using veltrin::testing::ScopedLocale;

// All locales run against one service, started before the first test, so lists and posts made
// under one locale are still there under the next.
class LetterCaseInEveryLocale : public HarnessSuite, public ::testing::WithParamInterface<std::string> {
 protected:
  // The locale's place among those checked: what each run makes is its own in the shared service.
  std::string runNumber() const {
    // GetParam() comes from this same list, so it is found; the first locale gives "0", the second
    // "1". Tests put the number into names and texts to tell their own data from that of earlier
    // runs.
    const auto& people = ScopedLocale::people();
    return std::to_string(std::find(people.begin(), people.end(), GetParam()) - people.begin());
  }
  json translate(const std::string& pair, const std::string& text) {
    Reply reply = h().raw("GET", "/translate/ajax/services/language/translate?v=1.0&langpair=" +
                                     PercentEncoding::encode(pair) + "&q=" + PercentEncoding::encode(text), {});
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json();
  }
};

TEST_P(LetterCaseInEveryLocale, TheHelpersFoldAsciiLettersOnly) {
  ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  EXPECT_EQ(asciiLowercase("IDEAS In \xC4\xB0stanbul"), "ideas in \xC4\xB0stanbul");
  EXPECT_EQ(asciiUppercase("io, Delete \xC4\xB1"), "IO, DELETE \xC4\xB1");
}

TEST_P(LetterCaseInEveryLocale, ANewListsSlugIsItsNameInLowerCase) {
  ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  const auto me = account(0);
  // For run 2 the name "Ideas In 2" must give the slug "ideas-in-2". Both words start with "I",
  // the letter a Turkish lowercase would turn into something else.
  Reply created = h().post(h().demoSigner(0), "/1/" + me.screenName + "/lists.json",
                           {{"name", "Ideas In " + runNumber()}, {"mode", "public"}});
  ASSERT_EQ(created.status, 200) << created.body;
  EXPECT_EQ(created.json()["slug"], "ideas-in-" + runNumber());
}

TEST_P(LetterCaseInEveryLocale, SearchWordsMatchInAnyAsciiCase) {
  ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  const std::string text = "Istanbul IDEAS run" + runNumber();
  Reply posted = h().post(h().demoSigner(0), "/1/statuses/update.json", {{"status", text}});
  ASSERT_EQ(posted.status, 200) << posted.body;
  const std::string id = posted.json()["id_str"].get<std::string>();
  // One query lowers the capitals of the post and the other raises its small letters, so folding
  // is needed in both directions.
  for (const std::string& q : {"istanbul ideas run" + runNumber(), "ISTANBUL Ideas RUN" + runNumber()}) {
    SCOPED_TRACE(q);
    Reply reply = h().post(h().demoSigner(0), "/search.json", {{"q", q}, {"rpp", "200"}});
    ASSERT_EQ(reply.status, 200) << reply.body;
    std::vector<std::string> ids;
    // The results are copied out first: json() returns a temporary, and a loop directly over its
    // member would outlive it.
    const json results = reply.json()["results"];
    for (const auto& r : results) ids.push_back(r["id_str"].get<std::string>());
    // Posts of other runs may match too, so the test looks for its own id anywhere in the results
    // and not just in first place.
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << reply.body;
  }
}

TEST_P(LetterCaseInEveryLocale, TranslationReadsLanguageCodesAndWordsInAnyAsciiCase) {
  ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  struct Case {
    const char* pair;
    const char* text;
    const char* translated;
  };
  // Capitals in either code, a pair without a source language and a region after the target must
  // all find the glossary. "I" and "i" both have to match the same English word, which a Turkish
  // case function would prevent.
  const Case cases[] = {{"en|de", "I", "Ich"}, {"EN|IT", "I", "Io"}, {"|IT", "i", "io"}, {"|DE-CH", "I", "Ich"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pair) + " " + c.text);
    json reply = translate(c.pair, c.text);
    ASSERT_EQ(reply["responseStatus"], 200) << reply;
    EXPECT_EQ(reply["responseData"]["translatedText"], c.translated);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, LetterCaseInEveryLocale, ::testing::ValuesIn(ScopedLocale::people()),
                         [](const auto& info) { return ScopedLocale::testName(info.param); });

}  // namespace
}  // namespace veltrin::service::testing
