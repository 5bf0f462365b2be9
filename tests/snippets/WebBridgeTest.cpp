/*
 * Tests the bridge between a web page and the snippet engine. A page reports keys by navigating to
 * veltrin-snippets: addresses, and the controller answers by evaluating an SXReplace call in that
 * page. The fixture chains web view, controller and a recording delegate, and a test loads a page
 * before it feeds keys. Results are read from the view's log of evaluated scripts, which grows
 * across loads, so looping tests count from a mark. The last test runs the injected script in node
 * and carries its reports and the answer between page and controller.
 */
#include <gtest/gtest.h>

#include "SXDelegateController.h"
#include "SnippetTestSupport.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SystemSound.h"
#include "platform/ui/WebView.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Dictionary;
using platform::foundation::URL;
using platform::foundation::Value;
using platform::ui::WebView;
using Msg = SXDelegateMessage;

// The delegate behind the controller. It allows whatever load it is asked about and records the
// address, so an address missing from loads was kept back by the controller.
class PageDelegate : public SXNextDelegate {
 public:
  std::vector<std::string> loads;
  int finished = 0;
  bool respondsTo(Msg m) const override { return m == Msg::WebViewShouldStartLoad || m == Msg::WebViewDidFinishLoad; }
  bool webViewShouldStartLoadWithRequest(WebView&, const platform::net::URLRequest& r, int, bool) override {
    loads.push_back(r.url().absoluteString());
    return true;
  }
  void webViewDidFinishLoad(WebView&) override { ++finished; }
};

class WebBridgeTest : public SnippetEngineTest {
 protected:
  void SetUp() override {
    SnippetEngineTest::SetUp();
    web_ = std::make_shared<WebView>(platform::ui::Rect(0, 0, 320, 480));
    controller_ = std::make_shared<SXDelegateController>();
    next_ = std::make_shared<PageDelegate>();
    web_->setDelegate(controller_);
    controller_->setNextDelegate(next_);
    // The second expansion covers the hard characters: the bytes C3 A9 are é in UTF-8, there are
    // quotes, and %clipboard is filled from the pasteboard.
    useSettings(snippetSettings({{"ty", "thank you"}, {"cf", "caf\xC3\xA9 \"%clipboard\""}}));
  }
  void load(const std::string& base) {
    web_->loadHTMLString("<textarea></textarea>", URL::parse(base));
    // The count is taken after the load call, so the finish waited for has to arrive while the
    // clock runs.
    int before = next_->finished;
    ASSERT_TRUE(clock_->runUntil([&] { return next_->finished > before; }));
  }
  std::string ownPage() { return "file://" + platform::foundation::Paths::resourcesDirectory() + "/page.html"; }
  // A key report as the page script sends it; answers whether the view was let to load it.
  void key(const std::string& path) { platform::ui::ControllerTestDriver::navigate(*web_, *URL::parse(std::string("veltrin-snippets:") + path)); }
  // Picks the calls out of the log by prefix, since the injected script lands in the same log.
  // Searching backwards from position 0 can match at the start of the string alone.
  std::vector<std::string> replacements() const {
    std::vector<std::string> calls;
    for (const auto& s : web_->evaluatedScripts())
      if (s.rfind("SXReplace(", 0) == 0) calls.push_back(s);
    return calls;
  }

  std::shared_ptr<WebView> web_;
  std::shared_ptr<SXDelegateController> controller_;
  std::shared_ptr<PageDelegate> next_;
};

// The second load and both key reports leave the log at one script, so a page from elsewhere gets
// neither the script nor an expansion, even for keys that spell "ty".
TEST_F(WebBridgeTest, ScriptIsInjectedIntoOwnPagesOnly) {
  load(ownPage());
  ASSERT_EQ(web_->evaluatedScripts().size(), 1u);
  EXPECT_EQ(web_->evaluatedScripts()[0], SXDelegateController::injectedScript());
  EXPECT_EQ(next_->finished, 1);
  load("https://example.com/form.html");
  EXPECT_EQ(web_->evaluatedScripts().size(), 1u);
  key("/t/116/0");
  key("/y/121/1");
  EXPECT_TRUE(replacements().empty());
}

// A report is /key/character code/caret position, with the position taken before the key is
// inserted. For "ty", y is reported at 1, and the answer SXReplace(1, 2, ...) carries that
// position and the abbreviation's length. A report with a missing or malformed part must lead to
// no call.
TEST_F(WebBridgeTest, KeyReportsTable) {
  platform::ui::Pasteboard::generalPasteboard().setString("x");
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::string> calls;
  } cases[] = {
      {"abbreviation typed", {"/t/116/0", "/y/121/1"}, {"SXReplace(1, 2, \"thank%20you\")"}},
      {"focus change clears", {"/t/116/0", "/clear", "/y/121/1"}, {}},
      {"backspace keeps the run", {"/t/116/0", "/x/120/1", "/%08/8/2", "/y/121/1"}, {"SXReplace(1, 2, \"thank%20you\")"}},
      {"short path", {"/t", "/y"}, {}},
      {"position not a number", {"/t/116/0", "/y/121/1);alert(1"}, {}},
      {"negative position", {"/t/116/0", "/y/121/-1"}, {}},
      {"text beyond ASCII and quotes", {"/c/99/0", "/f/102/1"},
       {"SXReplace(1, 2, \"caf%C3%A9%20%22x%22\")"}},
      {"escaped key", {"/t/116/0", "/%79/121/1"}, {"SXReplace(1, 2, \"thank%20you\")"}},
  };
  for (const auto& c : cases) {
    // A new controller for each case keeps keys typed in one case from completing an abbreviation
    // in the next.
    controller_ = std::make_shared<SXDelegateController>();
    controller_->setNextDelegate(next_);
    web_->setDelegate(controller_);
    load(ownPage());
    // The view outlives the cases and so does its log; the calls past this mark belong to this
    // case.
    std::size_t before = replacements().size();
    for (const auto& k : c.keys) key(k);
    auto all = replacements();
    std::vector<std::string> made(all.begin() + std::ptrdiff_t(before), all.end());
    EXPECT_EQ(made, c.calls) << c.name;
  }
}

TEST_F(WebBridgeTest, ExpansionWaitsForTheBlankWhenAsked) {
  useSettings(snippetSettings({{"ty", "thank you"}}, {{"ExpandImmediately", Value(false)}}));
  load(ownPage());
  key("/t/116/0");
  key("/y/121/1");
  EXPECT_TRUE(replacements().empty());
  // The blank sits at 2, after "ty" at 0 and 1. The call therefore carries position 2, while the
  // length stays 2 because the blank is not part of the abbreviation.
  key("/%20/32/2");
  EXPECT_EQ(replacements(), std::vector<std::string>{"SXReplace(2, 2, \"thank%20you\")"});
  EXPECT_EQ(platform::ui::SystemSound::playedSounds().size(), 1u);
}

TEST_F(WebBridgeTest, OrdinaryNavigationsReachTheNextDelegate) {
  load(ownPage());
  // Drops what loading the page itself may have recorded, so the list below holds later
  // navigations alone.
  next_->loads.clear();
  platform::ui::ControllerTestDriver::navigate(*web_, *URL::parse("https://example.com/next"));
  key("/t/116/0");
  EXPECT_EQ(next_->loads, std::vector<std::string>{"https://example.com/next"});
}

}  // namespace
}  // namespace veltrin::testing

namespace veltrin::testing {
namespace {

// The page side in a JavaScript engine, with just enough of a document for the script: a text area that
// takes focus and key presses. Typed keys come back as the bridge addresses the page navigated to.
std::string pageHarness(const std::string& typed, const std::string& afterwards) {
  // The stubs come before the injected script because it runs as soon as it is read. Setting
  // location records the address instead of leaving the page, and setTimeout calls back at once,
  // so deferred work is done before the next key. The keypress handler runs before the character
  // is inserted, which gives the positions the bridge expects.
  std::string script = R"JS(
const listeners = {};
const navigations = [];
global.document = { addEventListener(n, f) { listeners[n] = f; }, activeElement: null };
global.window = global;
Object.defineProperty(global, "location", { set(v) { navigations.push(String(v)); }, get() { return ""; } });
global.setTimeout = (f) => f();
)JS" + SXDelegateController::injectedScript() + R"JS(
const area = { value: "", selectionStart: 0, handlers: {},
  addEventListener(n, f) { this.handlers[n] = f; }, removeEventListener(n) { delete this.handlers[n]; },
  setSelectionRange(a) { this.selectionStart = a; }, focus() {} };
document.activeElement = area;
listeners.DOMFocusIn({ target: area });
for (const ch of TYPED) {
  const p = area.selectionStart;
  area.handlers.keypress({ charCode: ch.codePointAt(0), keyCode: ch.codePointAt(0), target: area });
  area.value = area.value.slice(0, p) + ch + area.value.slice(p);
  area.selectionStart = p + ch.length;
}
AFTERWARDS;
console.log(JSON.stringify({ navigations, value: area.value, caret: area.selectionStart }));
)JS";
  // Replaces the first match, so the injected script, which comes earlier in the text, must
  // contain neither placeholder. A placeholder that is not found makes std::string::replace throw.
  auto replace = [&script](const std::string& what, const std::string& with) {
    script.replace(script.find(what), what.size(), with);
  };
  replace("TYPED", "\"" + typed + "\"");
  replace("AFTERWARDS", afterwards);
  return script;
}

// Two runs per case: the first collects the addresses the page reports, the second types the same
// text again and then runs the controller's answer. The expected values are written as JSON prints
// them, with escaped quotes.
TEST_F(WebBridgeTest, InjectedScriptRunsInAJavaScriptEngine) {
  ASSERT_FALSE(run("command -v node").empty()) << "node (package nodejs) is needed";
  struct Case {
    std::string typed;
    std::string value;
    int caret;
  } cases[] = {{"ok ty", "ok thank you", 12}, {"cf", "caf\xC3\xA9 \\\"x\\\"", 8}};
  platform::ui::Pasteboard::generalPasteboard().setString("x");
  for (const auto& c : cases) {
    std::string first = writeFile("page1.js", pageHarness(c.typed, ""));
    std::string reported = run("node " + first);
    ASSERT_NE(reported.find("\"veltrin-snippets:/clear\""), std::string::npos) << reported;
    load(ownPage());
    std::size_t before = replacements().size();
    // Feed each reported address to the view as the page's navigation.
    for (std::size_t at = reported.find("veltrin-snippets:"); at != std::string::npos;
         at = reported.find("veltrin-snippets:", at + 1)) {
      // The addresses come from a JSON array of strings, so each one ends at the next double
      // quote.
      std::string address = reported.substr(at, reported.find('"', at) - at);
      // The page's URL parser escapes what a URL cannot hold, as a browser does.
      for (std::size_t blank = address.find(' '); blank != std::string::npos; blank = address.find(' '))
        address.replace(blank, 1, "%20");
      auto url = URL::parse(address);
      ASSERT_TRUE(url) << address;
      platform::ui::ControllerTestDriver::navigate(*web_, *url);
    }
    auto calls = replacements();
    // One new call per case. In "ok ty" the keys "ok " must neither expand nor spoil the "ty" that
    // follows.
    ASSERT_EQ(calls.size(), before + 1) << reported;
    std::string second = writeFile("page2.js", pageHarness(c.typed, calls.back()));
    std::string result = run("node " + second);
    // The caret must end up behind the expansion: "ok " is 3 characters and "thank you" 9, which
    // gives 12.
    EXPECT_NE(result.find("\"value\":\"" + c.value + "\",\"caret\":" + std::to_string(c.caret)), std::string::npos)
        << result;
  }
}

}  // namespace
}  // namespace veltrin::testing
