// The direct JSON writer must write what the tree form writes, byte for byte: replies of either
// form are compared and cached as text.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

#include "service/JsonWriter.h"

namespace veltrin::service::testing {
namespace {

TEST(JsonWriterTest, WritesStringsAndNumbersAsTheTreeFormDoes) {
  // The text with a NUL needs its explicit length, or it would end at "a". The broken UTF-8
  // samples are there because both writers must replace bad bytes alike.
  const std::vector<std::string> texts = {
      "", "plain", "quote \" and backslash \\", "tab\tline\nreturn\rbell\x07 nul", std::string("a\0b", 3), "\x7f",
      "ümlaut, 日本語, 🎉", "broken \xC3 lead", "stray \x80 continuation", "overlong \xC0\xAF", "surrogate \xED\xA0\x80", "</script>",
  };
  for (const auto& text : texts) {
    std::string written;
    JsonWriter::appendString(written, text);
    // The third argument, false, leaves non-ASCII letters unescaped. Without the replace handler,
    // dump() would throw on the malformed samples.
    EXPECT_EQ(written, nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) << text;
  }
  // 12.0 must keep its fraction as "12.0", and 0.1 + 0.2 needs 17 significant digits to read back
  // as the same double.
  const std::vector<double> reals = {0.0, 51.5074, -0.1278, 35.6762, 139.6503, 12.0, -3.5, 1e-7, 123456789.125, 0.1 + 0.2};
  for (double real : reals) {
    JsonWriter writer;
    writer.value(real);
    EXPECT_EQ(writer.text(), nlohmann::json(real).dump()) << real;
  }
  for (int64_t n : {int64_t(0), int64_t(-1), std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}) {
    JsonWriter writer;
    writer.value(n);
    EXPECT_EQ(writer.text(), nlohmann::json(n).dump());
  }
  // This value doesn't fit int64_t, so an unsigned number sent through the signed path would come
  // out as -1.
  JsonWriter big;
  big.value(std::numeric_limits<uint64_t>::max());
  EXPECT_EQ(big.text(), "18446744073709551615");
}

TEST(JsonWriterTest, NestsObjectsAndArraysWithTheirCommas) {
  JsonWriter writer;
  writer.beginArray();
  // Commas are the writer's job: none after a key or an opening bracket, one after a closed empty
  // object and one before raw text.
  writer.beginObject().key("a").value(1).key("b").beginArray().value(true).null().endArray().key("c").beginObject().endObject();
  writer.endObject();
  writer.beginObject().endObject();
  writer.raw("{\"x\":2}");
  writer.endArray();
  EXPECT_EQ(writer.text(), R"([{"a":1,"b":[true,null],"c":{}},{},{"x":2}])");
  EXPECT_TRUE(nlohmann::json::accept(writer.text()));
}

}  // namespace
}  // namespace veltrin::service::testing
