// The children that work Home's list by hand on a real window as a person touches a tablet's list. On
// rows that start with a link: a drag begun on a link moves the list and opens nothing, a pull begun on a
// link refreshes and opens nothing, and a click on a link opens the browser. On a long list set gliding by
// a flick: a click on the list stops it where it stands and selects nothing, and Home's to-top and
// to-bottom buttons clicked during a glide land exactly on the list's first and last rows.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/SMTextView.h"
#include "Classes/store/TweetTextLayout.h"
#include "Classes/timeline/TimeLineView.h"
#include "ScreenAgreement.h"
#include "WindowScript.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;

class HomeListByHand : public WindowScript {
 public:
  HomeListByHand(ScenarioChild& child, WindowDriver& hands) : WindowScript(child, hands), agreement_(hands) {}

  // A drag, then a pull, begun on a link; then a click on one.
  int linksUnderDrags() {
    if (int failed = filledHome()) return failed;
    Point link, to;
    if (!linkNear(0.5, -250, &link, &to)) return fail("no link shown in the list's middle");
    double before = 0;
    hands_.onMain([&] { before = home().tableView->contentOffset().y; });
    hands_.drag(link, to);
    if (!hands_.waitFor([&] { return home().tableView->contentOffset().y > before + 100 && !moving(); }, 30))
      return fail("the drag did not move the list");
    child_.report("drag from a link: " + openedAndDrawn());

    // Back to the top for the pull; the parent puts a new status at the service meanwhile.
    hands_.onMain([&] { home().tableView->setContentOffset({0, home().tableView->minimumContentOffset().y}, false); });
    std::size_t rows = 0;
    hands_.onMain([&] { rows = home().shownList().size(); });
    child_.report("ready to pull");
    const char* posted = std::getenv("VELTRIN_E2E_POSTED_FILE");
    if (!posted || !hands_.waitForWindow([&] { return ::access(posted, F_OK) == 0; }, 120))
      return fail("no new status was posted");
    if (!linkNear(0.15, 220, &link, &to)) return fail("no link shown at the list's top");
    hands_.drag(link, to);
    if (!hands_.waitFor([&] { return home().shownList().size() > rows && !home().twitterClient && !moving(); }, 60))
      return fail("the pull brought nothing");
    hands_.onMain([&] { rows = home().shownList().size() - rows; });
    child_.report("pull from a link: refreshed with " + std::to_string(rows) + " new, " + openedAndDrawn());

    if (!hands_.clickUntil([&] {
          Point at{-1, -1};
          if (!moving()) linkPointNear(0.5, &at);
          return at;
        }, [&] { return presented(); }))
      return fail("the click on a link opened nothing");
    child_.report("click on a link: opened the browser");
    return 0;
  }

  // Flicks, each followed at once by a click: on the list, then on Home's to-top, then on its to-bottom.
  int pressesInGlides() {
    if (int failed = filledHome()) return failed;
    std::shared_ptr<MyStatus> shown;
    std::optional<platform::ui::IndexPath> highlighted;
    std::string outcome;
    if (!flickAndClick([&] { return listPoint(0.5); }, &outcome, [&] {
          shown = home().activeStatus;
          highlighted = home().tableView->indexPathForSelectedRow();
        }))
      return fail(outcome);
    bool selected = true;
    hands_.onMain([&] {
      selected = home().activeStatus != shown || home().tableView->indexPathForSelectedRow() != highlighted;
    });
    child_.report("press in a glide: " + outcome + (selected ? ", selected a row" : ", selected nothing") + ", " +
                  drawn());

    for (auto [name, button] : {std::pair<std::string, bool>{"to the top", true}, {"to the bottom", false}}) {
      auto where = [&, top = button] {
        auto& control = top ? home().toTop : home().toBottom;
        Rect frame = control && control->window() ? WindowDriver::onScreen(*control) : Rect(-1, -1, 0, 0);
        return middle(frame);
      };
      if (!flickAndClick(where, &outcome)) return fail(outcome);
      child_.report(name + " in a glide: " + outcome + ", " + drawn());
    }
    return 0;
  }

 private:
  // The window shown and Home filled, its request ended.
  int filledHome() {
    if (int failed = windowWithHomeRows()) return failed;
    if (!hands_.waitFor([&] { return home().tableView->numberOfRowsInSection(0) >= 20 && !home().twitterClient; }, 120))
      return fail("the home list did not fill");
    return 0;
  }

  bool moving() {
    auto& table = *home().tableView;
    return table.isDragging() || table.isDecelerating();
  }

  // Whether a link opened something: a screen presented over the tabs, or the read-later sheet.
  bool presented() {
    auto& tabs = child_.delegate().tabBarController();
    return (tabs && tabs->modalViewController()) || !platform::ui::ActionSheet::visibleSheets().empty();
  }

  std::string drawn() {
    std::string detail;
    return agreement_.awaitSame(&detail) >= ScreenAgreement::kSameScreen ? "drawn" : "the window differs: " + detail;
  }

  std::string openedAndDrawn() {
    bool opened = true;
    hands_.onMain([&] { opened = presented(); });
    return std::string(opened ? "something opened" : "nothing opened") + ", " + drawn();
  }

  // A screen point `share` of the way down the list's frame, in its middle across.
  Point listPoint(double share) {
    const Rect shown = WindowDriver::onScreen(*home().tableView);
    return {shown.midX(), shown.minY() + shown.height() * share};
  }

  // Main thread: a point on the first link of the first line of the row nearest `share` of the way down
  // the list, where the row's text view hit-tests it; false when no row in view shows one.
  bool linkPointNear(double share, Point* link) {
    auto& table = *home().tableView;
    const Rect frame = WindowDriver::onScreen(table);
    const double wanted = listPoint(share).y;
    double best = -1;
    for (const auto& cell : table.visibleCells()) {
      auto text = cell->contentView()->viewWithTagAs<SMTextView>(1);
      auto layout = text ? text->tFrame() : nullptr;
      if (!text || !text->window() || !layout || layout->lines().empty()) continue;
      const auto& line = layout->lines().front();
      double ascent = 0, descent = 0, leading = 0;
      line.typographicBounds(&ascent, &descent, &leading);
      for (const auto& run : line.runs()) {
        if (!run.attributes().value(TweetTextLayout::kIsLink)) continue;
        const Rect inText = WindowDriver::onScreen(*text);
        const Point at{inText.minX() + layout->lineOrigins().front().x + run.x() +
                           std::min(20.0, run.imageBounds().size.width / 2),
                       inText.minY() - line.imageBounds().origin.y + (ascent + descent + leading) / 2};
        const bool inside = at.y > frame.minY() + 10 && at.y < frame.maxY() - 10;
        if (inside && (best < 0 || std::abs(at.y - wanted) < std::abs(best - wanted))) {
          best = at.y;
          *link = at;
        }
        break;
      }
    }
    return best >= 0;
  }

  // The same once the list rests, in points of the X window, with a drag's end `dy` window points below it.
  bool linkNear(double share, double dy, Point* link, Point* to) {
    Point onScreen{-1, -1};
    if (!hands_.waitFor([&] { return !moving() && linkPointNear(share, &onScreen); }, 30)) return false;
    if (!hands_.windowPoint(onScreen, link)) return false;
    *to = {link->x, link->y + dy};
    return true;
  }

  // A flick up the list, then a click at the screen point `where` gives while the list glides; once the
  // click is whole, whether the list was at rest and where. A flick that set nothing gliding (a loaded
  // machine may hand its moves on late enough that its release reads as slow) is not judged: the list goes
  // back where it stood and the flick is made again, a few times at most. `beforeEach` notes what the click
  // is then judged against.
  bool flickAndClick(const std::function<Point()>& where, std::string* outcome,
                     const std::function<void()>& beforeEach = {}) {
    for (int attempt = 0; attempt < kFlickAttempts; ++attempt) {
      Point from, to, then, target{-1, -1};
      unsigned long presses = 0, glides = 0;
      double startedAt = 0;
      hands_.onMain([&] {
        target = where();
        presses = hands_.pressesHandled();
        glides = hands_.glidesStarted();
        startedAt = home().tableView->contentOffset().y;
        if (beforeEach) beforeEach();
      });
      if (target.x < 0 || !hands_.windowPoint(listPoint(0.8), &from) || !hands_.windowPoint(listPoint(0.3), &to) ||
          !hands_.windowPoint(target, &then)) {
        *outcome = "nothing to click in the window";
        return false;
      }
      hands_.flickThenClick(from, to, then);
      // The first look once the click's release has been handled.
      bool resting = false, glided = false;
      double at = 0, top = 0, bottom = 0;
      if (!hands_.waitFor([&] {
            if (hands_.pressesHandled() < presses + 2 || hands_.touchUnderWay()) return false;
            auto& table = *home().tableView;
            resting = !moving();
            glided = hands_.glidesStarted() > glides;
            at = table.contentOffset().y;
            top = table.minimumContentOffset().y;
            bottom = table.maximumContentOffset().y;
            return true;
          }, 60)) {
        *outcome = "the flick and click were not handled";
        return false;
      }
      if (!glided) {
        child_.report("a flick set nothing gliding: flicked again");
        hands_.waitFor([&] { return !moving(); }, 30);
        hands_.onMain([&] { home().tableView->setContentOffset({0, startedAt}, false); });
        continue;
      }
      if (!resting) {
        *outcome = "still gliding";
      } else if (at == top) {
        *outcome = "at rest at the top";
      } else if (at == bottom) {
        *outcome = "at rest at the bottom";
      } else {
        *outcome = at > startedAt ? "at rest where it stood" : "at rest above where the flick began";
      }
      return true;
    }
    *outcome = "no flick set the list gliding";
    return false;
  }
  static constexpr int kFlickAttempts = 5;

  ScreenAgreement agreement_;
};

[[maybe_unused]] const bool touchScrollScenariosRegistered = [] {
  WindowScript::add("links-under-drags", &HomeListByHand::linksUnderDrags);
  WindowScript::add("presses-in-glides", &HomeListByHand::pressesInGlides);
  return true;
}();

}  // namespace
}  // namespace veltrin::endtoend
