// What is done with a link, wherever it is opened: a browser link goes to the browser on its address, mail
// (with only the fields a mail program shows) and ftp to the desktop's opener, anything else is told in an
// alert naming its scheme. A page's own request for a link that leaves the browser (a script, a form, a
// redirect) opens nothing and is told nothing.
#include <gtest/gtest.h>

#include "Classes/links/LinkOpener.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "support/LinkSchemeCases.h"

namespace veltrin {
namespace {

using platform::ui::WebView;
using testing::LinkSchemeCase;

class LinkOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::Application::shared().setURLOpener(
        [this](const platform::foundation::URL& url) {
          handed_.push_back(url.absoluteString());
          return taken_;
        },
        [](const platform::foundation::URL&) { return true; });
  }
  void TearDown() override {
    platform::ui::TestDriver::reset();
    platform::ui::Application::shared().reset();
  }
  // What became of the link: the browser's address, what the desktop was handed, the alerts shown (they
  // come up on the run loop's next turn); each closed.
  std::string outcome() {
    std::string seen;
    auto add = [&](const std::string& what) { seen += (seen.empty() ? "" : "; ") + what; };
    for (const std::string& address : browser_) add("browser " + address);
    for (const std::string& address : handed_) add("desktop " + address);
    platform::foundation::RunLoop::main().runOnce();
    for (const auto& alert : platform::ui::AlertView::visibleAlerts()) {
      add(alert->title() + ": " + alert->message() + " [" + alert->buttonTitleAtIndex(0) + "]");
      alert->dismissWithClickedButtonIndex(0, false);
    }
    browser_.clear();
    handed_.clear();
    return seen;
  }
  static std::string told(const LinkSchemeCase& c) {
    return "Notice: Veltrin does not open \u201C" + c.address + ":\u201D links. [OK]";
  }

  std::vector<std::string> browser_;
  std::vector<std::string> handed_;
  bool taken_ = true;
};

TEST_F(LinkOpenerTest, APersonsLinkOpensInTheBrowserOnTheDesktopOrIsTold) {
  for (const LinkSchemeCase& c : testing::linkSchemeCases("127.0.0.1:8080")) {
    SCOPED_TRACE(c.name);
    LinkOpener::open(c.link, [&](const std::string& address) { browser_.push_back(address); });
    switch (c.opens) {
      case LinkSchemeCase::Opens::Browser: EXPECT_EQ(outcome(), "browser " + c.address); break;
      case LinkSchemeCase::Opens::Mail:
      case LinkSchemeCase::Opens::Ftp: EXPECT_EQ(outcome(), "desktop " + c.address); break;
      case LinkSchemeCase::Opens::Nothing: EXPECT_EQ(outcome(), told(c)); break;
    }
  }
  // A mail or ftp link that no program on the desktop takes is told as well.
  taken_ = false;
  LinkOpener::open("mailto:someone@example.com", {});
  EXPECT_EQ(outcome(), "desktop mailto:someone@example.com; Notice: No mail program took the link. [OK]");
  LinkOpener::open("ftp://example.com/file", {});
  EXPECT_EQ(outcome(), "desktop ftp://example.com/file; Notice: No ftp program took the link. [OK]");
}

TEST_F(LinkOpenerTest, APageLeavesTheBrowserOnlyForAPersonsClick) {
  const struct {
    const char* way;
    int navigationType;
    bool byPerson;  // a person's gesture started it, as the engine tells
  } ways[] = {
      {"click", WebView::LinkClicked, true},
      // The engine asks about a script's click on a link as a clicked link.
      {"script's click", WebView::LinkClicked, false},
      {"form sent by a click", WebView::FormSubmitted, true},
      {"form", WebView::FormSubmitted, false},
      {"history", WebView::BackForward, true},
      {"reload", WebView::Reload, true},
      {"form again", WebView::FormResubmitted, true},
      {"script or redirect", WebView::Other, false},
  };
  for (const auto& [way, navigationType, byPerson] : ways) {
    for (const LinkSchemeCase& c : testing::linkSchemeCases("127.0.0.1:8080")) {
      SCOPED_TRACE(std::string(way) + " " + c.name);
      LinkOpener::openOutside(LinkAddress(c.link), navigationType, byPerson);
      std::string expected;
      // A browser link is the page's own to load: nothing is done with it here.
      const bool toTheDesktop = c.opens == LinkSchemeCase::Opens::Mail || c.opens == LinkSchemeCase::Opens::Ftp;
      const bool personsClick = navigationType == WebView::LinkClicked && byPerson;
      if (personsClick && toTheDesktop) expected = "desktop " + c.address;
      if (personsClick && c.opens == LinkSchemeCase::Opens::Nothing) expected = told(c);
      EXPECT_EQ(outcome(), expected);
    }
  }
}

}  // namespace
}  // namespace veltrin
