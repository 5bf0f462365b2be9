// Hostile status texts in the real web engine: every letter of the status is drawn (zero-width characters
// between letters lose none of them), and an override ends at a link's, name's or tag's edge, so the text
// after it reads as written. Read from the engine's own picture of the page and from the page's layout.
#include <webkit/webkit.h>

#include <sstream>
#include <string>
#include <vector>

#include "Classes/store/StatusPageBuilder.h"
#include "Classes/timeline/StatusPageRenderer.h"
#include "platform/display/WebPage.h"
#include "platform/foundation/Text.h"
#include "support/EnginePageTest.h"

namespace veltrin::testing {
namespace {

// The pages a status's text is shown in: the home and search panes', a status's own and the detail's.
struct Page {
  const char* where;
  std::string (*of)(const std::string& text);
};

std::string builtPage(StatusPageBuilder::Style style, const std::string& text) {
  StatusPageBuilder::Input input;
  input.text = text;
  input.age = "5 minutes ago";
  input.theTheme = 1;  // dark letters on a light page
  return StatusPageBuilder::build(style, input).html;
}

const Page kPages[] = {
    {"home pane",
     [](const std::string& text) {
       return StatusPageRenderer::parseWebContent(StatusPageRenderer::Pane::Home, text, "web",
                                                  "Sun Mar 13 07:05:10 +0000 2011", false, "", {1, 1});
     }},
    {"search pane",
     [](const std::string& text) {
       return StatusPageRenderer::parseWebContent(StatusPageRenderer::Pane::Search, text, "web",
                                                  "Sun, 13 Mar 2011 07:05:10 +0000", false, "", {1, 1});
     }},
    {"status page", [](const std::string& text) { return builtPage(StatusPageBuilder::Style::Timeline, text); }},
    {"detail", [](const std::string& text) { return builtPage(StatusPageBuilder::Style::Compact, text); }},
};

class StatusPageHostileTextTest : public EnginePageTest {
 protected:
  // The columns of the status's first line that hold the letters' ink, as the engine draws the page:
  // true where a column of the band holds a dark pixel.
  bool inkColumns(std::vector<bool>& columns) {
    std::istringstream in(view().stringByEvaluatingJavaScriptFromString(
        "(function () { document.documentElement.style.width = '700px';"
        " var div = document.querySelector('div[dir=auto]'); if (!div) return '';"
        " var r = document.createRange(); r.selectNodeContents(div); var q = r.getClientRects()[0];"
        " return q ? Math.floor(q.top) + ' ' + Math.ceil(q.bottom) : ''; })()"));
    int top = 0, bottom = 0;
    if (!(in >> top >> bottom)) return false;
    // The page's faces load after the page itself: its letters are drawn in them once they have.
    if (!pumpUntil([&] { return view().stringByEvaluatingJavaScriptFromString("document.fonts.status") == "loaded"; }, 30))
      return false;
    auto* web = WEBKIT_WEB_VIEW(static_cast<platform::display::WebPage*>(view().engine())->widget());
    GdkTexture* picture = nullptr;
    bool ended = false;
    struct Taken {
      GdkTexture** picture;
      bool* ended;
    } taken{&picture, &ended};
    webkit_web_view_get_snapshot(
        web, WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* t = static_cast<Taken*>(data);
          *t->picture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          *t->ended = true;
        },
        &taken);
    if (!pumpUntil([&] { return ended; }, 60) || !picture) return false;
    const int width = gdk_texture_get_width(picture), height = gdk_texture_get_height(picture);
    std::vector<guchar> pixels(std::size_t(width) * std::size_t(height) * 4);
    gdk_texture_download(picture, pixels.data(), std::size_t(width) * 4);
    g_object_unref(picture);
    columns.assign(std::size_t(width), false);
    for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
      for (int x = 0; x < width; ++x) {
        const guchar* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];  // B G R A
        if (p[0] < 110 && p[1] < 110 && p[2] < 110) columns[std::size_t(x)] = true;
      }
    return true;
  }
};

// A status with zero-width characters between its letters draws the same letters, at the same places,
// as one without them: none is dropped or drawn as a box.
TEST_F(StatusPageHostileTextTest, ZeroWidthCharactersBetweenLettersLoseNoLetter) {
  const struct {
    const char* name;
    std::string hostile, plain;
  } cases[] = {
      {"space, non-joiner, joiner and byte order mark", "a\u200Bb\u200Cc\u200Dd\uFEFFe done", "abcde done"},
      {"word joiners in a Greek and a Cyrillic word", "\u03B1\u2060\u03B2\u03B3 \u0434\u200C\u0430 done",
       "\u03B1\u03B2\u03B3 \u0434\u0430 done"},
  };
  for (const auto& c : cases) {
    for (const Page& page : kPages) {
      SCOPED_TRACE(std::string(c.name) + " on the " + page.where);
      std::vector<bool> plain, hostile;
      ASSERT_TRUE(load(page.of(c.plain), 700)) << loadFailure();
      ASSERT_TRUE(inkColumns(plain));
      ASSERT_TRUE(load(page.of(c.hostile), 700)) << loadFailure();
      ASSERT_TRUE(inkColumns(hostile));
      EXPECT_EQ(view().stringByEvaluatingJavaScriptFromString("document.querySelector('div[dir=auto]').textContent"),
                c.hostile)
          << "the page lost some of the text";
      // Column by column, a pixel's slack either way for letters of a like design.
      int inked = 0, missed = 0;
      for (std::size_t x = 1; x + 1 < plain.size() && x + 1 < hostile.size(); ++x) {
        if (!plain[x]) continue;
        ++inked;
        if (!hostile[x - 1] && !hostile[x] && !hostile[x + 1]) ++missed;
      }
      ASSERT_GT(inked, 20);
      EXPECT_LE(missed, inked / 20) << "letters missing from the drawn line";
      int extra = 0;
      for (std::size_t x = 1; x + 1 < plain.size() && x + 1 < hostile.size(); ++x)
        if (hostile[x] && !plain[x - 1] && !plain[x] && !plain[x + 1]) ++extra;
      EXPECT_LE(extra, inked / 20) << "something drawn where no letter stands";
    }
  }
}

// An override the status leaves open, or closes only inside a link, ends at the link's, name's or tag's
// edge and at the end of its line, as in the rows: the word after it reads left to right, and the entity's
// own text stays whole.
TEST_F(StatusPageHostileTextTest, AnOverrideEndsAtAnEntitysEdge) {
  const struct {
    const char* name;
    std::string text;
    std::string entity;
  } cases[] = {
      {"closed inside a link", "\u202Esee http://example.com/a\u202C end", "http://example.com/a"},
      {"left open before a name", "\u202Esee @farah end", "@farah"},
      {"left open before a tag", "\u202Esee #tag end", "#tag"},
      {"left open at the end of its line", "\u202Esee\nend @farah", "@farah"},
  };
  // The left edges of each letter of `word` (its last occurrence) in the status's paragraph.
  auto lefts = [&](const std::string& word) {
    const std::string script =
        "(function () { document.documentElement.style.width = '700px';"
        " var div = document.querySelector('div[dir=auto]'), nodes = [], n,"
        " walk = document.createTreeWalker(div, NodeFilter.SHOW_TEXT); while ((n = walk.nextNode())) nodes.push(n);"
        " var all = nodes.map(function (t) { return t.data; }).join('');"
        " var out = [], start = all.lastIndexOf('" + word + "');"
        " for (var k = start; k < start + " + std::to_string(platform::foundation::text::utf16Length(word)) + "; ++k) {"
        "  var o = k, i = 0; while (o >= nodes[i].data.length) { o -= nodes[i].data.length; ++i; }"
        "  var r = document.createRange(); r.setStart(nodes[i], o); r.setEnd(nodes[i], o + 1);"
        "  out.push(Math.round(r.getBoundingClientRect().left)); }"
        " return out.join(' '); })()";
    std::istringstream in(view().stringByEvaluatingJavaScriptFromString(script));
    std::vector<int> xs;
    for (int x = 0; in >> x;) xs.push_back(x);
    return xs;
  };
  auto readsLeftToRight = [](const std::vector<int>& xs) {
    for (std::size_t i = 1; i < xs.size(); ++i)
      if (xs[i] <= xs[i - 1]) return false;
    return xs.size() > 1;
  };
  for (const auto& c : cases) {
    for (const Page& page : kPages) {
      SCOPED_TRACE(std::string(c.name) + " on the " + page.where);
      ASSERT_TRUE(load(page.of(c.text), 700)) << loadFailure();
      EXPECT_TRUE(readsLeftToRight(lefts("end"))) << "\"end\" reads backwards";
      EXPECT_TRUE(readsLeftToRight(lefts(c.entity))) << c.entity << " is split or reversed";
    }
  }
}

}  // namespace
}  // namespace veltrin::testing
