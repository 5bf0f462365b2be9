/*
 * Checks Value and the types it can hold, such as Dictionary, Array, Data, Decimal and DateValue,
 * and also Error, through their public calls alone. Many tests walk a table of cases and name the
 * failing one in a streamed message or a SCOPED_TRACE. The copy tests share one pattern: build a
 * value, copy or move it, change one side, then compare both sides with what they held before.
 * Some dictionary tests run at small and large sizes because lookup changes to a hash index as a
 * dictionary grows. Each test builds its own data, so the tests can run in any order.
 */
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Error.h"

using namespace platform::foundation;

TEST(Value, NumbersOfDifferentKindsCompareByExactValue) {
  struct Case {
    Value a, b;
    bool equal;
  };
  // The near misses matter most. 9007199254740993 is 2^53 + 1, which a double cannot hold, so
  // turning the integer into a double before comparing would give a false match with
  // 9007199254740992.0. Likewise -1 cast to unsigned would equal ULLONG_MAX. The decimal 0.1 does
  // equal the double 0.1, although the double is not exactly a tenth in binary.
  const Case cases[] = {
      {Value(1), Value(1.0), true},
      {Value(1), Value(true), true},
      {Value(0), Value(false), true},
      {Value(5), Value(5ULL), true},
      {Value(-1), Value(ULLONG_MAX), false},
      {Value(1.5), Value(1), false},
      {Value(Decimal{"12345678901234567890"}), Value(12345678901234567890ULL), true},
      {Value(Decimal{"12345678901234567891"}), Value(12345678901234567890ULL), false},
      {Value(Decimal{"1.50"}), Value(Decimal{"1.5"}), true},
      {Value(Decimal{"15e-1"}), Value(1.5), true},
      {Value(Decimal{"0.1"}), Value(0.1), true},
      {Value(Decimal{"-0"}), Value(0), true},
      {Value(Decimal{"100"}), Value(1e2), true},
      {Value(9007199254740993LL), Value(9007199254740992.0), false},
      {Value(std::nan("")), Value(std::nan("")), false},
      {Value("1"), Value(1), false},
      {Value(), Value(0), false},
      {Value(), Value(nullptr), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.description() << " vs " << c.b.description();
    // Equality is asked both ways round, since the two kinds may be handled by different branches
    // depending on which stands on the left.
    EXPECT_EQ(c.b == c.a, c.equal) << c.b.description() << " vs " << c.a.description();
  }
}

TEST(Value, DecimalsKeepTheirExactText) {
  Value big(Decimal{"12345678901234567890"});
  EXPECT_EQ(big.stringValue(), "12345678901234567890");
  // 12345678901234567890 is above LLONG_MAX but below ULLONG_MAX, so the unsigned view is exact
  // while the signed one has to clamp.
  EXPECT_EQ(big.unsignedLongLongValue(), 12345678901234567890ULL);
  EXPECT_EQ(big.longLongValue(), LLONG_MAX);  // saturates like the text views
  EXPECT_TRUE(big.isNumber());
  Value fraction(Decimal{"2.5e3"});
  // The exponent counts for a Decimal's integer view, 2.5e3 giving 2500, whereas the string "1e3"
  // in the next test gives 1.
  EXPECT_EQ(fraction.longLongValue(), 2500);
  EXPECT_DOUBLE_EQ(fraction.doubleValue(), 2500.0);
  EXPECT_FALSE(Value(Decimal{"0.000"}).boolValue());
  // Truth depends on the whole value, not on its integer part: 0.001 would truncate to 0 and still
  // is true.
  EXPECT_TRUE(Value(Decimal{"0.001"}).boolValue());
}

TEST(Value, StringNumberViewsFollowThePlatformsParsing) {
  struct Case {
    const char* text;
    long long ll;
    int i;
    double d;
    bool b;
  };
  // The integer views skip leading spaces, take a sign and digits and stop at the first other
  // character, so "1e3" is 1 there but 1000 as a double. Overflow clamps to the limits of the type
  // asked for: "3000000000" fits a long long but gives INT_MAX as an int. The bool view has its
  // own rule: "YES" and "true" are true though their number views are 0, and "000" is false.
  const Case cases[] = {
      {"42", 42, 42, 42, true},
      {"  -17abc", -17, -17, -17, true},
      {"+3.75", 3, 3, 3.75, true},
      {"abc", 0, 0, 0, false},
      {"", 0, 0, 0, false},
      {"99999999999999999999", LLONG_MAX, INT_MAX, 1e20, true},
      {"-99999999999999999999", LLONG_MIN, INT_MIN, -1e20, true},
      {"3000000000", 3000000000LL, INT_MAX, 3e9, true},
      {"YES", 0, 0, 0, true},
      {"true", 0, 0, 0, true},
      {"no", 0, 0, 0, false},
      {"000", 0, 0, 0, false},
      {"1e3", 1, 1, 1000, true},
  };
  for (const Case& c : cases) {
    Value v(c.text);
    EXPECT_EQ(v.longLongValue(), c.ll) << c.text;
    EXPECT_EQ(v.intValue(), c.i) << c.text;
    EXPECT_DOUBLE_EQ(v.doubleValue(), c.d) << c.text;
    EXPECT_EQ(v.boolValue(), c.b) << c.text;
  }
  // The first text is exactly ULLONG_MAX and must parse without clamping; the longer one below
  // overflows and clamps to the same number.
  EXPECT_EQ(Value("18446744073709551615").unsignedLongLongValue(), ULLONG_MAX);
  EXPECT_EQ(Value("99999999999999999999999").unsignedLongLongValue(), ULLONG_MAX);
  EXPECT_EQ(Value(" 123456789012345678").unsignedLongLongValue(), 123456789012345678ULL);
}

TEST(Value, NumberViewsOfNumbersAndOtherKinds) {
  // A plain cast of a double outside the range of long long is undefined in C++, so the view has
  // to clamp 1e30 and -1e30 itself and turn NaN into 0.
  EXPECT_EQ(Value(1e30).longLongValue(), LLONG_MAX);
  EXPECT_EQ(Value(-1e30).longLongValue(), LLONG_MIN);
  EXPECT_EQ(Value(std::nan("")).longLongValue(), 0);
  EXPECT_EQ(Value(-2.9).longLongValue(), -2);
  // A negative integer wraps modulo 2^64 instead of clamping to 0.
  EXPECT_EQ(Value(-1).unsignedLongLongValue(), ULLONG_MAX);
  EXPECT_EQ(Value(ULLONG_MAX).doubleValue(), 18446744073709551615.0);
  EXPECT_EQ(Value(true).intValue(), 1);
  EXPECT_EQ(Value(Array{1, 2}).longLongValue(), 0);
  EXPECT_FALSE(Value(Dictionary{}).boolValue());
  EXPECT_EQ(Value(12).stringValue(), "12");
  EXPECT_EQ(Value(1.5).stringValue(), "1.5");
  // The shortest text that reads back as the same double is expected; printing 17 significant
  // digits would give 0.10000000000000001.
  EXPECT_EQ(Value(0.1).stringValue(), "0.1");
  EXPECT_EQ(Value(true).stringValue(), "1");
  EXPECT_EQ(Value(18446744073709551615ULL).stringValue(), "18446744073709551615");
  EXPECT_EQ(Value().stringValue(), "");
}

TEST(Value, CopiesAreDeep) {
  Value original(Dictionary{{"list", Array{1, Dictionary{{"k", "v"}}}}});
  Value copy = original;
  // Both levels are changed, the list itself and the dictionary inside it, because a copy that was
  // deep only at the top would let the second change through to the original.
  copy.asDictionary()->get("list")->asArray()->push_back("more");
  (*copy.asDictionary()->get("list")->asArray())[1].asDictionary()->set("k", "changed");
  EXPECT_EQ(original["list"].count(), 2u);
  EXPECT_EQ(original["list"][1]["k"], Value("v"));
  EXPECT_FALSE(original == copy);
}

// Copies share their dictionaries' storage until one side changes: whichever side changes, and however,
// the other keeps what it had.
TEST(Value, EitherSideOfACopyChangesAlone) {
  // The reference for every case. It is never handed to a change itself, but original and copy
  // both start from it, so three holders have the same content when the change is made.
  const Value before(Dictionary{{"a", 1}, {"user", Dictionary{{"name", "ann"}}}, {"list", Array{Dictionary{{"k", "v"}}}}});
  struct Case {
    const char* name;
    // The lambdas capture nothing, which is what lets them convert to a plain function pointer.
    void (*change)(Value&);
  } cases[] = {
      {"set an existing key", [](Value& v) { v.asDictionary()->set("a", 2); }},
      {"set a new key", [](Value& v) { v.asDictionary()->set("b", 2); }},
      {"append", [](Value& v) { v.asDictionary()->append("a", 3); }},
      {"remove", [](Value& v) { v.asDictionary()->remove("user"); }},
      {"clear", [](Value& v) { v.asDictionary()->clear(); }},
      {"write through get", [](Value& v) { *v.asDictionary()->get("a") = Value("x"); }},
      {"change a nested dictionary", [](Value& v) { v.asDictionary()->get("user")->asDictionary()->set("name", "bob"); }},
      {"change a dictionary in an array",
       [](Value& v) { (*v.asDictionary()->get("list")->asArray())[0].asDictionary()->set("k", "w"); }},
      {"assign another dictionary", [](Value& v) { *v.asDictionary() = Dictionary{{"z", 0}}; }},
      {"assign a member of itself", [](Value& v) { *v.asDictionary() = *v["user"].asDictionary(); }},
  };
  for (const Case& c : cases) {
    for (bool changeTheCopy : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (changeTheCopy ? " on the copy" : " on the original"));
      Value original = before;
      Value copy = original;
      c.change(changeTheCopy ? copy : original);
      EXPECT_EQ(changeTheCopy ? original : copy, before);
      // Shows that the change really happened; without this a change that did nothing would pass
      // the check above.
      EXPECT_FALSE(original == copy);
    }
  }
}

// A member handed out for writing may still be written after the dictionary is copied: the copy must not
// see it, at the top or further down.
TEST(Value, CopiesTakenAfterAMemberWasHandedOutKeepTheirOwnMembers) {
  Dictionary d{{"a", 1}, {"user", Dictionary{{"name", "ann"}}}};
  // Both pointers are taken before the copies are made, which is the order that matters: later
  // writes through them make no call on d that could separate the storage.
  Value* a = d.get("a");
  Value* name = d.get("user")->asDictionary()->get("name");
  const Dictionary copy = d;
  // A second route to a copy, wrapping the dictionary in a Value, has to be cut off from the
  // pointers just as the plain copy is.
  Value wrapped(d);
  *a = Value(2);
  *name = Value("bob");
  EXPECT_EQ(copy, (Dictionary{{"a", 1}, {"user", Dictionary{{"name", "ann"}}}}));
  EXPECT_EQ(wrapped, Value(Dictionary{{"a", 1}, {"user", Dictionary{{"name", "ann"}}}}));
  // The writes must still land in d, so copying it may not leave the pointers aimed at members
  // that d no longer uses.
  EXPECT_EQ(d, (Dictionary{{"a", 2}, {"user", Dictionary{{"name", "bob"}}}}));
}

// A dictionary assigned one of its own members: the member is read whole before it goes.
TEST(Value, ADictionaryAssignedItsOwnMemberTakesItWhole) {
  Value v(Dictionary{{"user", Dictionary{{"name", "ann"}, {"id", 7}}}, {"a", 1}});
  *v.asDictionary() = *v["user"].asDictionary();
  EXPECT_EQ(v, Value(Dictionary{{"name", "ann"}, {"id", 7}}));
}

// Threads each change their own copies of one shared dictionary at once.
TEST(Value, CopiesOnSeveralThreadsChangeAlone) {
  const Value shared(Dictionary{{"n", 0}, {"user", Dictionary{{"name", "ann"}}}});
  std::vector<std::thread> threads;
  // One slot for each thread, so no two threads write the same element and the counts need no
  // lock. They are read only after the joins.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared, &wrong, t] {
      for (int i = 0; i < 2000; ++i) {
        Value mine = shared;
        // Taken before mine changes, so each thread makes one change at the top of a copy and
        // another further down in a second copy.
        Value nested = mine;
        // With i below 2000, the ranges t * 10000 + i of the four threads do not overlap, so a
        // number written by another thread would be noticed.
        mine.asDictionary()->set("n", t * 10000 + i);
        nested.asDictionary()->get("user")->asDictionary()->set("name", "bob");
        if (mine["n"].intValue() != t * 10000 + i || mine["user"]["name"] != Value("ann") ||
            nested["n"] != Value(0) || nested["user"]["name"] != Value("bob"))
          ++wrong[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
  EXPECT_EQ(shared, Value(Dictionary{{"n", 0}, {"user", Dictionary{{"name", "ann"}}}}));
}

// Every kind of value, on both sides of what a string keeps in place, through copies, moves and
// assignments between them: each keeps what it held, and a moved-from value is null.
TEST(Value, EveryKindSurvivesCopiesMovesAndAssignments) {
  const std::vector<Value> kinds = {Value(),
                                    Value(true),
                                    Value(-7),
                                    Value(18446744073709551615ULL),
                                    Value(1.5),
                                    Value(Decimal("12345678901234567890123456789012345")),
                                    Value(""),
                                    Value(std::string(30, 'a')),
                                    Value(std::string(31, 'b')),
                                    Value(Data{1, 2, 3}),
                                    Value(DateValue{86400}),
                                    Value(Array{1, std::string(40, 'c'), Array{Dictionary{{"k", "v"}}}}),
                                    Value(Dictionary{{"s", std::string(50, 'd')}, {"a", Array{2}}})};
  for (const Value& from : kinds) {
    // Every kind is laid over every kind, its own included: 13 × 13 = 169 pairs. This makes each
    // sort of old content give way to each sort of new content.
    for (const Value& to : kinds) {
      SCOPED_TRACE(from.description() + " over " + to.description());
      Value copy = from;
      EXPECT_EQ(copy, from);
      // Equality alone would not notice a changed kind, since numbers of different kinds can
      // compare equal, as Value(1) and Value(1.0) do.
      EXPECT_EQ(copy.type(), from.type());
      Value target = to;
      target = copy;
      EXPECT_EQ(target, from);
      Value moved = std::move(copy);
      EXPECT_EQ(moved, from);
      // Reading a moved-from value is deliberate here: being null is part of what Value promises,
      // and the next assignment shows that it can be used again.
      EXPECT_TRUE(copy.isNull());
      copy = to;
      EXPECT_EQ(copy, to);
      target = std::move(moved);
      EXPECT_EQ(target, from);
      // Self-assignment must not release the content before reading it.
      target = target;
      EXPECT_EQ(target, from);
    }
  }
}

// A value assigned something that lives inside it takes it whole before letting go of the rest.
TEST(Value, AValueAssignedPartOfItselfTakesItWhole) {
  const Value tree(Array{Dictionary{{"name", std::string(40, 'n')}}, Array{std::string(35, 'x'), 2}});
  Value copied = tree;
  copied = copied[1];
  EXPECT_EQ(copied, Value(Array{std::string(35, 'x'), 2}));
  Value moved = tree;
  moved = std::move((*moved.asArray())[0]);
  EXPECT_EQ(moved, Value(Dictionary{{"name", std::string(40, 'n')}}));
}

TEST(Value, AccessorsGiveNullForTheWrongShape) {
  Value v(Dictionary{{"a", Array{1, 2}}});
  // A missing key, an index past the end, an index into a dictionary and a key into an array all
  // read as null, so chained lookups need no check at each step.
  EXPECT_TRUE(v["missing"].isNull());
  EXPECT_TRUE(v["a"][5].isNull());
  EXPECT_TRUE(v[0].isNull());
  EXPECT_TRUE(v["a"]["x"].isNull());
  EXPECT_EQ(v["a"][1], Value(2));
  // A string has no members to count, so count() is 0 and not the length of the text.
  EXPECT_EQ(Value("text").count(), 0u);
  EXPECT_EQ(v.asString(), nullptr);
}

TEST(Dictionary, KeepsInsertionOrderAndReplacesInPlace) {
  Dictionary d{{"b", 1}, {"a", 2}, {"c", 3}};
  d.set("a", 20);
  d.set("d", 4);
  // Replacing "a" leaves it in second place, while the new key "d" goes to the end.
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "a", "c", "d"}));
  EXPECT_EQ(*d.get("a"), Value(20));
  EXPECT_TRUE(d.remove("b"));
  EXPECT_FALSE(d.remove("b"));
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "c", "d"}));
  // Equality ignores order.
  Dictionary other{{"d", 4}, {"c", 3}, {"a", 20.0}};
  // The 20.0 in other still matches the 20 in d, because members compare by number and not by
  // kind. The string "3" set next does not match the number 3.
  EXPECT_TRUE(d == other);
  other.set("c", "3");
  EXPECT_FALSE(d == other);
}

// Large dictionaries keep an index; lookups, replacement and removal must agree with the order kept.
TEST(Dictionary, LargeDictionariesFindEveryKeyAfterChanges) {
  Dictionary d;
  for (int i = 0; i < 500; ++i) d.set("key" + std::to_string(i), i);
  // Replacement comes before removal so that some keys go through both: key21 becomes -21 and is
  // then removed, while key7 stays as -7.
  for (int i = 0; i < 500; i += 7) d.set("key" + std::to_string(i), -i);
  for (int i = 0; i < 500; i += 3) EXPECT_TRUE(d.remove("key" + std::to_string(i)));
  // Lookups run on a copy, so they also show that whatever finds the keys still agrees with the
  // entries after copying.
  Dictionary copy = d;
  for (int i = 0; i < 500; ++i) {
    const Value* v = copy.get("key" + std::to_string(i));
    if (i % 3 == 0) {
      EXPECT_EQ(v, nullptr) << i;
    } else {
      ASSERT_NE(v, nullptr) << i;
      EXPECT_EQ(*v, Value(i % 7 == 0 ? -i : i)) << i;
    }
  }
  EXPECT_EQ(copy.begin()->first, "key1");
  // The multiples of 3 from 0 to 498 number 167, which leaves 333 entries.
  EXPECT_EQ(copy.size(), 500u - 167u);
  EXPECT_TRUE(copy == d);
}

// Built in one pass, a dictionary matches set() of each entry in order, with and without repeated keys,
// below and above the size at which the hash index starts.
TEST(Dictionary, FromEntriesMatchesSetInOrder) {
  for (int size : {0, 1, 12, 13, 40}) {
    for (bool repeat : {false, true}) {
      std::vector<Dictionary::Entry> entries;
      for (int i = 0; i < size; ++i) entries.emplace_back("k" + std::to_string(i), i);
      // The repeats need k0 and k1 to be there already. With 12 entries the three extra ones give
      // 13 keys: k0 stays first with 200, k1 second with 100, and "new" comes last.
      if (repeat && size > 1) {
        entries.emplace_back("k1", 100);
        entries.emplace_back("new", 7);
        entries.emplace_back("k0", 200);
      }
      Dictionary expected;
      for (const auto& [key, value] : entries) expected.set(key, value);
      Dictionary built = Dictionary::fromEntries(entries);
      EXPECT_EQ(built.keys(), expected.keys()) << size << repeat;
      for (const auto& [key, value] : expected) {
        ASSERT_NE(built.get(key), nullptr) << key;
        EXPECT_EQ(*built.get(key), value) << key;
      }
    }
  }
}

TEST(Dictionary, AppendOfARepeatedKeyKeepsTheFirstVisible) {
  for (int size : {3, 40}) {
    Dictionary d;
    for (int i = 0; i < size; ++i) d.append("k" + std::to_string(i), i);
    // append() does not look for the key, so both entries stay and size() counts both, while get()
    // finds the earlier one.
    d.append("k1", 100);
    EXPECT_EQ(*d.get("k1"), Value(1)) << size;
    EXPECT_EQ(d.size(), static_cast<std::size_t>(size) + 1);
    // Only the first entry goes, and the later one must then be found. With 40 entries this also
    // means that the index has to lead to the remaining one.
    d.remove("k1");
    ASSERT_NE(d.get("k1"), nullptr) << size;
    EXPECT_EQ(*d.get("k1"), Value(100)) << size;
  }
}

TEST(Value, DescriptionInThePlatformsStyle) {
  Value v(Dictionary{{"name", "Jo Smith"},
                     {"count", 3},
                     {"tags", Array{"a", 1.5}},
                     {"empty", Array{}},
                     {"raw", Data{0x01, 0xab, 0x00, 0xff, 0x10}},
                     {"when", DateValue{86400 * 365 + 3661}},
                     {"none", Value()}});
  // Entries come in insertion order, four spaces deeper for each level. "Jo Smith" is quoted for
  // its space while a plain a is not, and data is shown in hex in groups of four bytes. The date
  // is 365 days and 3661 seconds after 1970 began, hence one hour, one minute and one second into
  // 1971.
  EXPECT_EQ(v.description(),
            "{\n"
            "    name = \"Jo Smith\";\n"
            "    count = 3;\n"
            "    tags = (\n"
            "        a,\n"
            "        1.5\n"
            "    );\n"
            "    empty = (\n"
            "    );\n"
            "    raw = <01ab00ff 10>;\n"
            "    when = 1971-01-01 01:01:01 +0000;\n"
            "    none = <null>;\n"
            "}");
  // A string described by itself is given as it is; quotes and escapes are added only when it
  // stands inside a container.
  EXPECT_EQ(Value("plain \"text\"").description(), "plain \"text\"");
  EXPECT_EQ(Value(Array{"say \"hi\"\n", ""}).description(), "(\n    \"say \\\"hi\\\"\\n\",\n    \"\"\n)");
}

TEST(DateValue, UTCFieldsRoundTripAcrossEpochsAndCarryOver) {
  // The samples take in a moment before 1970, a leap day in a century year, a half second that
  // must survive the fields, and a date far in the past.
  for (double seconds : {0.0, -1.0, 951782400.0 /* 2000-02-29 */, 4102444800.5, -62135596800.0 /* year 1 */}) {
    UTCFields f = DateValue{seconds}.utcFields();
    EXPECT_DOUBLE_EQ(DateValue::fromUTCFields(f).seconds, seconds);
  }
  UTCFields leap = DateValue{951782400.0}.utcFields();
  EXPECT_EQ(leap.year, 2000);
  EXPECT_EQ(leap.month, 2);
  EXPECT_EQ(leap.day, 29);
  // One second before the epoch belongs to the previous day, so the split has to round down;
  // rounding towards zero would leave negative fields in 1970.
  UTCFields before = DateValue{-1.0}.utcFields();
  EXPECT_EQ(before.year, 1969);
  EXPECT_EQ(before.hour, 23);
  EXPECT_EQ(before.second, 59);
  // Month 13 of 2010 carries over into January 2011.
  EXPECT_EQ(DateValue::fromUTCFields({2010, 13, 1, 0, 0, 0}), DateValue::fromUTCFields({2011, 1, 1, 0, 0, 0}));
}

TEST(Error, DescriptionFromUserInfoOrTheGenericText) {
  Error withText("NSURLErrorDomain", -1001, "The request timed out.");
  EXPECT_EQ(withText.localizedDescription(), "The request timed out.");
  EXPECT_EQ(*withText.userInfo.get(kLocalizedDescriptionKey), Value("The request timed out."));
  // An empty text adds nothing to userInfo, so the description is put together from the domain and
  // the code.
  Error bare("SomeDomain", 7, "");
  EXPECT_EQ(bare.localizedDescription(), "The operation couldn't be completed. (SomeDomain error 7.)");
  EXPECT_TRUE(bare.userInfo.empty());
  EXPECT_EQ(withText, Error("NSURLErrorDomain", -1001, "The request timed out."));
}
