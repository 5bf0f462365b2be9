// The one rule for what a link's address is: where each scheme opens, in any letter case and in every
// locale, with "http://" only before a link that names no scheme; an address the web engine hands over is
// read as the engine reads it.
#include <gtest/gtest.h>

#include "Classes/links/LinkAddress.h"
#include "Classes/links/MailLink.h"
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
    case LinkSchemeCase::Opens::Ftp: return Opens::Ftp;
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
      } else if (c.opens == LinkSchemeCase::Opens::Mail) {
        EXPECT_EQ(MailLink::shownFieldsOnly(link.address()), c.address);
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

// What the web engine hands over has a scheme wherever the engine reads one: a dotted name before a port
// is a made-up scheme there, never a host, so it opens nothing; a person's or a status's is a host.
TEST_F(LinkAddressTest, AnAddressTheEngineHandsOverIsReadAsTheEngineReadsIt) {
  struct Case {
    const char* link;
    Opens byPerson;
    const char* personsAddress;
    Opens byEngine;
    const char* enginesScheme;
  };
  const Case cases[] = {
      {"a.b:1", Opens::Browser, "http://a.b:1", Opens::Nothing, "a.b"},
      {"veltrin.made-up:80/x?y#z", Opens::Browser, "http://veltrin.made-up:80/x?y#z", Opens::Nothing, "veltrin.made-up"},
      {"MAILTO.x:25", Opens::Browser, "http://MAILTO.x:25", Opens::Nothing, "mailto.x"},
      {"x-made-up:80", Opens::Nothing, "x-made-up:80", Opens::Nothing, "x-made-up"},
      {"http://a.b:1/", Opens::Browser, "http://a.b:1/", Opens::Browser, "http"},
      {"mailto:someone@example.com", Opens::Mail, "mailto:someone@example.com", Opens::Mail, "mailto"},
      {"FTP://a.b:21/f", Opens::Ftp, "FTP://a.b:21/f", Opens::Ftp, "ftp"},
  };
  for (const std::string& locale : testing::ScopedLocale::people()) {
    testing::ScopedLocale scoped(locale);
    if (!scoped.active()) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(locale + " " + c.link);
      const LinkAddress person(c.link);
      EXPECT_EQ(person.opens(), c.byPerson);
      EXPECT_EQ(person.address(), c.personsAddress);
      const LinkAddress engine(c.link, LinkAddress::WrittenBy::Engine);
      EXPECT_EQ(engine.opens(), c.byEngine);
      EXPECT_EQ(engine.scheme(), c.enginesScheme);
      EXPECT_EQ(engine.address(), c.link);
    }
  }
}

}  // namespace
}  // namespace veltrin
