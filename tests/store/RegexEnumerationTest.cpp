/*
 * Checks the calls that hand matches, or the pieces between them, to a caller's block, and the
 * replacing calls that build a text from what the block returns. A block gets a count, that many
 * strings and their ranges, and a stop flag it can set. Most of the enumeration tests pass the
 * block of a Recorder, which copies its arguments into turns to be compared once the call is over.
 * Ranges count UTF-16 units, so an emoji such as 😀 takes two.
 */
#include <gtest/gtest.h>

#include <unicode/utypes.h>

#include <string>
#include <vector>

#include "Classes/store/RegexLayer.h"

namespace veltrin::rx {
namespace {

using platform::foundation::NotFound;
using Strings = std::vector<std::string>;

// What one block call received. The strings are owned copies, since the views handed to the block
// need not outlive the call.
struct Turn {
  long count;
  Strings strings;
  std::vector<Range> ranges;
};

// Records every call, with the ranges up to the group count + 1 (the first unused slot included).
struct Recorder {
  std::vector<Turn> turns;
  // How many ranges to copy in each turn, whatever the count says. A pattern with two groups
  // allows 4: the whole match, the two groups and one unused slot.
  std::size_t slots;
  // With -1 the recorder does not stop, as the number of turns cannot equal it.
  int stopAfter = -1;
  // The block holds a pointer to this recorder, which must stay in place until the enumeration
  // ends.
  RXEnumerationBlock block() {
    return [this](long count, const std::string_view* strings, const Range* ranges, bool& stop) {
      Turn turn{count, {}, {}};
      // The strings pointer is tested because a call with RXEnumerationNoStrings asks for none.
      for (long i = 0; i < count && strings; ++i) turn.strings.emplace_back(strings[i]);
      turn.ranges.assign(ranges, ranges + slots);
      turns.push_back(turn);
      if (static_cast<int>(turns.size()) == stopAfter) stop = true;
    };
  }
};

TEST(RegexEnumerationTest, EachMatchWithItsGroups) {
  Recorder recorder{{}, 4};
  // The second match has no digit after "=", so its group 2 takes no part.
  EXPECT_TRUE(enumerateStringsMatchedByRegex("k=1 😀 j=", "(\\w)=(\\d)?", recorder.block()));
  ASSERT_EQ(recorder.turns.size(), 2u);
  EXPECT_EQ(recorder.turns[0].count, 3);
  EXPECT_EQ(recorder.turns[0].strings, (Strings{"k=1", "k", "1"}));
  EXPECT_EQ(recorder.turns[0].ranges,
            (std::vector<Range>{{0, 3}, {0, 1}, {2, 1}, {NotFound, NotFound}}));
  EXPECT_EQ(recorder.turns[1].strings, (Strings{"j=", "j", ""}));
  // "j" is at 7 because 😀 fills units 4 and 5. A group that took no part has the range {NotFound,
  // 0} and an empty string, while the slot behind the last group is {NotFound, NotFound}.
  EXPECT_EQ(recorder.turns[1].ranges, (std::vector<Range>{{7, 2}, {7, 1}, {NotFound, 0}, {NotFound, NotFound}}));
}

TEST(RegexEnumerationTest, ABlockThatStopsEarlyIsCalledNoMore) {
  Recorder recorder{{}, 1, 1};
  EXPECT_TRUE(enumerateStringsMatchedByRegex("a1 b2 c3", "\\w\\d", recorder.block()));
  ASSERT_EQ(recorder.turns.size(), 1u);
  EXPECT_EQ(recorder.turns[0].strings, Strings{"a1"});

  int calls = 0;
  auto replaced = stringByReplacingOccurrencesOfRegex(
      "a1 b2 c3", "\\d", [&](long, const std::string_view*, const Range*, bool& stop) -> std::optional<std::string> {
        // Sets stop in the second call. The "#" returned by that same call is still put in; only
        // "3" is left alone.
        stop = ++calls == 2;
        return std::string("#");
      });
  EXPECT_EQ(replaced, "a# b# c3");  // the rest stays as it was
}

TEST(RegexEnumerationTest, PiecesBetweenMatchesEndWithTheLastPieceAlone) {
  Recorder recorder{{}, 3};
  EXPECT_TRUE(enumerateStringsSeparatedByRegex("a,b;c", "([,;])", recorder.block()));
  ASSERT_EQ(recorder.turns.size(), 3u);
  // The first string is the piece, and the groups of the separator that ends it follow.
  EXPECT_EQ(recorder.turns[0].strings, (Strings{"a", ","}));
  EXPECT_EQ(recorder.turns[1].strings, (Strings{"b", ";"}));
  // No separator follows the last piece, so there are no groups to hand over and the count drops
  // from 2 to 1.
  EXPECT_EQ(recorder.turns[2].count, 1);
  EXPECT_EQ(recorder.turns[2].strings, Strings{"c"});
  EXPECT_EQ(recorder.turns[2].ranges, (std::vector<Range>{{4, 1}, {NotFound, NotFound}, {NotFound, NotFound}}));
}

TEST(RegexEnumerationTest, StringOptions) {
  Recorder noStrings{{}, 1};
  EXPECT_TRUE(enumerateStringsMatchedByRegex("añ😀b", "\\p{L}", 0, RXWholeRange, nullptr, RXEnumerationNoStrings,
                                             noStrings.block()));
  ASSERT_EQ(noStrings.turns.size(), 3u);
  EXPECT_TRUE(noStrings.turns[0].strings.empty());
  // "b" is the third letter and is at 4, after a, ñ and the two units of 😀.
  EXPECT_EQ(noStrings.turns[2].ranges[0], (Range{4, 1}));

  Recorder window{{}, 2};
  // The range covers units 1 to 6, from "ñ" up to and including "＃". Without the space that leaves
  // four matches, and "タグ" lies outside.
  EXPECT_TRUE(enumerateStringsMatchedByRegex("añ😀b ＃タグ", "[^\\s]", 0, Range{1, 6}, nullptr,
                                             RXEnumerationWindowStrings, window.block()));
  ASSERT_EQ(window.turns.size(), 4u);
  EXPECT_EQ(window.turns[0].strings, Strings{"ñ"});
  EXPECT_EQ(window.turns[1].strings, Strings{"😀"});
  EXPECT_EQ(window.turns[3].strings, Strings{"＃"});
}

TEST(RegexEnumerationTest, ReplacementBlockResults) {
  int turn = 0;
  auto result = stringByReplacingOccurrencesOfRegex(
      "a1b22c", "\\d+",
      [&](long count, const std::string_view* strings, const Range*, bool&) -> std::optional<std::string> {
        // The pattern has no groups, so the count is 1 for the whole match.
        EXPECT_EQ(count, 1);
        if (turn++ == 0) return "<" + std::string(strings[0]) + ">";
        return std::nullopt;  // removes the match
      });
  EXPECT_EQ(result, "a<1>bc");
  EXPECT_EQ(stringByReplacingOccurrencesOfRegex("abc", "x",
                                                [](long, const std::string_view*, const Range*, bool&) {
                                                  // With no match the block does not run and the text
                                                  // comes back as it was.
                                                  return std::optional<std::string>("never");
                                                }),
            "abc");
  auto keep = [](long, const std::string_view* s, const Range*, bool&) { return std::optional<std::string>(s[0]); };
  // The result holds just the searched part: units 2 to 4 are "b2c", and "a1" and "3" are not in
  // it.
  EXPECT_EQ(stringByReplacingOccurrencesOfRegex("a1b2c3", "\\d", 0, Range{2, 3}, nullptr, 0, keep), "b2c");
}

TEST(RegexEnumerationTest, InPlaceReplacementResolvesAToEndRangeFirst) {
  auto hash = [](long, const std::string_view*, const Range*, bool&) { return std::optional<std::string>("#"); };
  // {0, NotFound} is the whole text, resolved before the receiver is changed.
  std::string text = "a1b2c3";
  EXPECT_EQ(replaceOccurrencesOfRegex(text, "\\d", 0, RXWholeRange, nullptr, 0, hash), 3);
  EXPECT_EQ(text, "a#b#c#");
  text = "a1b2c3";
  // Unlike the form that returns a new string, this one keeps the text around the range. Only the
  // "2" at 3 lies inside it, so one replacement is counted.
  EXPECT_EQ(replaceOccurrencesOfRegex(text, "\\d", 0, Range{2, 3}, nullptr, 0, hash), 1);
  EXPECT_EQ(text, "a1b#c3");
  text = "😀1😀2";
  EXPECT_EQ(replaceOccurrencesOfRegex(text, "\\d", hash), 2);
  EXPECT_EQ(text, "😀#😀#");
  text = "none";
  EXPECT_EQ(replaceOccurrencesOfRegex(text, "\\d", hash), 0);
  EXPECT_EQ(text, "none");
}

TEST(RegexEnumerationTest, BlocksMayUseTheLayerAndChangeTheCallersText) {
  std::string text = "x1 y2 z3";
  Strings seen;
  EXPECT_TRUE(enumerateStringsMatchedByRegex(text, "\\w\\d",
                                             [&](long, const std::string_view* strings, const Range*, bool&) {
                                               text = "changed";  // later turns still see the copy
                                               seen.emplace_back(strings[0]);
                                               // Calls the layer from inside a block; this would
                                               // hang if a lock that cannot be taken twice were
                                               // held while blocks run.
                                               EXPECT_TRUE(isMatchedByRegex(strings[0], "\\d"));
                                               // Empties the cache in the middle of the
                                               // enumeration, which must still find the remaining
                                               // matches.
                                               clearStringCache();
                                             }));
  EXPECT_EQ(seen, (Strings{"x1", "y2", "z3"}));
}

TEST(RegexEnumerationTest, AnEmptyMatchAtTheEndIsHandedOnceAndABadPatternReportsItsCompileError) {
  Recorder recorder{{}, 1};
  // The empty match at 0 is also the end of the text. The search must move on from it, or it would
  // be handed over again.
  EXPECT_TRUE(enumerateStringsMatchedByRegex("", "^$", recorder.block()));
  EXPECT_EQ(recorder.turns.size(), 1u);

  Error error;
  Recorder never{{}, 1};
  // The call returns false and leaves the reason in the error; the block is not run.
  EXPECT_FALSE(enumerateStringsMatchedByRegex("abc", "(", 0, RXWholeRange, &error, 0, never.block()));
  EXPECT_TRUE(never.turns.empty());
  EXPECT_EQ(error.code, U_REGEX_MISMATCHED_PAREN);
  const platform::foundation::Value* description = error.userInfo.get("NSLocalizedDescription");
  ASSERT_NE(description, nullptr);
  EXPECT_EQ(*description->asString(), "There was an error compiling the regular expression.");
}

TEST(RegexEnumerationTest, InvalidOptionsRaiseBeforeAnyBlockRuns) {
  Recorder recorder{{}, 1};
  // The first value asks for two string modes that exclude each other. The second is the
  // replacement flag, which is refused here and accepted by the replacing call below.
  for (RXRegexEnumerationOptions options : {RXEnumerationNoStrings | RXEnumerationWindowStrings,
                                            RXEnumerationReleaseReplacement, 0x1u}) {
    SCOPED_TRACE(options);
    EXPECT_THROW(enumerateStringsSeparatedByRegex("a,b", ",", 0, RXWholeRange, nullptr, options, recorder.block()),
                 RegexException);
  }
  EXPECT_TRUE(recorder.turns.empty());
  // Handing the replacement over is valid for a replacement.
  EXPECT_EQ(stringByReplacingOccurrencesOfRegex(
                "ab", "b", 0, RXWholeRange, nullptr, RXEnumerationReleaseReplacement,
                [](long, const std::string_view*, const Range*, bool&) { return std::optional<std::string>("c"); }),
            "ac");
}

}  // namespace
}  // namespace veltrin::rx
