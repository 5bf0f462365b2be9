// The children that edit text by hand on a real window and read the X screen. In the composer: the caret
// after the typed text (blinking: seen on and off where it stands), Shift+Home's selection drawn behind the
// letters, a mouse drag that selects and shows it, and a click that puts the caret where the next letter
// then lands. In Home's filter bar: a click between letters, the letter typed there and the caret after it.
// In a quote's wrapped text: End to the end of the drawn line, Ctrl+End to the end of the text, then Send.
// After a family joined by ZWJ pasted last: the caret after its last face. Ctrl+A, Delete, then Send.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/compose/ComposeView.h"
#include "Classes/timeline/TimeLineView.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/DrawingKit.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "support/OthersClipboard.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;

// The caret's blue and the selection's pale blue, as the X server shows them (0xRRGGBB).
bool caretBlue(std::uint32_t c) {
  const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
  return b > 200 && r < 100 && g > 80 && g < 140;
}
bool selectionBlue(std::uint32_t c) {
  const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
  return r >= 172 && r <= 186 && g >= 202 && g <= 216 && b >= 250;  // not the caret's blend with white
}

// How many of the columns of a `width` by `height` rectangle read from the screen show the selection's
// pale blue.
int columnsSelected(const std::vector<std::uint32_t>& colours, int width, int height) {
  int lit = 0;
  for (int x = 0; x < width; ++x) {
    bool any = false;
    for (int y = 0; y < height && std::size_t(y * width + x) < colours.size(); ++y)
      any = any || selectionBlue(colours[std::size_t(y * width + x)]);
    lit += any;
  }
  return lit;
}

const char* share(int lit, int width) { return lit * 2 > width ? "most" : lit == 0 ? "none" : "some"; }

class CaretByHand : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (int failed = composerOpened()) return failed;
    Point middle;
    if (!windowPointOf(Rect(), &middle, true)) return fail("the composer is not in the window");
    const std::string words = "caret after this";
    hands_.typeClickType("", middle, words);
    if (!hands_.waitFor([&] { return text_->text() == words; }, 30)) return fail("the typing did not land");

    // The caret stands after the last letter, and blinks there.
    Point caret;
    if (!caretPoint(&caret)) return fail("no caret place");
    auto caretShown = [&](bool shown) {
      return [&, shown] {
        auto colours = hands_.pixels({caret.x - 4, caret.y}, 9, lineHeight_);
        return std::any_of(colours.begin(), colours.end(), caretBlue) == shown;
      };
    };
    const bool on = hands_.waitForWindow(caretShown(true), 20);
    const bool off = on && hands_.waitForWindow(caretShown(false), 20);
    child_.report("caret shown " + std::to_string(on) + " blinks " + std::to_string(off));

    // Shift+Home selects back to the line's start, and the selection shows behind the letters.
    hands_.keys({"shift+Home"});
    hands_.waitFor([&] { return text_->selectedRange().length > 0; }, 30);
    child_.report("selected " + selection() + " drawn " + selectionShare(0, words.size()));

    // A drag across "after" selects it.
    Point from, to;
    if (!indexPoint(6, &from) || !indexPoint(11, &to)) return fail("no place for the drag");
    hands_.drag(from, to);
    hands_.waitFor([&] { return text_->selectedRange().location == 6; }, 30);
    child_.report("dragged " + selection() + " drawn " + selectionShare(6, 11) + " outside " + selectionShare(0, 5, false));

    // A click before "after" puts the caret there: what is typed lands there.
    Point before;
    if (!indexPoint(6, &before)) return fail("no place for the click");
    hands_.awaitOwnClick(before);
    hands_.typeClickType("", before, "X");
    hands_.waitFor([&] { return text_->text().size() > words.size(); }, 30);
    hands_.onMain([&] { child_.report("clicked and typed " + text_->text()); });
    return 0;
  }

  // Ctrl+A and Delete empty the composer, as Backspace does: Send then says so rather than posting what was there.
  int deleteAllThenSend() {
    if (int failed = composerOpened()) return failed;
    Point middle;
    if (!windowPointOf(Rect(), &middle, true)) return fail("the composer is not in the window");
    hands_.typeClickType("", middle, "Fam");
    if (!hands_.waitFor([&] { return text_->text() == "Fam"; }, 30)) return fail("the typing did not land");
    hands_.keys({"ctrl+a", "Delete", "End"});
    // Handled once a letter typed after them is in: alone in an emptied composer, else after the old text.
    hands_.type("x");
    if (!hands_.waitFor([&] { return text_->text().find('x') != std::string::npos; }, 30)) return fail("the key after Delete did not land");
    hands_.onMain([&] { child_.report("after Delete '" + text_->text() + "'"); });
    hands_.keys({"BackSpace"});
    std::shared_ptr<ComposeView> composer;
    hands_.onMain([&] { composer = std::dynamic_pointer_cast<ComposeView>(home().modalViewController()); });
    if (!composer) return fail("the composer went");
    if (!hands_.clickUntil([&] { return barItem(composer->sendButton()); }, [&] { return !child_.noticeText().empty(); }))
      return fail("Send showed no notice");
    hands_.onMain([&] {
      child_.report("Send " + child_.noticeText() + (home().modalViewController() == composer ? ", composer open" : ", composer closed"));
    });
    return 0;
  }

  // A family joined by zero-width joiners pasted last: the X screen shows the caret after the last face drawn,
  // wherever the font sets the family as faces side by side.
  int familyLast() {
    if (int failed = composerOpened()) return failed;
    Point middle;
    if (!windowPointOf(Rect(), &middle, true)) return fail("the composer is not in the window");
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467", words = "family " + family;
    hands_.typeClickType("", middle, "family ");
    if (!hands_.waitFor([&] { return text_->text() == "family "; }, 30)) return fail("the typing did not land");
    // The family comes from another program's copy (the keyboard types no ZWJ), pasted with Ctrl+V.
    testing::commandOutput("printf %s '" + family + "' | xclip -selection clipboard -i >/dev/null 2>&1");
    if (!testing::waitUntil([&] { return testing::desktopClipboard() == family; }, 30)) return fail("no family to paste");
    hands_.keys({"ctrl+v"});
    if (!hands_.waitFor([&] { return text_->text() == words; }, 30)) return fail("the paste did not land");

    // The line from the text's start to well past its end, as the X screen shows it.
    Point start;
    int width = 0, height = 0;
    hands_.onMain([&] {
      const Rect first = text_->convertRectToView(text_->caretRectForIndex(0), nullptr);
      const Rect last = text_->convertRectToView(
          text_->caretRectForIndex(platform::foundation::text::utf16Length(words)), nullptr);
      start = {first.minX(), first.minY()};
      width = int(last.maxX() - first.minX()) + 60;
      height = int(first.height());
    });
    if (!hands_.windowPoint(start, &start)) return fail("no place for the line");
    // The rightmost column of dark ink (the last face's edge) and the caret's first, once the caret shows.
    int inkRight = -1, caretLeft = -1;
    auto read = [&] {
      const auto colours = hands_.pixels(start, width, height);
      inkRight = caretLeft = -1;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width && std::size_t(y * width + x) < colours.size(); ++x) {
          const std::uint32_t c = colours[std::size_t(y * width + x)];
          if (caretBlue(c)) {
            caretLeft = caretLeft < 0 ? x : std::min(caretLeft, x);
          } else if (int(c >> 16 & 0xFF) < 100 && int(c >> 8 & 0xFF) < 100 && int(c & 0xFF) < 100) {
            inkRight = std::max(inkRight, x);
          }
        }
      return caretLeft >= 0 && inkRight >= 0;
    };
    if (!hands_.waitForWindow(read, 20)) return fail("no caret or no letters on the X screen");
    const bool after = caretLeft >= inkRight - 1 && caretLeft <= inkRight + 6;
    child_.report("caret after the last face " + std::to_string(after) +
                  (after ? "" : " (caret at " + std::to_string(caretLeft) + ", ink ends at " + std::to_string(inkRight) + ")"));
    return 0;
  }

 private:
  // The composer opened over Home's rows, its text view in `text_`: 0, or the failure's status.
  int composerOpened() {
    if (int failed = windowWithHomeRows()) return failed;
    auto sheet = openComposer();
    if (!sheet) return fail("the new tweet button opened nothing");
    text_ = sheet->TweetText();
    return 0;
  }
  // A rectangle of the text view's content (its whole frame when `whole`) as a point of the X window: its
  // left, or its middle when whole.
  bool windowPointOf(Rect content, Point* inWindow, bool whole = false) {
    Point screen;
    hands_.onMain([&] {
      Rect r = whole ? WindowDriver::onScreen(*text_) : text_->convertRectToView(content, nullptr);
      screen = whole ? middle(r) : Point{r.minX(), r.minY()};
      lineHeight_ = int(text_->font().lineHeight());
    });
    return hands_.windowPoint(screen, inWindow);
  }
  bool indexPoint(std::size_t index, Point* inWindow) {
    Rect caret;
    hands_.onMain([&] { caret = text_->caretRectForIndex(index); });
    if (!windowPointOf(caret, inWindow)) return false;
    inWindow->y += lineHeight_ / 2;
    return true;
  }
  bool caretPoint(Point* inWindow) {
    std::size_t at = 0;
    hands_.onMain([&] { at = text_->selectedRange().location; });
    Rect caret;
    hands_.onMain([&] { caret = text_->caretRectForIndex(at); });
    return windowPointOf(caret, inWindow);
  }
  std::string selection() {
    std::string shown;
    hands_.onMain([&] {
      shown = std::to_string(text_->selectedRange().location) + " " + std::to_string(text_->selectedRange().length);
    });
    return shown;
  }
  // How much of the line between the caret places `from` and `to` shows the selection's pale blue: "most"
  // (over half its columns), "some" or "none"; with `drawn`, once the X screen shows most of it (or 10 s).
  std::string selectionShare(std::size_t from, std::size_t to, bool drawn = true) {
    Point left, right;
    if (!indexPoint(from, &left) || !indexPoint(to, &right)) return "unplaced";
    const int width = std::max(1, int(right.x - left.x) - 2);
    auto columnsLit = [&] {
      return columnsSelected(hands_.pixels({left.x + 1, left.y - lineHeight_ / 2.0}, width, lineHeight_), width, lineHeight_);
    };
    if (drawn) hands_.waitForWindow([&] { return columnsLit() * 2 > width; }, 10);
    return share(columnsLit(), width);
  }

  std::shared_ptr<platform::ui::TextView> text_;
  int lineHeight_ = 20;
};

// Home's filter bar by hand: a click between two letters of what was typed puts the caret there, the
// next letter lands there, and the X screen shows the caret after it; Shift+Home then shows the selection
// behind the letters before it. Where a letter boundary stands is measured apart, from the letters' widths.
class FieldCaretByHand : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    auto& bar = *home().theSearchBar;
    const std::string words = "quickfilter";
    Point start;
    if (!boundary(0, &start)) return fail("the filter bar is not in the window");
    hands_.typeClickType("", start, words);
    if (!hands_.waitFor([&] { return bar.text() == words; }, 30)) return fail("the typing did not land");
    // The bar narrowed for its Cancel button as it began editing: its places are read now.
    Point between;
    if (!boundary(5, &between)) return fail("no place for the click");
    hands_.typeClickType("", between, "X");
    hands_.waitFor([&] { return bar.text().size() > words.size(); }, 30);
    hands_.onMain([&] { child_.report("clicked and typed " + bar.text()); });

    // The caret stands after the X, where the next letter goes, and nowhere else along the text.
    Point after, end;
    if (!boundary(6, &after) || !boundary(12, &end)) return fail("no caret place");
    auto caretColumns = [&] {
      auto colours = hands_.pixels({start.x - 4, start.y - 8}, int(end.x - start.x) + 8, 16);
      const int width = int(end.x - start.x) + 8;
      std::vector<int> columns;
      for (int x = 0; x < width; ++x)
        for (int y = 0; y < 16 && std::size_t(y * width + x) < colours.size(); ++y)
          if (caretBlue(colours[std::size_t(y * width + x)])) {
            columns.push_back(int(start.x) - 4 + x);
            break;
          }
      return columns;
    };
    // Read once the screen shows the frame with the X typed (the caret may stand at the click before).
    std::vector<int> columns;
    auto placed = [&] {
      return !columns.empty() && std::abs(columns.front() - after.x) <= 4 && std::abs(columns.back() - after.x) <= 4;
    };
    hands_.waitForWindow([&] { return columns = caretColumns(), placed(); }, 20);
    std::string where;
    if (!placed() && !columns.empty())
      where = " at " + std::to_string(columns.front()) + "-" + std::to_string(columns.back()) + " not " + std::to_string(int(after.x));
    child_.report("caret drawn " + std::to_string(!columns.empty()) + " after the X " + std::to_string(placed()) + where);

    // Shift+Home selects back to the start; the pale blue lies behind "quickX" and not beyond it.
    hands_.keys({"shift+Home"});
    hands_.waitFor([&] { return bar.selection().range().length > 0; }, 30);
    auto litShare = [&](Point from, Point to) {
      const int width = std::max(1, int(to.x - from.x) - 2);
      return share(columnsSelected(hands_.pixels({from.x + 1, from.y - 8}, width, 16), width, 16), width);
    };
    hands_.waitForWindow([&] { return std::string(litShare(start, after)) == "most"; }, 10);
    hands_.onMain([&] {
      child_.report("selected " + std::to_string(bar.selection().range().location) + " " +
                    std::to_string(bar.selection().range().length));
    });
    child_.report(std::string("drawn ") + litShare(start, after) + " beyond " + litShare(after, end));
    return 0;
  }

 private:
  // The place after `units` letters of the bar's text, as a point of the X window: the width of the
  // letters before it past the field's text start.
  bool boundary(std::size_t units, Point* inWindow) {
    Point at;
    hands_.onMain([&] {
      auto& bar = *home().theSearchBar;
      const Rect field = bar.convertRectToView(platform::display::ChromeLayout::searchBar(bar).field, nullptr);
      const std::string before = platform::foundation::text::substringTo(bar.text(), units);
      at = {field.minX() + 30 + platform::display::DrawingKit::textWidth(before, platform::graphics::Font::systemFont(14)),
            field.midY()};
    });
    return hands_.windowPoint(at, inWindow);
  }
};

// A long status quoted from the real window, the caret moved through the composer's text by key: the newest
// row selected, the retweet button, "Quoted Retweet (RT)"; the quote opens with the caret at its start. End
// takes the caret to the end of the first line as drawn, Ctrl+End to the end of the whole text, where
// " nice" is typed, its word taken back by Ctrl+Backspace and typed again; then Send. Where each key left the caret (and whether the X screen shows the caret there)
// and the text the composer sent.
class QuoteByHand : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    auto& table = *home().tableView;
    auto firstRow = [&] { return middle(table.convertRectToView(table.rectForRow(platform::ui::IndexPath::forRow(0, 0)), nullptr)); };
    if (!hands_.clickUntil(firstRow, [&] { return home().activeStatus != nullptr; })) return fail("no row took the click");
    hands_.onMain([&] { child_.report("quoting " + home().activeStatus->tweetText().text()); });
    if (!hands_.clickUntil([&] { return retweetButton(); },
                           [] { return !platform::ui::ActionSheet::visibleSheets().empty(); }))
      return fail("the retweet button showed no sheet");
    std::shared_ptr<ComposeView> composer;
    auto opened = [&] {
      composer = std::dynamic_pointer_cast<ComposeView>(home().modalViewController());
      return composer && composer->isViewLoaded() && composer->view()->window() && composer->TweetText()->isFirstResponder();
    };
    if (!hands_.clickUntil([] { return titled("Quoted Retweet (RT)"); }, opened)) return fail("no quote opened");
    text_ = composer->TweetText();
    if (!hands_.waitFor([&] { return text_->selectedRange().location == 0 && !text_->text().empty(); }, 30))
      return fail("the quote did not open with the caret at its start");

    hands_.keys({"End"});
    hands_.waitFor([&] { return text_->selectedRange().location != 0; }, 30);
    child_.report("End " + caretLine() + " shown " + std::to_string(caretShown()));
    hands_.keys({"ctrl+End"});
    hands_.waitFor([&] { return text_->selectedRange().location == platform::foundation::text::utf16Length(text_->text()); }, 30);
    child_.report("ctrl+End " + caretLine() + " shown " + std::to_string(caretShown()));

    // Ctrl+Backspace takes the typed word back through the composer's own edit, its count following it.
    hands_.type(" nice");
    hands_.waitFor([&] { return platform::foundation::text::hasSuffix(text_->text(), " nice"); }, 30);
    hands_.keys({"ctrl+BackSpace"});
    hands_.waitFor([&] { return platform::foundation::text::hasSuffix(text_->text(), " "); }, 30);
    hands_.onMain([&] { child_.report("ctrl+BackSpace left " + std::to_string(composer->cLeft()) + " text " + text_->text()); });
    hands_.type("nice");
    hands_.waitFor([&] { return platform::foundation::text::hasSuffix(text_->text(), " nice"); }, 30);
    hands_.onMain([&] { child_.report("typed " + text_->text()); });
    if (!hands_.clickUntil([&] { return barItem(composer->sendButton()); }, [&] { return home().modalViewController() == nullptr; }))
      return fail("Send did not close the composer");
    child_.report("sent");
    return 0;
  }

 private:
  // The pane's retweet button: on its side strip in landscape, on its toolbar in portrait (main thread).
  Point retweetButton() {
    platform::ui::Button* strip = home().stripButton(kStripRetweetTag);
    if (strip && strip->window() && !strip->isHidden()) return middle(WindowDriver::onScreen(*strip));
    return barItem(home().retweetButton);
  }
  static constexpr int kStripRetweetTag = 3;

  // "line L of N at its end" (or "inside it"): the drawn line the caret stands on, as the view sets its text,
  // and whether it stands after the last character drawn on that line.
  std::string caretLine() {
    std::string line;
    hands_.onMain([&] {
      const std::string& text = text_->text();
      const std::size_t at = text_->selectedRange().location, length = platform::foundation::text::utf16Length(text);
      const double height = text_->font().lineHeight(), top = text_->caretRectForIndex(0).minY();
      auto lineOf = [&](std::size_t index) { return int((text_->caretRectForIndex(index).minY() - top) / height + 0.5) + 1; };
      const int drawn = lineOf(length), mine = lineOf(at);
      const bool atEnd = at == length || lineOf(platform::foundation::text::nextCharacterBoundary(text, at)) > mine;
      line = "line " + std::to_string(mine) + " of " + std::to_string(drawn) + (atEnd ? " at its end" : " inside it");
    });
    return line;
  }

  // Whether the X window shows the blinking caret where the caret stands.
  bool caretShown() {
    Point screen;
    int height = 0;
    hands_.onMain([&] {
      const Rect caret = text_->convertRectToView(text_->caretRectForIndex(text_->selectedRange().location), nullptr);
      screen = {caret.minX() - 4, caret.minY()};
      height = int(caret.height());
    });
    Point at;
    if (!hands_.windowPoint(screen, &at)) return false;
    return hands_.waitForWindow([&] {
      auto colours = hands_.pixels(at, 9, height);
      return std::any_of(colours.begin(), colours.end(), caretBlue);
    }, 20);
  }

  std::shared_ptr<platform::ui::TextView> text_;
};

[[maybe_unused]] const bool registered = WindowScript::add<CaretByHand>("caret-by-hand");
[[maybe_unused]] const bool registeredFamily = WindowScript::add<CaretByHand>("family-caret-by-hand", &CaretByHand::familyLast);
[[maybe_unused]] const bool registeredDelete = WindowScript::add<CaretByHand>("delete-all-then-send-by-hand", &CaretByHand::deleteAllThenSend);
[[maybe_unused]] const bool registeredField = WindowScript::add<FieldCaretByHand>("field-caret-by-hand");
[[maybe_unused]] const bool registeredQuote = WindowScript::add<QuoteByHand>("quote-keys-by-hand");

}  // namespace
}  // namespace veltrin::endtoend
