/*
 * Exercises the property list reader and writer through text and through files. Values are written
 * to XML and read back, handwritten documents are read directly, and unsuitable input must give an
 * empty result with a matching error code. The file tests add permissions, replacement of an
 * existing file and the errors for paths that can't be read or written. Those needing files work
 * in a temporary home.
 */
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "support/TempHome.h"

using namespace platform::foundation;

namespace {

std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// Writes a value to XML and reads it back, reporting the error text if either half fails. A
// failure gives a null Value rather than ending the test, so the caller's own comparison still
// runs.
Value roundTrip(const Value& v) {
  Error error;
  std::optional<std::string> xml = PropertyList::write(v, &error);
  EXPECT_TRUE(xml) << error.localizedDescription();
  if (!xml) return Value();
  std::optional<Value> back = PropertyList::read(*xml, &error);
  EXPECT_TRUE(back) << error.localizedDescription() << "\n" << *xml;
  return back ? *back : Value();
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace

TEST(PropertyList, NestedContainersDataAndDatesRoundTrip) {
  Data bytes;
  // The cast keeps the low eight bits, so i = 37 gives 259 - 256 = 3. As 7 and 256 share no
  // factor, the first 256 steps already produce every byte value.
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
  // The entries sit at the edges of the format: markup characters and "]]>" need escaping, a bare
  // "\r\n" would be turned into "\n" by an XML parser, and the two extreme integers are the
  // largest unsigned and the smallest signed 64-bit values.
  Value tree(Dictionary{
      {"name", "Zoë & <friends> \"quoted\" ]]>"},
      {"lines", "first\r\nsecond\tthird\n"},
      {"emoji", "\xF0\x9F\x98\x80"},
      {"empty", ""},
      {"count", -42},
      {"huge", 18446744073709551615ULL},
      {"smallest", LLONG_MIN},
      {"ratio", 0.1},
      {"flags", Array{true, false}},
      {"blob", bytes},
      {"nothing", Data{}},
      {"when", DateValue{1293840000}},
      {"precise", DateValue{1293840000.25}},
      {"nested", Array{Dictionary{{"inner", Array{Array{}, Dictionary{}}}}}},
  });
  Value back = roundTrip(tree);
  EXPECT_TRUE(back == tree) << back.description();
  // Types are checked as well as equality. This number is above the signed 64-bit range, so it has
  // to come back as UInt, while -42 has to come back as Int.
  EXPECT_EQ(back["huge"].type(), Value::Type::UInt);
  EXPECT_EQ(back["count"].type(), Value::Type::Int);
  EXPECT_EQ(back["ratio"].type(), Value::Type::Real);
  EXPECT_EQ(back["when"].type(), Value::Type::Date);
  EXPECT_EQ(back["blob"].type(), Value::Type::Data);
  EXPECT_EQ(back.asDictionary()->keys(), tree.asDictionary()->keys());
}

TEST(PropertyList, ReadsTheCommonFormAndTheResultCanChange) {
  std::optional<Value> v = PropertyList::read(plist(R"(<dict>
	<key>when</key>
	<date>2011-01-01T00:00:00Z</date>
	<key>data</key>
	<data>
	AAEC
	/w==
	</data>
	<key>hex</key><integer>0x1F</integer>
	<key>real</key><real>-2.5e1</real>
	<key>inf</key><real>+infinity</real>
	<key>cdata</key><string><![CDATA[a<b]]></string>
	<!-- a comment -->
	<key>empty</key><string/>
</dict>)"));
  ASSERT_TRUE(v);
  // 1293840000 is the number of seconds from the start of 1970 to the start of 2011, both in UTC.
  EXPECT_EQ(v->operator[]("when"), Value(DateValue{1293840000}));
  // The base64 text is split by a line break and tabs, which must be skipped: "AAEC" gives 0, 1, 2
  // and "/w==" gives 255.
  EXPECT_EQ(v->operator[]("data"), Value(Data{0, 1, 2, 255}));
  EXPECT_EQ(v->operator[]("hex"), Value(31));
  EXPECT_EQ(v->operator[]("real"), Value(-25.0));
  EXPECT_TRUE(std::isinf(v->operator[]("inf").doubleValue()));
  EXPECT_EQ(v->operator[]("cdata"), Value("a<b"));
  EXPECT_EQ(v->operator[]("empty"), Value(""));
  // Seven keys were read, so adding one through the dictionary pointer makes eight; the change has
  // to reach v itself and not a copy.
  v->asDictionary()->set("added", 1);
  EXPECT_EQ(v->count(), 8u);
  // A document without the <plist> wrapper is read too, and a DTD named by address is not fetched.
  EXPECT_EQ(PropertyList::read("<array><integer>1</integer></array>"), Value(Array{1}));
  EXPECT_EQ(PropertyList::read("<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"-//Example//DTD PLIST 1.0//EN\" "
                               "\"http://127.0.0.1:9/PropertyList-1.0.dtd\">\n<plist><true/></plist>"),
            Value(true));
}

TEST(PropertyList, MalformedAndTruncatedInputGivesAnError) {
  std::string good = *PropertyList::write(Value(Dictionary{{"a", Array{1, "two", Data{1, 2, 3}}}}));
  // Besides broken XML, these cover well-formed documents that are not valid lists: a key without
  // a value, a value without a key, no root value or two of them. The long integers fall outside
  // 64 bits; -9223372036854775809 is one below the smallest signed value.
  const std::string cases[] = {
      "",
      "   ",
      "not xml at all",
      good.substr(0, good.size() / 2),
      good.substr(0, good.size() - 3),
      plist("<dict><key>a</key></dict>"),
      plist("<dict><string>no key</string></dict>"),
      plist("<dict><key>a</key><key>b</key><string/></dict>"),
      plist("<integer>12x</integer>"),
      plist("<integer></integer>"),
      plist("<integer>99999999999999999999</integer>"),
      plist("<integer>-9223372036854775809</integer>"),
      plist("<real>1.5.5</real>"),
      plist("<date>2011-13-01T00:00:00Z</date>"),
      plist("<date>2011-01-01 00:00:00</date>"),
      plist("<data>@@@@</data>"),
      plist("<data>A</data>"),
      plist("<true>yes</true>"),
      plist("<string>a<b/>c</string>"),
      plist("<unknown/>"),
      plist("<array>stray text<true/></array>"),
      plist(""),
      plist("<true/><false/>"),
      "<plist><string>\xff\xfe</string></plist>",
  };
  for (const std::string& xml : cases) {
    // A fresh Error for each case keeps a code left by an earlier one from satisfying the checks.
    Error error;
    EXPECT_FALSE(PropertyList::read(xml, &error)) << xml;
    EXPECT_EQ(error.domain, PropertyList::kErrorDomain) << xml;
    EXPECT_EQ(error.code, PropertyList::kReadCorruptError) << xml;
    EXPECT_NE(error.localizedDescription().find("isn't in the correct format"), std::string::npos) << xml;
  }
}

TEST(PropertyList, DeepNestingIsRefusedWithoutCrashing) {
  std::string xml;
  // A reader that recursed for each open element would need 100000 nested calls here; the input
  // has to end in an ordinary read error instead.
  for (int i = 0; i < 100000; ++i) xml += "<array>";
  Error error;
  EXPECT_FALSE(PropertyList::read(xml, &error));
  EXPECT_EQ(error.code, PropertyList::kReadCorruptError);
}

TEST(PropertyList, ExternalEntitiesAndDTDsAreNeitherExpandedNorFetched) {
  veltrin::testing::TempHome home;
  std::string secretPath = home.path() + "/secret.txt";
  writeText(secretPath, "TOP-SECRET");
  std::string dtdPath = home.path() + "/evil.dtd";
  writeText(dtdPath, "<!ENTITY leak SYSTEM \"file://" + secretPath + "\">");
  // The entity is declared inside the document, in a separate DTD file, with a network address,
  // and finally as nested internal text, where each "&b;" would grow to 50 characters.
  const std::string cases[] = {
      "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY leak SYSTEM \"file://" + secretPath +
          "\">]>\n<plist><string>&leak;</string></plist>",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE plist SYSTEM \"file://" + dtdPath +
          "\">\n<plist><string>&leak;</string></plist>",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY leak SYSTEM \"http://127.0.0.1:9/x\">]>\n"
      "<plist><dict><key>k</key><string>&leak;</string></dict></plist>",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>\n"
      "<plist><string>&b;&b;&b;</string></plist>",
  };
  for (const std::string& xml : cases) {
    Error error;
    std::optional<Value> v = PropertyList::read(xml, &error);
    // The marker text is looked for in the value or in the error message, whichever the read gave,
    // so a leak shows up separately from the demand below that the read be refused.
    if (v) {
      EXPECT_EQ(v->description().find("TOP-SECRET"), std::string::npos) << xml;
    } else {
      EXPECT_EQ(error.localizedDescription().find("TOP-SECRET"), std::string::npos) << xml;
    }
    EXPECT_FALSE(v) << xml;
  }
}

TEST(PropertyList, WriteRefusesWhatCannotReadBack) {
  // The refused values include null, even inside an array, text that is not UTF-8, control
  // characters XML 1.0 can't hold, and dates outside the writable range. The explicit length 10
  // keeps the zero byte and what follows it in the string.
  const Value cases[] = {
      Value(),
      Value(Array{1, Value()}),
      Value("bad \xC3 utf-8"),
      Value(std::string("nul\0inside", 10)),
      Value("bell \x07"),
      Value(Dictionary{{"key\x01", 1}}),
      Value(Decimal{"not a number"}),
      Value(DateValue{INFINITY}),
      Value(DateValue{1e300}),
      Value(DateValue{-62135596801.0}),  // the last second of year 0
  };
  for (const Value& v : cases) {
    Error error;
    EXPECT_FALSE(PropertyList::write(v, &error)) << v.description();
    EXPECT_EQ(error.code, PropertyList::kWriteInvalidError) << v.description();
  }
}

TEST(PropertyList, DecimalsAndSpecialRealsAreWrittenReadably) {
  // A whole decimal reads back as an integer. This one is above the signed limit
  // 9223372036854775807 but below the unsigned limit, so it still fits in 64 bits.
  EXPECT_EQ(roundTrip(Value(Decimal{"12345678901234567890"})), Value(12345678901234567890ULL));
  EXPECT_EQ(roundTrip(Value(Decimal{"2.5"})), Value(2.5));
  // NaN is unequal even to itself, so an equality check could not be used here.
  EXPECT_TRUE(std::isnan(roundTrip(Value(std::nan(""))).doubleValue()));
  EXPECT_EQ(roundTrip(Value(-INFINITY)).doubleValue(), -INFINITY);
  EXPECT_EQ(roundTrip(Value(1e300)), Value(1e300));
}

TEST(PropertyList, FilesAreWrittenAtomicallyAndPrivately) {
  veltrin::testing::TempHome home;
  std::string path = home.path() + "/settings.plist";
  Value v(Dictionary{{"k", "v"}});
  Error error;
  ASSERT_TRUE(PropertyList::writeFile(path, v, true, &error)) << error.localizedDescription();
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(PropertyList::readFile(path), v);
  // Once the write has returned, no file with ".tmp-" in its name may remain beside the result.
  for (const auto& entry : std::filesystem::directory_iterator(home.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();

  // The same path is written again with the flag off, so the earlier dictionary must be fully
  // replaced by the array.
  ASSERT_TRUE(PropertyList::writeFile(path, Value(Array{1}), false, &error));
  EXPECT_EQ(PropertyList::readFile(path), Value(Array{1}));
  // An unwritable value leaves the old file as it was.
  EXPECT_FALSE(PropertyList::writeFile(path, Value(), true, &error));
  EXPECT_EQ(PropertyList::readFile(path), Value(Array{1}));

  EXPECT_FALSE(PropertyList::readFile(home.path() + "/missing.plist", &error));
  EXPECT_EQ(error.code, PropertyList::kFileReadError);
  // Missing parent folders are not created for the caller; the write fails with its own code.
  EXPECT_FALSE(PropertyList::writeFile(home.path() + "/no/such/folder/x.plist", v, true, &error));
  EXPECT_EQ(error.code, PropertyList::kFileWriteError);
}
