/*
 * Expands texts that contain macros and compares the result with a literal or, for dates, with
 * what GNU date prints for the same instant, zone and locale. Most tests pass a bare string
 * through expand, which has the controller rewrite it; the include tests first add groups, because
 * included snippets are looked up by abbreviation in the store, and some of them start from a
 * stored snippet through expandSnippet. The clock stands at a fixed instant, while the pasteboard
 * is shared, so a test sets it before relying on it. The date tests need a date command that
 * understands GNU options.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "SXDelegateController.h"
#include "SXStringByDeletingFirstOccurenceOfString.h"
#include "SnippetTestSupport.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/Range.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Pasteboard.h"

namespace veltrin::testing {
namespace {

using platform::foundation::NotFound;
using platform::ui::Pasteboard;
namespace text = platform::foundation::text;

class MacroExpansionTest : public SnippetEngineTest {
 protected:
  // GNU date's text for the fixed instant moved by `seconds`, in the test zone and the C locale.
  static std::string gnuDate(const std::string& format, long long seconds = 0, const std::string& relative = "") {
    std::string when = "@" + std::to_string(static_cast<long long>(kFixedNow) + seconds);
    std::string command = "TZ=" + std::string(kZone) + " LC_ALL=C date -d '" + when + "' +'" + format + "'";
    // GNU date does not combine an "@seconds" date with words such as "+1 day". The inner call
    // therefore turns the instant into local date and time first, and the outer one applies the
    // relative words to that. The format stands in single quotes in the shell and must not contain
    // one.
    if (!relative.empty())
      command = "TZ=" + std::string(kZone) + " LC_ALL=C date -d \"" + relative + " $(TZ=" + kZone + " date -d '" +
                when + "' '+%Y-%m-%d %H:%M:%S')\" +'" + format + "'";
    return run(command);
  }
  std::string expand(const std::string& text, std::size_t* cursor = nullptr, int mode = 0,
                     const std::string& abbreviation = "") {
    // The controller edits the string in place, so it works on a copy. With the default mode 0 and
    // an empty abbreviation the letter case is left alone.
    std::string t = text;
    controller_->formatPlainText(t, nullptr, cursor, nullptr, abbreviation, mode);
    return t;
  }
  std::string expandSnippet(const std::shared_ptr<SXSnippet>& s, const std::string& typed) {
    std::size_t cursor = NotFound;
    return controller_->pasteSnippet(s, typed, s->abbreviationMode(), 2, nullptr, &cursor).value_or("<none>");
  }
  std::shared_ptr<SXDelegateController> controller_ = std::make_shared<SXDelegateController>();
};

TEST_F(MacroExpansionTest, DateCodesMatchGnuDate) {
  // The codes with a 1, and %e, print without a leading zero, which GNU date writes with a minus
  // sign: "%1m" is checked against "%-m".
  struct Case {
    const char* code;
    const char* gnu;
  } cases[] = {
      {"%Y", "%Y"},   {"%y", "%y"},  {"%B", "%B"},   {"%b", "%b"},   {"%m", "%m"},  {"%1m", "%-m"}, {"%A", "%A"},
      {"%a", "%a"},   {"%d", "%d"},  {"%e", "%-d"},  {"%H", "%H"},   {"%I", "%I"},  {"%1H", "%-H"}, {"%1I", "%-I"},
      {"%M", "%M"},   {"%1M", "%-M"}, {"%S", "%S"},  {"%1S", "%-S"}, {"%p", "%p"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.code), gnuDate(c.gnu)) << c.code;
  EXPECT_EQ(expand("%A, %B %e, %Y at %1I:%M %p"), gnuDate("%A, %B %-d, %Y at %-I:%M %p"));
}

TEST_F(MacroExpansionTest, DateOffsetsCountFromTheBaseDate) {
  struct Case {
    // An offset acts on the codes to its right, so "%A%@+1D" prints the unmoved weekday. Of
    // several numbers before one unit the last counts: "%@+1+2D" moves by 2 days, not 3.
    // Characters that mean nothing before the number are skipped, as in "+x2D".
    std::string text;
    std::string gnuFormat;
    std::string relative;
  } cases[] = {
      {"%@+1D%A", "%A", "+1 day"},
      {"%A%@+1D", "%A", ""},
      {"%@+1D%@+2h%H", "%H", "+2 hours"},
      {"%@+1+2D%A", "%A", "+2 days"},
      {"%@-1Y%Y", "%Y", "-1 year"},
      {"%@+3M%B", "%B", "+3 months"},
      {"%@+90m%1H:%M", "%-H:%M", "+90 minutes"},
      {"%@-30s%M:%S", "%M:%S", "-30 seconds"},
      {"%@+x2D%A", "%A", "+2 days"},
      {"%@+2q%A", "q%A", ""},  // an unknown unit ends the offset and stays as text
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.text), gnuDate(c.gnuFormat, 0, c.relative)) << c.text;
}

TEST_F(MacroExpansionTest, LiteralPercentClipboardAndCursor) {
  Pasteboard::generalPasteboard().setString("PASTED");
  struct Case {
    std::string text;
    std::string expansion;
    // Counted in characters, not bytes: in the last row the caret is at 5 although the e with its
    // accent takes two bytes. Where there is no mark, NotFound is expected. Of two marks the first
    // sets the caret and is removed, and the second stays as text.
    std::size_t cursor;
  } cases[] = {
      {"100%", "100%", NotFound},
      {"50% off", "50% off", NotFound},
      {"%%d", "%d", NotFound},
      {"a %% b", "a % b", NotFound},
      {"%clipboard", "PASTED", NotFound},
      {"%Clipboardx", "PASTEDx", NotFound},
      {"[%PASTEBOARD]", "[PASTED]", NotFound},
      {"Dear %|,", "Dear ,", 5},
      {"a%|b%|c", "ab%|c", 1},
      {"%@+5", "", NotFound},
      {"x%@", "x", NotFound},
      {"%", "%", NotFound},
      {"caf\xC3\xA9 %|\xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80", 5},
  };
  for (const auto& c : cases) {
    // Starts at a value that no row expects, so a call that left the variable untouched would fail
    // even in the rows without a mark.
    std::size_t cursor = 7;
    EXPECT_EQ(expand(c.text, &cursor), c.expansion) << c.text;
    EXPECT_EQ(cursor, c.cursor) << c.text;
  }
  // An empty pasteboard gives empty text; the macro itself must not remain.
  Pasteboard::generalPasteboard().setStrings({});
  EXPECT_EQ(expand("[%clipboard]"), "[]");
}

// A free function without engine state, so no fixture is used. An empty target leaves the string
// as it is, and the last row checks that characters of several bytes beside the mark stay whole.
TEST(SXStringByDeletingFirstOccurenceOfStringTest, DeletesOnlyTheFirstOccurrence) {
  struct Case {
    std::string string, target, result;
  } cases[] = {
      {"a%|b%|c", "%|", "ab%|c"}, {"abc", "x", "abc"},  {"abc", "", "abc"},
      {"", "%|", ""},             {"%|", "%|", ""},     {"\xC3\xA9%|\xC3\xA9", "%|", "\xC3\xA9\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(SXStringByDeletingFirstOccurenceOfString(c.string, c.target), c.result) << c.string;
}

// A program that never chose a zone follows the host's, and each expansion reads it afresh. The host's zone
// is changed in a child process of its own, so that nothing else sees the changed environment.
TEST_F(MacroExpansionTest, DatesFollowTheHostZoneWhenItChanges) {
  // In this style the child starts the test program anew instead of going on from a plain fork,
  // which matters when other threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Both times are the same instant: 15:09 in London is 00:09 on the next day in Tokyo, nine hours
  // ahead. The default zone is reset first so that TZ decides, and the second expansion must
  // notice the change without another reset.
  EXPECT_EXIT(
      {
        platform::foundation::TimeZone::resetDefault();
        ::setenv("TZ", "Asia/Tokyo", 1);
        std::string first = expand("%H:%M");
        ::setenv("TZ", "Europe/London", 1);
        std::string second = expand("%H:%M");
        std::fprintf(stderr, "expanded %s then %s\n", first.c_str(), second.c_str());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "expanded 00:09 then 15:09");
}

TEST_F(MacroExpansionTest, CaseFollowsTheTypedAbbreviation) {
  struct Case {
    std::string text;
    std::string typed;
    // Only mode 2 adapts the case. A first capital raises the first letter, and all capitals raise
    // the whole text, but a single "S" counts as a first capital. Text that already starts with a
    // capital stays as written, even for "SIG".
    int mode;
    std::string expansion;
  } cases[] = {
      {"best regards", "Sig", 2, "Best regards"}, {"best regards", "SIG", 2, "BEST REGARDS"},
      {"best regards", "sig", 2, "best regards"}, {"best regards", "S", 2, "Best regards"},
      {"Best regards", "sig", 2, "Best regards"}, {"Best regards", "SIG", 2, "Best regards"},
      {"best regards", "SIG", 1, "best regards"}, {"\xC3\xA9t\xC3\xA9", "Ete", 2, "\xC3\x89t\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.text, nullptr, c.mode, c.typed), c.expansion) << c.typed;
}

TEST_F(MacroExpansionTest, IncludedSnippets) {
  addGroup({{"sig", "Best regards"}, {"loop", "a%snippet:loop%b"}, {"ping", "(%snippet:pong%)"},
            {"pong", "[%snippet:ping%]"}, {"outer", "<%snippet:sig%>"}},
           2);
  struct Case {
    // An unknown abbreviation leaves the macro in the text as typed. The keyword may be in
    // capitals, and included text is expanded in turn, so "outer" brings in "sig".
    std::string text;
    std::string expansion;
  } cases[] = {
      {"%snippet:sig%!", "Best regards!"},
      {"%SNIPPET:sig%", "Best regards"},
      {"%snippet:none%", "%snippet:none%"},
      {"%snippet:outer%", "<Best regards>"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand(c.text), c.expansion) << c.text;
  auto& groups = store().snippetGroups();
  // A snippet that is already being expanded adds nothing when it is included again: "loop" keeps
  // its own a and b. For "ping" the round trip goes through "pong" and stops there, which leaves
  // both pairs of brackets with nothing inside.
  EXPECT_EQ(expandSnippet(groups[0]->snippets()[1], "loop"), "ab");
  EXPECT_EQ(expandSnippet(groups[0]->snippets()[2], "ping"), "([])");
}

TEST_F(MacroExpansionTest, DeepAndGrowingIncludesStop) {
  std::vector<SnippetSpec> chain;
  for (int i = 0; i < 1000; ++i)
    chain.push_back({"c" + std::to_string(i), "<%snippet:c" + std::to_string(i + 1) + "%>"});
  std::vector<SnippetSpec> doubling;
  // Each step adds 1000 characters and two further includes, so the text doubles per level. A
  // limit of 32 levels alone would still allow more than four trillion characters, which is why
  // size needs a bound of its own.
  for (int i = 0; i < 40; ++i) {
    std::string next = "%snippet:d" + std::to_string(i + 1) + "%";
    doubling.push_back({"d" + std::to_string(i), std::string(1000, 'x') + next + next});
  }
  addGroup(chain, 2);
  addGroup(doubling, 2);
  auto& groups = store().snippetGroups();
  std::string deep = expandSnippet(groups[0]->snippets()[0], "c0");
  // c0 to c31 are expanded, 32 levels with one bracket on each side, and the include of c32 stays
  // as text.
  EXPECT_EQ(deep, std::string(32, '<') + "%snippet:c32%" + std::string(32, '>'));
  std::string grown = expandSnippet(groups[1]->snippets()[0], "d0");
  // The bound is 4 x 1,048,576 = 4,194,304 bytes. The includes that remain show that expansion
  // stopped partway and kept what it had.
  EXPECT_LT(grown.size(), 4u << 20);
  EXPECT_NE(grown.find("%snippet:d"), std::string::npos);
}

TEST_F(MacroExpansionTest, HostileTextsExpandWithoutHarm) {
  std::string many;
  for (int i = 0; i < 10000; ++i) many += "%%";
  std::string unpaired = "a\xED\xA0\x80" "b";  // a lone surrogate in the bytes
  // The length is given because the string has a zero byte in the middle and would otherwise end
  // after "x".
  std::string withNull("x\0%y", 4);
  EXPECT_EQ(expand(many), std::string(10000, '%'));
  // These lines ask just that the call returns; what it makes of such text is left open.
  EXPECT_NO_FATAL_FAILURE(expand(unpaired));
  EXPECT_NO_FATAL_FAILURE(expand(withNull));
  EXPECT_NO_FATAL_FAILURE(expand("%snippet:"));
  EXPECT_NO_FATAL_FAILURE(expand("x%snippet:sig"));
  EXPECT_NO_FATAL_FAILURE(expand("%snippet:%"));
  EXPECT_EQ(expand("%@"), "");
  // A long offset that never gets a number or a unit is swallowed to the end, the "x" included. In
  // the next line the blanks are skipped, "1D" completes the offset, and the "x" behind it is
  // ordinary text.
  EXPECT_EQ(expand("%@+" + std::string(200000, ' ') + "x"), "");
  EXPECT_EQ(expand("%@+" + std::string(200000, ' ') + "1Dx"), "x");
}

TEST_F(MacroExpansionTest, TextWithoutMacrosIsUnchanged) {
  // The empty text is among them, so expansion has to cope with having nothing to scan.
  for (std::string t : {"", "hello", "caf\xC3\xA9", "line\nbreak"}) EXPECT_EQ(expand(t), t);
  (void)text::utf16Length("");
}

}  // namespace
}  // namespace veltrin::testing
