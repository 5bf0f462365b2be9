// Charset and header names compare without regard to ASCII case in every locale: a Turkish one keeps
// "I" and "i" apart in the C library's case functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/http/HTTPRequest.h"
#include "Classes/http/StringEncoding.h"
#include "RequestTestSupport.h"
#include "platform/net/ConnectionPool.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"
#include "support/ScriptedSocketServer.h"

namespace veltrin {
namespace {

using Step = testing::ScriptedSocketServer::Step;
using testing::ScopedLocale;

class ProtocolNamesInEveryLocale : public ::testing::TestWithParam<std::string> {
 protected:
  void TearDown() override {
    platform::net::ConnectionPool::current().closeAll();
    HTTPRequest::expirePersistentConnections();
  }
};

TEST_P(ProtocolNamesInEveryLocale, CharsetNamesReadInAnyLetterCase) {
  ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  struct Case {
    const char* name;
    std::optional<unsigned> encoding;
  };
  const Case cases[] = {
      {"ISO-8859-1", 5u},    {"iso-8859-1", 5u},   {"Iso-8859-2", 9u},  {"WINDOWS-1252", 12u},
      {"\"Windows-1251\"", 11u}, {"LATIN1", 5u},   {"UTF-8", 4u},       {"ISO-2022-JP", 21u},
      {"MACINTOSH", 30u},    {"X-MAC-ROMAN", 30u}, {"SHIFT_JIS", 8u},   {"ıso-8859-1", std::nullopt},
      {"İSO-8859-1", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(StringEncoding::fromIANACharSetName(c.name), c.encoding) << c.name;
}

// What a reader gets of a reply: its text in the charset the server named, and its headers by any case.
TEST_P(ProtocolNamesInEveryLocale, AReplysCharsetAndHeadersAreFoundByAnyLetterCase) {
  ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  const std::string body = "\x80 5";
  testing::ScriptedSocketServer server(
      {Step::readRequest(),
       Step::send("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=WINDOWS-1252\r\n"
                  "Content-Disposition: inline\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body),
       Step::hold()});
  auto r = HTTPRequest::requestWithURL(testing::parseURL(server.url("/")));
  r->startSynchronous();
  ASSERT_FALSE(r->error());
  EXPECT_EQ(r->responseEncoding(), 12u);
  EXPECT_EQ(r->responseString().value_or(""), "\xE2\x82\xAC 5");  // "€ 5"
  for (const char* name : {"Content-Disposition", "CONTENT-DISPOSITION", "content-disposition"})
    EXPECT_EQ(r->responseHeader(name).value_or("(none)"), "inline") << name;
}

INSTANTIATE_TEST_SUITE_P(Locales, ProtocolNamesInEveryLocale, ::testing::ValuesIn(ScopedLocale::people()),
                         [](const auto& info) { return ScopedLocale::testName(info.param); });

}  // namespace
}  // namespace veltrin
