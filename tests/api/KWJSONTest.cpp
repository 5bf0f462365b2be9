// The JSON reader and writer: values read, every error of the reader with its code and message (and the
// errors it wraps), hostile input, and the writer's forms.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Classes/api/JSONCategories.h"
#include "Classes/api/KWJSON.h"

namespace veltrin {
namespace {

using platform::foundation::Array;
using platform::foundation::Data;
using platform::foundation::DateValue;
using platform::foundation::Decimal;
using platform::foundation::Dictionary;
using platform::foundation::Error;
using platform::foundation::Value;

// "code message" of an error and of each error it wraps, outermost first, joined by " <- ". Walks the
// wrapped errors in place: copying each level would make deep chains quadratic.
std::string errorChain(const Error& error) {
  std::string chain = std::to_string(error.code) + " " + error.localizedDescription();
  const Dictionary* info = &error.userInfo;
  // A wrapped error is stored as a Value with "code" and "userInfo" entries, not as an Error. The
  // info pointer steps inward through memory that error owns, so nothing here outlives the
  // argument. An inner error whose userInfo is not a dictionary ends the walk before its code is
  // added.
  while (const Value* inner = info->get(platform::foundation::kUnderlyingErrorKey)) {
    info = (*inner)["userInfo"].asDictionary();
    if (!info) break;
    const Value* description = info->get(platform::foundation::kLocalizedDescriptionKey);
    chain += " <- " + (*inner)["code"].stringValue() + " " + (description ? description->stringValue() : "");
  }
  return chain;
}

// Returns the error chain, or "read: " and the value when the text was accepted. That prefix can't
// match an expected chain, so an unexpected success shows up as a mismatch that prints what was
// read. The domain is checked on the outermost error only.
std::string readFailure(std::string_view text, unsigned maxDepth = KWJSON::kDefaultMaxDepth) {
  KWJSON json;
  json.setMaxDepth(maxDepth);
  Error error;
  std::optional<Value> value = json.fragmentWithString(text, &error);
  if (value) return "read: " + value->description();
  EXPECT_EQ(error.domain, KWJSON::kErrorDomain);
  return errorChain(error);
}

// Numbers must keep the text they were written with, such as "-0" and "1E+3". The id is above the
// signed 64-bit maximum of 9223372036854775807 and has more digits than a double can hold, so it
// shows any conversion on the way.
TEST(KWJSONReadTest, ValuesAndTheirTypes) {
  // Two lenient rules are pinned here: the comma between array elements may be missing, so [1 2,
  // "x"] has three elements, and the last of two equal keys wins, so "dup" is 2.
  std::optional<Value> tree = JSONValue(
      R"( {"id": 12345678901234567890, "id_str": "123", "n": -0, "f": 0.5, "e": 1E+3, "t": true, "no": false,
           "nil": null, "list": [1 2, "x"], "nested": {"a": []}, "dup": 1, "dup": 2, "esc": "\/\u00e9\ud83d\ude00\n"} )");
  ASSERT_TRUE(tree);
  const Value& v = *tree;
  EXPECT_EQ(v["id"], Value(Decimal{"12345678901234567890"}));
  EXPECT_EQ(*v["id"].asDecimal(), Decimal{"12345678901234567890"});
  EXPECT_EQ(v["id"].unsignedLongLongValue(), 12345678901234567890ull);
  EXPECT_EQ(v["id_str"], Value("123"));
  EXPECT_EQ(v["n"].asDecimal()->text(), "-0");
  EXPECT_EQ(v["f"].asDecimal()->text(), "0.5");
  EXPECT_EQ(v["e"].asDecimal()->text(), "1E+3");
  EXPECT_EQ(v["t"].type(), Value::Type::Bool);
  EXPECT_TRUE(v["t"].boolValue());
  EXPECT_EQ(v["no"], Value(false));
  // The lookup through get() tells a stored null from a missing key, which isNull() on the next
  // line could leave open.
  ASSERT_NE(v.asDictionary()->get("nil"), nullptr);
  EXPECT_TRUE(v["nil"].isNull());
  EXPECT_EQ(v["list"].count(), 3u);
  EXPECT_EQ(v["list"][2], Value("x"));
  EXPECT_TRUE(v["nested"]["a"].isArray());
  EXPECT_EQ(v["dup"].asDecimal()->text(), "2");
  EXPECT_EQ(v["esc"], Value("/\xc3\xa9\xf0\x9f\x98\x80\n"));
  EXPECT_EQ(v.asDictionary()->keys().front(), "id");
}

// JSONValue takes only an object or array at the top, while JSONFragmentValue also takes a bare
// value. Blanks around the value are allowed, other text after it is not.
TEST(KWJSONReadTest, OnlyObjectsAndArraysAreJSONValues) {
  for (const char* text : {"", "   ", "\"s\"", "42", "true", "false", "null", "[1] x"}) {
    EXPECT_FALSE(JSONValue(text)) << text;
  }
  EXPECT_FALSE(JSONValue(std::nullopt));
  EXPECT_EQ(JSONFragmentValue(" 42 "), Value(Decimal{"42"}));
  EXPECT_EQ(JSONValue("[true false null]")->count(), 3u);
  EXPECT_TRUE(JSONValue("[1] \r\n\t "));
  // The length of 11 is given because a view made from the bare pointer would stop at the zero
  // byte by itself, and the reader's own handling of it would go untested.
  EXPECT_EQ(JSONValue(std::string_view("[1]\0garbage", 11))->count(), 1u);

  Error error;
  // The array reports its own error and wraps the one from its element. The inner error has
  // nothing below it, so asking it for an underlying error gives none.
  EXPECT_FALSE(KWJSON().fragmentWithString("[,]", &error));
  std::optional<Error> inner = KWJSON::underlyingError(error);
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->domain, KWJSON::kErrorDomain);
  EXPECT_EQ(inner->code, 3);
  EXPECT_EQ(inner->localizedDescription(), "Unrecognised leading character");
  EXPECT_FALSE(KWJSON::underlyingError(*inner));

  EXPECT_FALSE(KWJSON().objectWithString("\"s\"", &error));
  EXPECT_EQ(errorChain(error), "4 Valid fragment, but not JSON");
}

// Whole chains are compared, so the wording, the codes and the order of wrapping are all fixed by
// this table. A container adds its own level when a value inside it fails, but reports a missing
// separator or a trailing comma of its own directly.
TEST(KWJSONReadTest, EveryMalformationGivesItsCodeAndMessage) {
  struct Case {
    std::string text;
    const char* chain;
  } cases[] = {
      {"+1", "2 Leading + disallowed in number"},
      {"01", "2 Leading 0 disallowed in number"},
      {"-", "2 No digits after initial minus"},
      {"-a", "2 No digits after initial minus"},
      {"1.", "2 No digits after decimal point"},
      {"1e", "2 No digits after exponent"},
      {"1e+", "2 No digits after exponent"},
      {".5", "3 Unrecognised leading character"},
      {"NaN", "3 Unrecognised leading character"},
      {"Infinity", "3 Unrecognised leading character"},
      {"", "3 Unrecognised leading character"},
      {"True", "3 Unrecognised leading character"},
      {"tru", "3 Expected 'true'"},
      {"fals", "3 Expected 'false'"},
      {"nul", "3 Expected 'null'"},
      {"[,1]", "3 Expected value while parsing array <- 3 Unrecognised leading character"},
      {"[1", "3 End of input while parsing array"},
      {"[1,", "3 End of input while parsing array"},
      {"[ ", "3 Expected value while parsing array <- 3 Unrecognised leading character"},
      {"{a:1}", "3 Object key string expected"},
      {"{\"a", "3 Object key string expected <- 3 Unexpected EOF while parsing string"},
      {"{\"a\" 1}", "3 Expected ':' separating key and value"},
      {"{\"a\":}", "3 Object value expected for key: a <- 3 Unrecognised leading character"},
      {"{\"a\":1", "3 End of input while parsing object"},
      {"\"abc", "3 Unexpected EOF while parsing string"},
      {"\"abc\\", "3 Unexpected EOF while parsing string"},
      {"\"a\tb\"", "5 Unescaped control character '0x9'"},
      {"\"\\x\"", "8 Illegal escape sequence '0x78'"},
      {"\"\\u12G4\"", "6 Broken unicode character <- 6 Missing hex quad"},
      {"\"\\ud83d\"", "6 Broken unicode character <- 6 Missing low character in surrogate pair"},
      {"\"\\ud83dx\"", "6 Broken unicode character <- 6 Missing low character in surrogate pair"},
      {"\"\\ud83d\\uZZZZ\"",
       "6 Broken unicode character <- 6 Missing low character in surrogate pair <- 6 Missing hex digit in quad"},
      {"\"\\ud83d\\u0041\"", "6 Broken unicode character <- 6 Invalid low surrogate char"},
      {"\"\\ude00\"", "6 Broken unicode character <- 6 Invalid high character in surrogate pair"},
      {"[1,]", "9 Trailing comma disallowed in array"},
      {"{\"a\":1,}", "9 Trailing comma disallowed in object"},
      {"[1] x", "10 Garbage after JSON fragment"},
      {"12abc", "10 Garbage after JSON fragment"},
      {"\"\xff\"", "6 Invalid UTF-8 in string"},
      {"\"\xc3\"", "6 Invalid UTF-8 in string"},
      {"\"\xed\xa0\x80\"", "6 Invalid UTF-8 in string"},  // an encoded surrogate
      {"\"\xc0\xaf\"", "6 Invalid UTF-8 in string"},      // an overlong form
      {"\xef\xbb\xbf[]", "3 Unrecognised leading character"},
      // Errors deep inside are reported by each container around them.
      {"{\"k\":[{\"j\":tx}]}",
       "3 Object value expected for key: k <- 3 Expected value while parsing array <- "
       "3 Object value expected for key: j <- 3 Expected 'true'"},
      {"[[1,]]", "3 Expected value while parsing array <- 9 Trailing comma disallowed in array"},
      {"{\"a\":{\"b\" 1}}", "3 Object value expected for key: a <- 3 Expected ':' separating key and value"},
  };
  // The text ends at its first zero byte: what follows one changes nothing.
  const std::string afterZero("\0\"]}1", 5);
  // Each text runs twice, the second time followed by a zero byte and then a quote, brackets and a
  // digit. Those characters could close an unfinished string or array, so reading past the zero
  // would change the chain.
  for (const Case& c : cases) {
    EXPECT_EQ(readFailure(c.text), c.chain) << c.text;
    EXPECT_EQ(readFailure(c.text + afterZero), c.chain) << c.text << " then a zero byte";
  }
}

// Strings are scanned several bytes at a time: whatever sits at any offset of a long string (an escape, a
// multibyte character, a control character, a malformed byte, the end of the input) must be seen there.
TEST(KWJSONReadTest, StringContentsAreFoundAtEveryOffset) {
  struct Case {
    std::string inserted;  // the raw text placed inside the string
    std::string decoded;   // what the string reads as, or
    std::string failure;   // the error chain when it must fail
  };
  // A case with a failure text ignores its decoded field. The samples sit on both sides of the
  // limits: 0x1f is refused as a control character, while 0x7f and the space pass unescaped.
  const std::vector<Case> cases = {
      {"\\n", "\n", ""},
      {"\\\"", "\"", ""},
      {"\\u00e9", "\xc3\xa9", ""},
      {"\xc3\xa9", "\xc3\xa9", ""},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", ""},
      {"\x7f ~!#", "\x7f ~!#", ""},
      {"\x1f", "", "5 Unescaped control character '0x1f'"},
      {"\x01", "", "5 Unescaped control character '0x1'"},
      {"\xff", "", "6 Invalid UTF-8 in string"},
      {"\xc3", "", "6 Invalid UTF-8 in string"},
      {"\xed\xa0\x80", "", "6 Invalid UTF-8 in string"},
      {"\\q", "", "8 Illegal escape sequence '0x71'"},
  };
  // Both strings have 23 letters and are cut at the same offset, so the string always keeps 23
  // letters around the inserted text. Offset 5 gives "abcde", the insert, then "FGHIJ" and so on.
  // The 24 offsets put the insert at every position of a block of up to 16 bytes, including
  // directly after the opening quote and directly before the closing one.
  const std::string before = "abcdefghijklmnopqrstuvw";
  const std::string after = "ABCDEFGHIJKLMNOPQRSTUVW";
  for (const Case& c : cases) {
    for (std::size_t offset = 0; offset <= before.size(); ++offset) {
      std::string head = before.substr(0, offset);
      std::string tail = after.substr(offset);
      std::string text = "\"" + head + c.inserted + tail + "\"";
      KWJSON json;
      Error error;
      std::optional<Value> value = json.fragmentWithString(text, &error);
      if (c.failure.empty()) {
        ASSERT_TRUE(value) << errorChain(error) << " at " << offset;
        // asString() gives a pointer that must be checked before the comparison dereferences it.
        ASSERT_TRUE(value->asString()) << offset;
        EXPECT_EQ(*value->asString(), head + c.decoded + tail) << offset;
      } else {
        EXPECT_FALSE(value) << c.failure << " at " << offset;
        EXPECT_EQ(errorChain(error), c.failure) << offset;
      }
    }
  }
  // A string cut off anywhere, and a key cut off anywhere, by the end of the input or by a zero byte.
  for (const std::string& cut : {std::string(), std::string("\0\"]", 3)}) {
    // Length 0 leaves only the opening quote. With the second cut a quote and a bracket follow the
    // zero byte, and they must not be taken as the end of the string.
    for (std::size_t length = 0; length <= before.size(); ++length) {
      EXPECT_EQ(readFailure("\"" + before.substr(0, length) + cut), "3 Unexpected EOF while parsing string") << length;
      EXPECT_EQ(readFailure("{\"" + before.substr(0, length) + cut),
                "3 Object key string expected <- 3 Unexpected EOF while parsing string")
          << length;
    }
  }
}

// Reads keep working stacks between calls: a read after a failed one, and reads on several threads at
// once, must see nothing of the others' half-built values.
TEST(KWJSONReadTest, ReadsShareNothingAcrossFailuresAndThreads) {
  const std::string whole = R"({"z": [true, {"k": "a long enough string value"}], "n": 12345678901234567890})";
  std::optional<Value> expected = JSONValue(whole);
  ASSERT_TRUE(expected);
  // The broken texts stop at different stages: with a key still waiting for its value, inside a
  // string four containers deep, and after finished elements. Whatever they leave behind must not
  // appear in the next read of the whole text, which is compared through its description.
  for (std::string broken : {R"({"a": [1, {"b": "x", "c": )", R"([[[{"a": "\u12"}]]])", R"({"a": [1, 2, 3,]})"}) {
    EXPECT_FALSE(JSONValue(broken)) << broken;
    std::optional<Value> again = JSONValue(whole);
    ASSERT_TRUE(again) << broken;
    EXPECT_EQ(again->description(), expected->description()) << broken;
  }

  // Every object carries the number of the thread that reads it, so a value that strayed over from
  // another thread's read would be noticed.
  std::vector<std::string> texts;
  for (int t = 0; t < 4; ++t) {
    std::string text = "[";
    for (int i = 0; i < 200; ++i) {
      text += (i ? "," : "") + std::string(R"({"thread":)") + std::to_string(t) + R"(,"i":)" + std::to_string(i) +
              R"(,"name":"reader number )" + std::to_string(t) + R"("})";
    }
    texts.push_back(text + "]");
  }
  // Each thread counts in its own element, so no lock is needed, and the expectations run on the
  // main thread after all have been joined.
  std::vector<int> wrong(texts.size(), 0);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < texts.size(); ++t) {
    // The index is captured by value because the loop goes on changing it. The references stay
    // valid since the threads are joined before the vectors go away.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 50; ++round) {
        std::optional<Value> tree = JSONValue(texts[t]);
        // The order matters: the tree must exist and hold 200 elements before element 199 is
        // looked at.
        if (!tree || tree->count() != 200 || (*tree)[199]["thread"].intValue() != static_cast<int>(t) ||
            (*tree)[199]["i"].intValue() != 199 ||
            (*tree)[0]["name"].stringValue() != "reader number " + std::to_string(t)) {
          ++wrong[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < texts.size(); ++t) EXPECT_EQ(wrong[t], 0) << t;
}

// The inner text goes between the innermost brackets: nested(3, "1") is [[[1]]].
std::string nested(std::size_t depth, const char* inner = "") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

// With the default limit 512 levels pass and 513 fail. The failing chain has an entry for every
// level, so only its start and end are compared.
TEST(KWJSONReadTest, DepthLimit) {
  EXPECT_EQ(readFailure(nested(512)).substr(0, 5), "read:");
  std::string tooDeep = readFailure(nested(513));
  EXPECT_TRUE(tooDeep.ends_with("7 Nested too deep")) << tooDeep.substr(0, 80);
  EXPECT_TRUE(tooDeep.starts_with("3 Expected value while parsing array <- ")) << tooDeep.substr(0, 80);

  // Only containers count as levels: the 1 inside three arrays is still within a limit of 3.
  EXPECT_EQ(readFailure(nested(3, "1"), 3).substr(0, 5), "read:");
  // The third object breaks the limit of 2, and each object around it adds the key it was reading.
  EXPECT_EQ(readFailure("{\"a\":{\"b\":{}}}", 2), "3 Object value expected for key: a <- 3 Object value expected for key: b <- 7 Nested too deep");

  // 0 lifts the configurable limit but not the ceiling.
  EXPECT_EQ(readFailure(nested(KWJSON::kDepthCeiling), 0).substr(0, 5), "read:");
  EXPECT_TRUE(readFailure(nested(KWJSON::kDepthCeiling + 1), 0).ends_with("7 Nested too deep"));
  // The same 1000 levels pass with the option set to 0 and fail on the next line, where the
  // default limit applies.
  Dictionary noLimit{{"MaxDepth", Value(0)}};
  EXPECT_TRUE(JSONValueWithOptions(nested(1000), &noLimit));
  EXPECT_FALSE(JSONValue(nested(1000)));
}

// The brackets are never closed, so a reader that went down to the end would report the end of the
// input instead. Even the limit of 200000, which is above the depth of the text, must end in the
// depth error, because the ceiling still applies.
TEST(KWJSONReadTest, HundredThousandOpenBracketsFailCleanly) {
  for (unsigned maxDepth : {0u, 512u, 200000u}) {
    std::string deep = readFailure(std::string(100000, '['), maxDepth);
    EXPECT_TRUE(deep.ends_with("7 Nested too deep")) << maxDepth;
    std::string deepObjects;
    for (int i = 0; i < 100000; ++i) deepObjects += "{\"k\":";
    EXPECT_TRUE(readFailure(deepObjects, maxDepth).ends_with("7 Nested too deep")) << maxDepth;
  }
  EXPECT_FALSE(JSONValue(nested(100000)));
}

TEST(KWJSONReadTest, LargeAndTruncatedBodies) {
  // About 10 MB of statuses.
  std::string body = "[";
  std::string item = R"({"id":1234567890123456789,"id_str":"1234567890123456789","text":"caf\u00e9 \ud83d\ude00 <b>&amp;",)"
                     R"("user":{"screen_name":"someone","followers_count":42,"verified":false},"geo":null},)";
  while (body.size() < 10 * 1024 * 1024) body += item;
  // Each item ends in a comma, and the last one is overwritten with the closing bracket, since a
  // trailing comma would be an error.
  body.back() = ']';
  std::optional<Value> tree = JSONValue(body);
  ASSERT_TRUE(tree);
  EXPECT_GT(tree->count(), 50000u);
  EXPECT_EQ((*tree)[7]["user"]["screen_name"], Value("someone"));

  // Every cut of a reply fails cleanly (a cut at a whole value still is an unfinished array).
  std::string small = body.substr(0, 3 * item.size()) + "]";
  // The opening bracket takes one of the 3 * item.size() characters, so small holds three items
  // without the last comma. Cuts run from the empty text to the one lacking only the final
  // bracket.
  for (std::size_t cut = 0; cut < small.size(); ++cut) EXPECT_FALSE(JSONValue(small.substr(0, cut))) << cut;
}

TEST(KWJSONWriteTest, CompactAndHumanReadableForms) {
  Value tree(Dictionary{{"b", Value(true)},
                        {"n", Value(Decimal{"1.5"})},
                        {"i", Value(-7)},
                        {"s", Value("tab\there \"q\" \\ / \x0b \xc3\xa9")},
                        {"z", Value()},
                        {"e", Value(Array{})}});
  EXPECT_EQ(JSONRepresentation(tree), R"({"b":true,"n":1.5,"i":-7,"s":"tab\there \"q\" \\ / \u000b é","z":null,"e":[]})");
  // One true option is enough for the indented form, even when another is false: two spaces per
  // level and a space on both sides of the colon.
  EXPECT_EQ(JSONRepresentationWithOptions(Value(Dictionary{{"a", Value(Array{Value(1)})}}),
                                          Dictionary{{"HumanReadable", Value(false)}, {"Pretty", Value(true)}}),
            "{\n  \"a\" : [\n    1\n  ]\n}");
  // An empty array has no lines to spread over, so it stays "[]" in the indented form too.
  EXPECT_EQ(JSONRepresentationWithOptions(Value(Array{}), Dictionary{{"MultiLine", Value(true)}}), "[]");

  // What the writer writes, the reader reads back.
  std::optional<Value> back = JSONValue(*JSONRepresentation(tree));
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)["s"], tree["s"]);
  EXPECT_EQ((*back)["n"], Value(Decimal{"1.5"}));
}

// A bare string is refused as a whole document but allowed as a fragment. That refusal has code 4,
// while a value with no JSON form has code 1, and inside an object the message names its key.
TEST(KWJSONWriteTest, UnsupportedValuesFail) {
  EXPECT_FALSE(JSONRepresentation(Value("text")));
  EXPECT_EQ(JSONFragment(Value("text")), "\"text\"");

  Error error;
  EXPECT_FALSE(KWJSON().stringWithObject(Value("x"), &error));
  EXPECT_EQ(errorChain(error), "4 Not valid JSON (try -stringWithFragment:error:)");
  EXPECT_FALSE(KWJSON().stringWithObject(Value(Array{Value(DateValue{1})}), &error));
  EXPECT_EQ(errorChain(error), "1 JSON serialisation not supported");
  EXPECT_FALSE(KWJSON().stringWithObject(Value(Dictionary{{"blob", Value(Data{1, 2})}}), &error));
  EXPECT_EQ(errorChain(error), "1 Unsupported value for key blob in object");
}

}  // namespace
}  // namespace veltrin
