// Handing things to the desktop: addresses go to the default program through GIO (never a local file),
// and a composed mail becomes an RFC 6068 mailto: address with every part encoded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/display/DesktopOpener.h"
#include "platform/display/MailBodyText.h"
#include "platform/display/MailtoAddress.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "support/BoundedWait.h"
#include "support/LoopbackProcess.h"
#include "support/ScopedLocale.h"

namespace {

using platform::display::DesktopOpener;
using platform::display::MailtoAddress;
using veltrin::testing::LoopbackProcess;

// Each row gives the mail's recipients, copies, blind copies, subject and body, in that order,
// with the address expected from them. Empty parts leave no field behind, so a mail with neither
// subject nor body ends after its last address.
TEST(MailtoAddressTest, EncodesEveryPartAndRefusesSmuggledFields) {
  struct Case {
    const char* name;
    MailtoAddress::Mail mail;
    // nullopt stands for a refusal: a recipient that could start another field or header makes the
    // whole build fail, rather than being escaped or dropped.
    std::optional<std::string> address;
  };
  // Characters that would end or split a field have to be escaped inside a value: "a&b=c?d"
  // becomes "a%26b%3Dc%3Fd", while the comma between two recipients stays bare because it
  // separates them. UTF-8 is encoded byte by byte, so "ü" gives %C3%BC, and a lone line feed in
  // the body becomes the pair %0D%0A.
  const Case cases[] = {
      {"plain", {{"bob@example.com"}, {}, {}, "Hi", "See you"}, "mailto:bob@example.com?subject=Hi&body=See%20you"},
      {"several recipients and copies",
       {{"a@example.com", "b@example.com"}, {"c@example.com"}, {"d@example.com"}, "", ""},
       "mailto:a@example.com,b@example.com?cc=c@example.com&bcc=d@example.com"},
      {"reserved characters and UTF-8",
       {{"x+y@example.com"}, {}, {}, "a&b=c?d #5 100%", "Grüße\nline two"},
       "mailto:x%2By@example.com?subject=a%26b%3Dc%3Fd%20%235%20100%25&body=Gr%C3%BC%C3%9Fe%0D%0Aline%20two"},
      {"no recipient", {{}, {}, {}, "Subject only", ""}, "mailto:?subject=Subject%20only"},
      {"line feed in a recipient", {{"bob@example.com\nBcc: eve@example.com"}, {}, {}, "", ""}, std::nullopt},
      {"carriage return in a copy", {{"bob@example.com"}, {"eve@example.com\r"}, {}, "", ""}, std::nullopt},
      {"question mark in a recipient", {{"bob@example.com?bcc=eve@example.com"}, {}, {}, "", ""}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MailtoAddress::build(c.mail), c.address);
  }
}

// A body longer than the address may be keeps its whole lines that fit, then a line "…"; a body that
// fits is whole.
TEST(MailtoAddressTest, ABodyTooLongKeepsItsWholeLinesThatFit) {
  // The encoded lines take 12, 13 and 12 characters and each break takes 6, so the body is 49
  // long. With the 39 characters of the head below, the whole address is 88.
  const MailtoAddress::Mail mail{{"bob@example.com"}, {}, {}, "Hi", "first line\nsecond line\nthird line"};
  const std::string head = "mailto:bob@example.com?subject=Hi&body=";
  const std::string whole = head + "first%20line%0D%0Asecond%20line%0D%0Athird%20line";
  struct Case {
    std::size_t maxLength;
    std::string address;
  };
  // The limits sit on the edges where the result changes. At 87 the third line gives way to the
  // encoded "…", which takes 9 characters, for a total of 85. At 48 only the "…" fits after the
  // head. At 47 not even that fits, so the body field goes altogether, its "&body=" included.
  const Case cases[] = {
      {whole.size(), whole},
      {whole.size() - 1, head + "first%20line%0D%0Asecond%20line%0D%0A%E2%80%A6"},
      {head.size() + 9, head + "%E2%80%A6"},
      {head.size() + 8, "mailto:bob@example.com?subject=Hi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxLength);
    auto address = MailtoAddress::build(mail, c.maxLength);
    // An assertion rather than an expectation, because the lines after it dereference the
    // optional.
    ASSERT_TRUE(address);
    EXPECT_EQ(*address, c.address);
    EXPECT_LE(address->size(), c.maxLength);
  }
}

// An HTML body as a mail program's text: what a reader sees, line by line, links with their addresses.
TEST(MailBodyTextTest, AnHTMLBodyBecomesTheTextItsReaderSees) {
  struct Case {
    const char* name;
    std::string html;
    std::string text;
  };
  // A link's address is added in angle brackets only when its text doesn't already show it, and a
  // missing scheme still counts as shown. Text from bdi or a dir attribute is wrapped in Unicode
  // isolates (U+2068 or U+2067, closed by U+2069), so the U+202E override inside the name can't
  // reorder the text after it.
  const Case cases[] = {
      {"paragraphs and references", "<p>a &amp; b &lt;3</p><p>c</p>", "a & b <3\n\nc"},
      {"line breaks, at most one blank line", "line<br>next<br><br><br>after", "line\nnext\n\nafter"},
      {"blanks run together", "<div>  one \n\t two  </div>", "one two"},
      {"head, styles, scripts and pictures leave nothing",
       "<html><head><title>t</title><style>p{}</style></head><body><script>x()</script>text<img src=\"a.png\"></body></html>",
       "text"},
      {"a link that shows its address", "<a href=\"http://x.example/a\">x.example/a</a>", "x.example/a"},
      {"a link that does not", "<a href=\"https://x.example/ann\">@ann</a> hi", "@ann <https://x.example/ann> hi"},
      {"table cells", "<table><tr><td>one</td><td>two</td></tr><tr><td>three</td></tr></table>", "one two\nthree"},
      {"isolated names", "<b><bdi>\u202Ename</bdi></b> (x) <div dir=\"rtl\">y</div>",
       "\u2068\u202Ename\u2069 (x)\n\u2067y\u2069"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::display::MailBodyText::fromHTML(c.html), c.text);
  }
  std::string deep;
  // Ten thousand open elements, none of them closed, check that nesting depth neither exhausts the
  // stack nor loses the innermost text.
  for (int i = 0; i < 10000; ++i) deep += "<div>";
  EXPECT_EQ(platform::display::MailBodyText::fromHTML(deep + "deep"), "deep");
  // The bytes FF and FE never occur in UTF-8. The checks ask only for valid output that keeps the
  // readable part, and leave open what replaces the bad bytes.
  const std::string broken = platform::display::MailBodyText::fromHTML("<p>\xff\xfe ok</p>");
  EXPECT_TRUE(platform::foundation::text::isValidUtf8(broken));
  EXPECT_NE(broken.find("ok"), std::string::npos);
}

// A recorder program for https addresses, as the desktop's default, in temporary XDG folders.
class DesktopOpenerTest : public ::testing::Test {
 protected:
  // The search folders for system-wide data and settings point to a path that is never created, so
  // programs installed on the machine can't answer in the recorder's place. GLib keeps the folders
  // it first reads, so the variables must be set before a test asks GIO for a default program.
  void SetUp() override {
    folder_ = LoopbackProcess::makeTemporaryFolder("veltrin-desktop");
    std::filesystem::create_directories(folder_ + "/data/applications");
    std::filesystem::create_directories(folder_ + "/config");
    log_ = folder_ + "/opened.txt";
    // The script appends its first argument and a line feed, so the log shows every launch in
    // order, and the line feed marks a finished entry.
    LoopbackProcess::writeFile(folder_ + "/record.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log_ + "'\n");
    // Without the execute permission the desktop entry's Exec line could not start the script.
    std::filesystem::permissions(folder_ + "/record.sh", std::filesystem::perms::owner_all);
    LoopbackProcess::writeFile(folder_ + "/data/applications/recorder.desktop",
                               "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + folder_ +
                                   "/record.sh %u\nMimeType=x-scheme-handler/https;x-scheme-handler/file;\n");
    // The recorder is the default for file addresses too, so a local file wrongly passed on would
    // show up in the log instead of failing for want of a program.
    LoopbackProcess::writeFile(folder_ + "/config/mimeapps.list",
                               "[Default Applications]\nx-scheme-handler/https=recorder.desktop\n"
                               "x-scheme-handler/file=recorder.desktop\n");
    ::setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (folder_ + "/none").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (folder_ + "/none").c_str(), 1);
  }
  void TearDown() override {
    // The application is shared by the whole process, so what a test installed or opened there
    // must not reach the next one.
    platform::ui::Application::shared().reset();
    std::error_code ignored;
    // The error_code overload doesn't throw, so a folder that can't be removed doesn't fail the
    // test.
    std::filesystem::remove_all(folder_, ignored);
  }
  // The recorder's log once it holds a whole line, or whatever it holds when `seconds` have passed.
  std::string opened(double seconds) {
    std::string text;
    // The recorder runs as a separate process and may write after openURL has returned, so the log
    // is read again until its last character is a line feed. The text returned is the one from the
    // last read.
    veltrin::testing::waitUntil(
        [&] {
          text = LoopbackProcess::readFile(log_);
          return !text.empty() && text.back() == '\n';
        },
        seconds);
    return text;
  }
  std::string folder_, log_;
};

TEST_F(DesktopOpenerTest, AddressesGoToTheDefaultProgramButLocalFilesNever) {
  struct Case {
    const char* url;
    bool may;
  };
  // A scheme is read in any ASCII case in every locale (a Turkish one keeps "I" and "i" apart).
  for (const std::string& name : veltrin::testing::ScopedLocale::people()) {
    veltrin::testing::ScopedLocale locale(name);
    // A locale that can't be activated here is skipped, so the test doesn't depend on which ones
    // the machine has.
    if (!locale.active()) continue;
    // Besides the file scheme in three spellings, text without a scheme is refused, and so is
    // "1http", since a scheme has to begin with a letter.
    for (const Case& c : {Case{"https://example.com/a?b=1", true}, Case{"mailto:bob@example.com", true},
                          Case{"file:///etc/passwd", false}, Case{"FILE:///etc/passwd", false},
                          Case{"File:///etc/passwd", false}, Case{"/etc/passwd", false}, Case{"no scheme", false},
                          Case{"1http://x", false}}) {
      SCOPED_TRACE(name + " " + c.url);
      EXPECT_EQ(DesktopOpener::mayOpen(c.url), c.may);
    }
  }
  // Has to come before the calls below, which go through the shared application and not to
  // DesktopOpener directly.
  DesktopOpener::install();
  auto& app = platform::ui::Application::shared();
  EXPECT_FALSE(app.openURL(*platform::foundation::URL::parse("file:///etc/passwd")));
  EXPECT_FALSE(app.canOpenURL(*platform::foundation::URL::parse("file:///etc/passwd")));
  EXPECT_TRUE(app.canOpenURL(*platform::foundation::URL::parse("https://example.com/")));
  // This address is well formed and isn't a local file, but no program is registered for its
  // scheme, so the answer depends on the desktop's settings as well as on the scheme rule.
  EXPECT_FALSE(app.canOpenURL(*platform::foundation::URL::parse("veltrin-nothing-takes-this:x")));
  EXPECT_TRUE(app.openURL(*platform::foundation::URL::parse("https://example.com/a?b=1")));
  // The comparison is with the whole log, so it also shows that the earlier file address never
  // reached the recorder.
  EXPECT_EQ(opened(10), "https://example.com/a?b=1\n");
  // Both openURL calls count, the refused file address and the https one; the three canOpenURL
  // questions don't.
  EXPECT_EQ(app.openedURLs().size(), 2u);
}

}  // namespace
