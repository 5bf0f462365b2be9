// The composer a status opens: the timeline panes, search results and the detail screens get the same
// composer for the same choice.
#include <gtest/gtest.h>

#include "Classes/shell/StatusComposer.h"

namespace veltrin::testing {
namespace {

// Runs a table of four choices, building three composers for each through the overloads of make
// that take a ComposeKind or a ComposeMode, and holds all three to the same flags, text and
// answered status.
TEST(StatusComposerTest, EachChoiceOpensItsComposerWhicheverScreenAsks) {
  const ComposeStatus status{"bob", "hi @carol and @dave", 77};
  using Mode = DetailAppServices::ComposeMode;
  struct Case {
    const char* name;
    ComposeKind kind;
    Mode mode;
    bool reply, quote, message;
    const char* text;
  };
  // Kind and mode in a row must name the same choice, since one expected result serves both.
  // Replying to all puts the author first, then the names mentioned in the text, each followed by
  // a space: "@bob @carol @dave ".
  const Case cases[] = {
      {"single reply", ComposeKind::ReplySingle, Mode::ReplySingle, true, false, false, "@bob "},
      {"reply to all", ComposeKind::ReplyAll, Mode::ReplyAll, true, false, false, "@bob @carol @dave "},
      {"direct message", ComposeKind::DirectMessage, Mode::DirectMessage, false, false, true, ""},
      {"quote", ComposeKind::QuoteRetweet, Mode::QuoteRetweet, false, true, false, "RT @bob: hi @carol and @dave"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::pair<const char*, std::shared_ptr<ComposeView>> composers[] = {
        {"timeline", StatusComposer::make(c.kind, status)},
        {"search result", StatusComposer::make(c.kind, status, true)},
        {"detail", StatusComposer::make(c.mode, status)},
    };
    for (const auto& [screen, composer] : composers) {
      SCOPED_TRACE(screen);
      // A null composer ends the whole test here, before the checks below dereference it.
      ASSERT_NE(composer, nullptr);
      EXPECT_EQ(composer->isReply(), c.reply);
      EXPECT_EQ(composer->isRT(), c.quote);
      EXPECT_EQ(composer->isDM(), c.message);
      EXPECT_EQ(composer->textPassed(), c.text);
      // No status counts as ID 0, which the quote expects; the direct message expects 77 although
      // isReply is false.
      EXPECT_EQ(composer->replyToStatus() ? composer->replyToStatus()->ID : 0u, c.quote ? 0u : 77u)
          << "replies and messages answer the status; a quote stands alone";
    }
  }
}

}  // namespace
}  // namespace veltrin::testing
