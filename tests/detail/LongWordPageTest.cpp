// A status page in the real web engine, laid out at the width of the view that shows it: a long unbroken
// word (a long address, a run of letters) wraps inside the page, so nothing reaches past the view's right
// edge and no sideways scroll bar shows. The home pane shows the timeline page, the tweet detail the
// compact one.
#include <cstdlib>
#include <string>

#include "Classes/store/StatusPageBuilder.h"
#include "support/EnginePageTest.h"

namespace veltrin::testing {
namespace {

class LongWordPageTest : public EnginePageTest {
 protected:
  // How far right the page's content reaches when the page is laid out at `viewWidth`, the width of the
  // view that shows it; -1 when the page never loads.
  int contentRight(const std::string& html, int viewWidth) {
    if (!load(html, viewWidth)) return -1;
    const std::string script = "(function () { document.documentElement.style.width = '" + std::to_string(viewWidth) +
                               "px'; var r = document.createRange(); r.selectNodeContents(document.body);"
                               " return String(Math.ceil(r.getBoundingClientRect().right)); })()";
    const std::string right = view().stringByEvaluatingJavaScriptFromString(script);
    return right.empty() ? -1 : std::atoi(right.c_str());
  }
};

TEST_F(LongWordPageTest, ALongWordWrapsInsideThePage) {
  const std::string letters(60, 'w');
  const std::string address = "http://example.com/" + std::string(120, 'a') + "/page";
  struct Case {
    const char* label;
    StatusPageBuilder::Style style;
    std::string text;
  };
  const Case cases[] = {
      {"home pane, letters", StatusPageBuilder::Style::Timeline, "see " + letters + " here"},
      {"home pane, address", StatusPageBuilder::Style::Timeline, "read " + address},
      {"detail, letters", StatusPageBuilder::Style::Compact, letters},
      {"detail, address", StatusPageBuilder::Style::Compact, "read " + address + " now"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StatusPageBuilder::Input input;
    input.text = c.text;
    input.age = "5 minutes ago";
    const int right = contentRight(StatusPageBuilder::build(c.style, input).html, 480);
    ASSERT_GT(right, 0) << "the page never loaded: " << loadFailure();
    EXPECT_LE(right, 480);
  }
}

}  // namespace
}  // namespace veltrin::testing
