// The one rule for what a link's address is: where each scheme opens, in any letter case and in every
// locale, with "http://" only before a link that names no scheme.
#include <gtest/gtest.h>

#include "Classes/links/LinkAddress.h"
#include "Classes/store/PageEscaping.h"
#include "support/LinkSchemeCases.h"
#include "support/ScopedLocale.h"

namespace veltrin {
namespace {

using testing::LinkSchemeCase;
using Opens = LinkAddress::Opens;

Opens expected(LinkSchemeCase::Opens opens) {
  switch (opens) {
    case LinkSchemeCase::Opens::Browser: return Opens::Browser;
    case LinkSchemeCase::Opens::Mail: return Opens::Mail;
    case LinkSchemeCase::Opens::Nothing: return Opens::Nothing;
  }
  return Opens::Nothing;
}

using LinkAddressTest = ::testing::Test;

TEST_F(LinkAddressTest, EachSchemeOpensWhereItBelongsInAnyCaseAndLocale) {
  for (const std::string& locale : testing::ScopedLocale::people()) {
    testing::ScopedLocale scoped(locale);
    if (!scoped.active()) continue;
    for (const LinkSchemeCase& c : testing::linkSchemeCases("127.0.0.1:8080")) {
      SCOPED_TRACE(locale + " " + c.name);
      const LinkAddress link(c.link);
      EXPECT_EQ(link.opens(), expected(c.opens));
      if (c.opens == LinkSchemeCase::Opens::Nothing) {
        EXPECT_EQ(link.scheme(), c.address);
        EXPECT_EQ(link.address(), c.link);
      } else {
        EXPECT_EQ(link.address(), c.address);
      }
      // A page carries as links only those that open somewhere.
      EXPECT_EQ(PageEscaping::isLinkable(c.link), c.opens != LinkSchemeCase::Opens::Nothing);
    }
  }
}

TEST_F(LinkAddressTest, ASchemeIsWhatLeadsTheLinkNeverWhatItHoldsFurtherOn) {
  struct Case {
    const char* link;
    Opens opens;
    const char* address;
  };
  const Case cases[] = {
      // A web address inside a link of another scheme is only text.
      {"javascript:open('http://example.com/')", Opens::Nothing, "javascript:open('http://example.com/')"},
      {"x-made-up:http://example.com/", Opens::Nothing, "x-made-up:http://example.com/"},
      // One scheme, never a second.
      {"http://example.com/mailto:x", Opens::Browser, "http://example.com/mailto:x"},
      {"hTtPs://example.com/", Opens::Browser, "hTtPs://example.com/"},
      // No scheme: a host with its port, a path, a word.
      {"www.example.com:8080/a", Opens::Browser, "http://www.example.com:8080/a"},
      {"example.co.uk/path", Opens::Browser, "http://example.co.uk/path"},
      {"example.com:80", Opens::Browser, "http://example.com:80"},
      {"/a:b", Opens::Browser, "http:///a:b"},
      {":nothing", Opens::Browser, "http://:nothing"},
      {"", Opens::Browser, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const LinkAddress link(c.link);
    EXPECT_EQ(link.opens(), c.opens);
    EXPECT_EQ(link.address(), c.address);
  }
}

}  // namespace
}  // namespace veltrin
