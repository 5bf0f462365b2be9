// The lenient multipart reader: the bodies the outside services' clients write, and the malformed
// ones it must refuse with a reason.
#include <gtest/gtest.h>

#include "FormBody.h"
#include "service/MultipartForm.h"

namespace veltrin::service::testing {
namespace {

// Each layout runs through the same checks, so line endings, a missing closing delimiter or a
// preamble may change only what closed() reports, not the parts read.
TEST(MultipartFormTest, ReadsTheBodiesTheClientsWrite) {
  struct Case {
    std::string name, body;
    bool closed;
  };
  // The length 8 is given because the first byte is NUL, and a plain C string would end there. The
  // run --B does follow a CR LF, but byte 0x01 comes after it, so the part must come back with all
  // eight bytes.
  std::string binary("\x00\r\n--B\x01\xff", 8);  // a delimiter-like run not at a line start stays content
  const std::vector<Case> cases = {
      {"CR LF with closing delimiter", formBody("B", {{"key", "k1"}, {"media", binary, "file", "application/octet-stream"}}), true},
      {"bare line feeds", formBody("B", {{"key", "k1"}, {"media", binary, "file", ""}}, "\n"), true},
      {"bare line feeds, no closing delimiter", formBody("B", {{"key", "k1"}, {"media", binary, "file", ""}}, "\n", false), false},
      {"preamble before the first part", "ignored preamble\r\n" + formBody("B", {{"key", "k1"}, {"media", binary, "file", ""}}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MultipartForm form;
    std::string error;
    // The checks below dereference what find() returns, so a failed parse or a wrong part count
    // has to end the test before them.
    ASSERT_TRUE(form.parse(c.body, "B", &error)) << error;
    ASSERT_EQ(form.parts().size(), 2u);
    EXPECT_EQ(form.find("key")->content, "k1");
    EXPECT_FALSE(form.find("key")->filename.has_value());
    EXPECT_EQ(form.find("media")->content, binary);
    EXPECT_EQ(form.find("media")->filename, "file");
    EXPECT_EQ(form.closed(), c.closed);
  }

  // The photo service's own header layout: no blank after the semicolon; an empty value.
  MultipartForm form;
  std::string error;
  ASSERT_TRUE(form.parse("--B\nContent-Disposition: form-data; name=\"media\";filename=\"media.png\"\nContent-Type: image/png\n\n"
                         "PNG\n--B\nContent-Disposition: form-data; name=\"empty\"\n\n\n--B--\n",
                         "B", &error))
      << error;
  EXPECT_EQ(form.find("media")->filename, "media.png");
  EXPECT_EQ(form.find("media")->contentType, "image/png");
  // Of the three line feeds after this part's header, the first ends the header line, the second
  // is the blank line and the third belongs to the closing delimiter, which leaves no content.
  EXPECT_EQ(form.find("empty")->content, "");
}

TEST(MultipartFormTest, RefusesBodiesItCannotRead) {
  struct Case {
    std::string name, body, boundary;
  };
  // The name in the last case is kMaxHeaderBytes long by itself, so the header goes over the limit
  // whatever text surrounds it.
  const std::vector<Case> cases = {
      {"no boundary", formBody("B", {{"a", "1"}}), ""},
      {"other boundary", formBody("B", {{"a", "1"}}), "C"},
      {"headers never end", "--B\r\nContent-Disposition: form-data; name=\"a\"", "B"},
      {"no disposition", "--B\r\nContent-Type: text/plain\r\n\r\nx\r\n--B--\r\n", "B"},
      {"not form-data", "--B\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n--B--\r\n", "B"},
      {"header without colon", "--B\r\nnonsense\r\n\r\nx\r\n--B--\r\n", "B"},
      {"junk after the delimiter", "--Bjunk\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--B--\r\n", "B"},
      {"only the closing delimiter", "--B--\r\n", "B"},
      {"huge header", "--B\r\nContent-Disposition: form-data; name=\"" + std::string(MultipartForm::kMaxHeaderBytes, 'a') + "\"\r\n\r\n", "B"},
  };
  for (const auto& c : cases) {
    MultipartForm form;
    std::string error;
    EXPECT_FALSE(form.parse(c.body, c.boundary, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  std::string many;
  // The loop runs up to and including kMaxParts, which makes one part more than allowed. Each part
  // is well formed, so the count is the only ground for refusal.
  for (size_t i = 0; i <= MultipartForm::kMaxParts; ++i) many += "--B\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nx\r\n";
  MultipartForm form;
  std::string error;
  EXPECT_FALSE(form.parse(many + "--B--\r\n", "B", &error));
}

TEST(MultipartFormTest, BoundaryComesFromTheContentType) {
  EXPECT_EQ(MultipartForm::boundaryOf("multipart/form-data; boundary=0194784892923"), "0194784892923");
  EXPECT_EQ(MultipartForm::boundaryOf("Multipart/Form-Data; charset=utf-8; BOUNDARY=\"a b;c\""), "");  // blanks are not allowed
  // A semicolon inside quotes belongs to the value, so the header can't simply be cut at each
  // semicolon.
  EXPECT_EQ(MultipartForm::boundaryOf("multipart/form-data; boundary=\"abc;def\""), "abc;def");
  EXPECT_EQ(MultipartForm::boundaryOf("multipart/form-data"), "");
  EXPECT_EQ(MultipartForm::boundaryOf("application/x-www-form-urlencoded; boundary=x"), "");
  // RFC 2046 allows a boundary of at most 70 characters; 71 is the first length to be refused, and
  // refusal shows as an empty string.
  EXPECT_EQ(MultipartForm::boundaryOf("multipart/form-data; boundary=" + std::string(71, 'x')), "");
}

}  // namespace
}  // namespace veltrin::service::testing
