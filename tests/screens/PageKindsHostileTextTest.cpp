// Hostile statuses on every kind of page the gallery's screens make of a status's or a message's text, to
// show or to mail, read back from the real web engine: the page loads and holds the whole text as text,
// nothing of it becomes markup, a link, @name and #tag each read left to right as in Home's row, a
// direction left open ends with its line, a letter's marks stand on it, and a long word wraps inside.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/api/StringUtils.h"
#include "Classes/detail/MessagePage.h"
#include "Classes/timeline/StatusMail.h"
#include "PageKinds.h"
#include "ScreenCases.h"
#include "platform/foundation/Value.h"
#include "support/EnginePageTest.h"

namespace veltrin::testing {
namespace {

using gallery::PageKind;
using gallery::ScreenCase;

constexpr int kWidth = 700;

// Every kind of page the screens make, each once, in the screens' order.
std::vector<const PageKind*> pageKindsOfTheScreens() {
  std::vector<const PageKind*> kinds;
  for (const ScreenCase& screen : ScreenCase::all())
    for (const PageKind* kind : screen.pages)
      if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  return kinds;
}

// `text` as a script's string literal.
std::string literal(const std::string& text) {
  std::string out = "'";
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c == '\'' || c == '\\') out += '\\';
      if (c == '\n') {
        out += "\\n";
      } else {
        out += char(c);
      }
      ++i;
      continue;
    }
    // One code point of UTF-8 as its UTF-16 units.
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    unsigned long point = c & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
    for (int k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(text[i + std::size_t(k)]) & 0x3F);
    i += std::size_t(length);
    char unit[32];
    if (point >= 0x10000) {
      point -= 0x10000;
      std::snprintf(unit, sizeof unit, "\\u%04lX\\u%04lX", 0xD800 + (point >> 10), 0xDC00 + (point & 0x3FF));
    } else {
      std::snprintf(unit, sizeof unit, "\\u%04lX", point);
    }
    out += unit;
  }
  return out + "'";
}

struct Hostile {
  const char* name;
  std::string text;
  // Words of the status that read left to right, each whole.
  std::vector<std::string> eachLeftToRight;
  // Words of the status that stand left to right in this order where they share a line.
  std::vector<std::string> inOrder;
  // A letter with marks on it, as it stands in the text, and the same letter bare elsewhere in the text.
  std::string markedLetter, bareLetter;
};

std::vector<Hostile> hostileStatuses() {
  std::string lines;
  for (int n = 1; n <= 1000; ++n) lines += (n > 1 ? "\n" : "") + ("line " + std::to_string(n));
  std::string accents = "e";
  for (int n = 0; n < 60; ++n) accents += "\u0301";
  return {
      {"zero-width joiners", "a\u200Db\u200Dc joined \u200Dwords\u200D done", {}, {"joined", "done"}, "", ""},
      {"sixty accents on one letter", "see " + accents + " done", {}, {"see", "done"}, accents, "e"},
      {"an emoji family", "family \U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 done", {},
       {"family", "done"}, "", ""},
      // Ended at the link, as the row ends it: the link, name and tag read as written.
      {"an override left open before a link, an @name and a #tag, then a line break",
       "\u202Esee http://example.com/a @farah #tag\nend http://example.com/b", {},
       {"http://example.com/a", "@farah", "#tag", "end", "http://example.com/b"}, "", ""},
      // The isolate sets its own line right to left, as the row does, and ends with it.
      {"an isolate left open before an @name and a #tag, then a line break",
       "\u2067see @farah #tag\nend http://example.com/b", {"@farah", "#tag"}, {"end", "http://example.com/b"}, "", ""},
      {"markup", "<b>bold</b> <script>document.title='x'</script> & <a href='http://evil.example/'>here</a> \"q\" @farah",
       {}, {"bold", "here", "@farah"}, "", ""},
      {"a 1,000-line status", lines, {}, {"line", "1000"}, "", ""},
      {"a word of 500 letters", "long " + std::string(500, 'w') + " end", {}, {"long"}, "", ""},
      {"a #tag, a line break and the next line", "see #tag\nnext line here", {"#tag"}, {"next", "line", "here"}, "", ""},
  };
}

class PageKindsHostileTextTest : public EnginePageTest {
 protected:
  std::string run(const std::string& script) { return view().stringByEvaluatingJavaScriptFromString(script); }

  // The script's start: the status's paragraph laid out at the view's width, its text nodes in order and
  // their text joined; where a range of that text lands (left and right of the union of its boxes).
  static std::string prelude() {
    return "document.documentElement.style.width = '" + std::to_string(kWidth) +
           "px'; var div = document.querySelector('div[dir=auto]'); var nodes = [], n;"
           " if (div) { var walk = document.createTreeWalker(div, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);"
           " while ((n = walk.nextNode())) if (n.nodeType == 3 || n.tagName == 'BR') nodes.push(n); }"
           " var all = nodes.map(function (t) { return t.nodeType == 3 ? t.data : '\\n'; }).join('');"
           " function size(t) { return t.nodeType == 3 ? t.data.length : 1; }"
           " function at(k) { var i = 0; while (i + 1 < nodes.length && k >= size(nodes[i])) {"
           "  k -= size(nodes[i]); ++i; } return [nodes[i], k]; }"
           " function box(start, length) { var a = at(start), b = at(start + length - 1), r = document.createRange();"
           "  r.setStart(a[0], a[1]); r.setEnd(b[0], b[1] + 1); var rects = r.getClientRects(), left = 1e9, right = -1e9;"
           "  for (var q = 0; q < rects.length; ++q) { if (rects[q].width <= 0) continue;"
           "   left = Math.min(left, rects[q].left); right = Math.max(right, rects[q].right); }"
           "  return [left, right]; }";
  }

  // The status's text as the page holds it.
  std::string paragraphText() {
    return run("(function () { " + prelude() + " return div ? all : 'no paragraph'; })()");
  }

  // What a copy of the whole paragraph gives: the text of a selection of it.
  std::string copiedText() {
    return run("(function () { var div = document.querySelector('div[dir=auto]'); if (!div) return 'no paragraph';"
               " var r = document.createRange(); r.selectNodeContents(div); var s = window.getSelection();"
               " s.removeAllRanges(); s.addRange(r); var text = s.toString(); s.removeAllRanges(); return text; })()");
  }

  // The line breaks of the paragraph whose next letter does not stand below the letter before them, as
  // "before|after" pairs; empty when each starts a new line.
  std::string lineBreaksNotDrawn() {
    return run("(function () { " + prelude() + letterBox() +
               " function top(k) { var a = at(k), r = document.createRange(); r.setStart(a[0], a[1]);"
               "  r.setEnd(a[0], a[1] + 1); return letterBox(r).top; }"
               " var out = []; for (var k = 1; k + 1 < all.length; ++k) {"
               "  if (all[k] != '\\n' || all[k - 1] == '\\n' || all[k + 1] == '\\n') continue;"
               "  if (top(k + 1) <= top(k - 1)) out.push(all.substring(Math.max(0, k - 8), k) + '|' + all.substr(k + 1, 8)); }"
               " return out.slice(0, 3).join(', '); })()");
  }

  // What of the paragraph is markup other than the anchors of its links, @names and #tags and their
  // isolates and the empty elements that hold the marks the page adds, and any script on the page.
  std::string strayMarkup() {
    return run(
        "(function () { var out = []; document.querySelectorAll('div[dir=auto] *').forEach(function (e) {"
        " if (e.tagName == 'A' || (e.tagName == 'SPAN' && e.parentElement.tagName == 'A')) return;"
        " if (e.tagName == 'SPAN' && e.className == 'added-marks' && e.childNodes.length == 0) return;"
        " if (e.tagName == 'BR') return;"
        " out.push(e.tagName); });"
        " document.querySelectorAll('script').forEach(function () { out.push('SCRIPT'); });"
        " return out.join(' '); })()");
  }

  // Where each letter of the last occurrence of `word` in the paragraph stands: its left edge and its top.
  std::vector<std::pair<int, int>> letters(const std::string& word) {
    return lettersOf("(function () { " + prelude() + " var w = " + literal(word) +
                     ", start = all.lastIndexOf(w); if (start < 0) return []; var out = [];"
                     " for (var k = 0; k < w.length; ++k) out.push(at(start + k)); return out; })()");
  }

  // The box of a letter's range: the engine adds an empty box at the end of the line before a letter that
  // follows a line break, so the letter's own is its last box with width.
  static std::string letterBox() {
    return " function letterBox(r) { var rects = r.getClientRects();"
           "  for (var q = rects.length - 1; q >= 0; --q) if (rects[q].width > 0) return rects[q];"
           "  return r.getBoundingClientRect(); }";
  }

  // Where each letter `script` names ([text node, offset] pairs) stands: its left edge and its top.
  std::vector<std::pair<int, int>> lettersOf(const std::string& script) {
    std::istringstream in(run("(function () { " + letterBox() + " var out = []; " + script +
                              ".forEach(function (a) { var r = document.createRange();"
                              "  r.setStart(a[0], a[1]); r.setEnd(a[0], a[1] + 1); var q = letterBox(r);"
                              "  out.push(Math.round(q.left), Math.round(q.top)); });"
                              " return out.join(' '); })()"));
    std::vector<std::pair<int, int>> boxes;
    for (int left = 0, top = 0; in >> left >> top;) boxes.push_back({left, top});
    return boxes;
  }

  // The width of the first occurrence of `piece` in the paragraph, or of its last when `last`.
  double widthOf(const std::string& piece, bool last) {
    const std::string found = last ? "all.lastIndexOf(w)" : "all.indexOf(w)";
    return std::atof(run("(function () { " + prelude() + " var w = " + literal(piece) + ", start = " + found +
                         "; if (start < 0) return '-1'; var b = box(start, w.length); return String(b[1] - b[0]); })()")
                         .c_str());
  }

  // How far right the page's content reaches.
  int contentRight() {
    return std::atoi(run("(function () { document.documentElement.style.width = '" + std::to_string(kWidth) +
                         "px'; var r = document.createRange(); r.selectNodeContents(document.body);"
                         " return String(Math.ceil(r.getBoundingClientRect().right)); })()")
                         .c_str());
  }
};

TEST_F(PageKindsHostileTextTest, EveryPageKindOfTheScreensShowsAHostileStatusWholeAndInItsOrder) {
  const auto kinds = pageKindsOfTheScreens();
  ASSERT_FALSE(kinds.empty()) << "the gallery's screens name no page kinds";
  for (const Hostile& status : hostileStatuses()) {
    for (const PageKind* kind : kinds) {
      SCOPED_TRACE(std::string(status.name) + " on the " + kind->name + " page");
      ASSERT_TRUE(load(kind->make(status.text, 1), kWidth)) << "the page did not load: " << loadFailure();
      EXPECT_EQ(paragraphText(), status.text) << "the page lost or changed some of the text";
      EXPECT_EQ(copiedText(), status.text) << "a copy of the page does not give the status's own letters";
      EXPECT_EQ(strayMarkup(), "") << "some of the text became markup";
      EXPECT_EQ(lineBreaksNotDrawn(), "") << "a line break of the status does not start a new line";
      auto readsWhole = [&](const std::vector<std::pair<int, int>>& boxes) {
        for (std::size_t k = 1; k < boxes.size(); ++k)
          if (boxes[k].second == boxes[k - 1].second && boxes[k].first <= boxes[k - 1].first) return false;
        return !boxes.empty();
      };
      for (const std::string& word : status.eachLeftToRight)
        EXPECT_TRUE(readsWhole(letters(word))) << word << " is missing, split or reversed";
      std::vector<std::pair<int, int>> before;
      for (const std::string& word : status.inOrder) {
        const auto boxes = letters(word);
        EXPECT_TRUE(readsWhole(boxes)) << word << " is missing, split or reversed";
        if (boxes.empty()) continue;
        // A word on the line of the word before it stands right of it.
        if (!before.empty() && boxes.front().second == before.back().second) {
          EXPECT_GT(boxes.front().first, before.back().first) << word << " stands left of the word before it";
        }
        before = boxes;
      }
      if (!status.markedLetter.empty()) {
        const double marked = widthOf(status.markedLetter, false), bare = widthOf(status.bareLetter, true);
        ASSERT_GT(bare, 0);
        EXPECT_LE(marked, bare * 2 + 2) << "the marks stand beside their letter";
      }
      EXPECT_LE(contentRight(), kWidth) << "the page runs past its right edge";
    }
  }
}

// A mail's header names the sender before the link to the sender's page: a name that leaves a direction
// open ends it with itself, so the link and what follows read as written.
TEST_F(PageKindsHostileTextTest, AMailsHeaderClosesTheSendersName) {
  const std::string name = "\u202Eopen name";
  const platform::foundation::Value message(platform::foundation::Dictionary{
      {"text", escapeHTML("hello")},
      {"created_at", "Sun Mar 13 07:05:10 +0000 2011"},
      {"sender", platform::foundation::Dictionary{{"screen_name", "farah"}, {"name", name}}}});
  const std::pair<const char*, std::string> mails[] = {
      {"a status's mail", StatusMail::body(StatusMail::box("http://a.example/a.png", name, "farah", "hello", "https://web.example/farah"),
                                           "http://product.example/")},
      {"a conversation's mail", MessagePage::mailDocument(MessagePage::mailBlock(message, true))},
  };
  for (const auto& [kind, html] : mails) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(load(html, kWidth)) << loadFailure();
    // The header's link, "@farah", letter by letter.
    const auto boxes = lettersOf("(function () { var a = document.querySelector('td a'), out = [];"
                                 " if (a) for (var k = 0; k < a.firstChild.data.length; ++k) out.push([a.firstChild, k]);"
                                 " return out; })()");
    ASSERT_EQ(boxes.size(), std::string("@farah").size());
    for (std::size_t k = 1; k < boxes.size(); ++k) {
      if (boxes[k].second == boxes[k - 1].second) {
        EXPECT_GT(boxes[k].first, boxes[k - 1].first) << "the link to the sender reads backwards";
      }
    }
  }
}

}  // namespace
}  // namespace veltrin::testing
