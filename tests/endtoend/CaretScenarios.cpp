// The child that edits the composer's text by hand on a real window and reads the X screen: the caret after
// the typed text (blinking: seen on and off where it stands), Shift+Home's selection drawn behind the
// letters, a mouse drag that selects and shows it, and a click that puts the caret where the next letter
// then lands.
#include <algorithm>
#include <cstdint>

#include "Classes/compose/ComposeView.h"
#include "Classes/timeline/TimeLineView.h"
#include "WindowScript.h"
#include "platform/foundation/Text.h"
#include "platform/ui/TextView.h"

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

class CaretByHand : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    std::shared_ptr<ComposeView> sheet;
    auto opened = [&] {
      sheet = std::dynamic_pointer_cast<ComposeView>(home().modalViewController());
      return sheet && sheet->isViewLoaded() && sheet->view()->window();
    };
    if (!hands_.clickUntil([&] { return barItem(home().newTweetButton); }, opened))
      return fail("the new tweet button opened nothing");
    text_ = sheet->TweetText();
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
    hands_.typeClickType("", before, "X");
    hands_.waitFor([&] { return text_->text().size() > words.size(); }, 30);
    hands_.onMain([&] { child_.report("clicked and typed " + text_->text()); });
    return 0;
  }

 private:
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
      auto colours = hands_.pixels({left.x + 1, left.y - lineHeight_ / 2.0}, width, lineHeight_);
      int lit = 0;
      for (int x = 0; x < width; ++x) {
        bool any = false;
        for (int y = 0; y < lineHeight_ && std::size_t(y * width + x) < colours.size(); ++y)
          any = any || selectionBlue(colours[std::size_t(y * width + x)]);
        lit += any;
      }
      return lit;
    };
    if (drawn) hands_.waitForWindow([&] { return columnsLit() * 2 > width; }, 10);
    const int lit = columnsLit();
    return lit * 2 > width ? "most" : lit == 0 ? "none" : "some";
  }

  std::shared_ptr<platform::ui::TextView> text_;
  int lineHeight_ = 20;
};

[[maybe_unused]] const bool registered = WindowScript::add<CaretByHand>("caret-by-hand");

}  // namespace
}  // namespace veltrin::endtoend
