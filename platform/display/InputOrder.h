#pragma once
// Keeps a person's keys and clicks in the order they made them. Keys typed into a page reach it one at a
// time, each after the page has taken the one before, while a press of the pointer goes to the page (or
// to the drawn screen) at once: typed fast and followed by a click on another field, the last keys would
// land in that field. So a press waits while the page that was last handed keys still owes some
// (PageKeyLedger), and everything that comes after it waits behind it; each is given back to the toolkit
// in turn once the page has taken its keys, or after kLongestHold when a page never answers.
//
// A press on a page that has not shown yet (its first load under way) waits too, with all that comes after
// it, until the page shows: then the click lands in the field it chose, and the keys typed meanwhile follow.
//
// Each key press is stamped as it arrives (when, and whether holding the key repeated it), and the stamp
// stays with it while it waits: a press let through late is still as old as the person made it.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>

#include "platform/display/PressedKey.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEvent GdkEvent;

namespace platform::display {

class InputOrder {
 public:
  // How long a press waits on a page that takes none of the keys it owes; a page still taking them,
  // however slowly (a loaded machine, a web process starting cold), is waited for.
  static constexpr double kLongestHold = 3;
  // How long a press waits on a page that does not show: longer than a page takes to load on a busy machine.
  static constexpr double kLongestPageWait = 15;
  // How long a given-back event may take to come round again before it counts as lost.
  static constexpr double kLongestReturn = 1;

  // Sees every key and button event of `window` before anything in it does.
  explicit InputOrder(GtkWidget* window);
  ~InputOrder();
  InputOrder(const InputOrder&) = delete;
  InputOrder& operator=(const InputOrder&) = delete;

  // The longest a move of the keyboard holds what comes after it: as long as a page may take to answer the
  // script that focuses its control.
  static constexpr double kLongestMove = 10;

  // Whether a press at a point of the window (in the window's own coordinates) lands on a page that has not
  // shown yet; without it no press waits for a page to show.
  using PageAwaited = std::function<bool(double x, double y)>;
  void setPageAwaited(PageAwaited awaited) { pageAwaited_ = std::move(awaited); }
  // Whether a key press is one the window acts on once however long the key is held (Ctrl+R). Its repeats
  // then go nowhere, to neither the window nor a page, until the key is pressed afresh: with Ctrl let go
  // first, they would type its letter.
  using ActsOnce = std::function<bool(GdkEvent* press)>;
  void setActsOnce(ActsOnce actsOnce) { actsOnce_ = std::move(actsOnce); }
  // Told of each key press as it goes on into the window (let through at once, given back in turn, or come
  // round again as the copy a page's engine hands on), stamped already, before any widget of the window sees
  // it; never of a press that waits or a repeat that goes nowhere. Returns whether the press goes no further.
  using KeyPassing = std::function<bool(GdkEvent* press)>;
  void setKeyPassing(KeyPassing passing) { keyPassing_ = std::move(passing); }
  // Gives back what waits once it may go (each turn of the window's loop).
  void releaseWhenDue();
  // Tab is moving the keyboard (into a page, whose control takes the focus once the page has run a script):
  // what comes from now on waits until that move has landed, then goes where the keyboard went, in order.
  // Returns the move's number for moveLanded; a later move replaces it.
  unsigned moveUnderWay();
  void moveLanded(unsigned move);
  // Whether `move` is the one under way and not yet given up: an answer to an older one moves nothing.
  bool moveCurrent(unsigned move) const;
  // The stamp a key press got when it arrived (for a press now being handed on); a press never seen here
  // is stamped now.
  PressedKey pressOf(GdkEvent* event) const;
  // Whether anything waits now.
  bool holding() const { return !held_.empty() || releasing_; }
  // How many presses have waited for a page's keys so far (tests tell a press held for keys a page never
  // owed).
  unsigned long pressesHeld() const { return pressesHeld_; }

 private:
  struct Stamped {
    GdkEvent* event;  // referenced
    PressedKey press;
    double since;  // when it arrived, on the holding clock
  };
  static int event(void* controller, GdkEvent* event, void* self);
  static void activeChanged(void* window, void* property, void* self);
  bool filter(GdkEvent* event);
  PressedKey arrived(GdkEvent* event);
  bool mustWait(GdkEvent* event) const;
  bool awaitsPage(GdkEvent* event) const;
  // A move under way that has not been given up.
  bool moving() const;
  void countKey(GdkEvent* event);
  void releaseNext();
  void startHoldClock(double at);
  void setOwingPage(GtkWidget* page);
  bool passedAlready(GdkEvent* event) const;
  // Whether `event` repeats a held key whose press acts once (and goes nowhere).
  bool dropsRepeat(GdkEvent* event, PressedKey press);
  void notePassed(GdkEvent* event, PressedKey press);
  // What keyPassing_ makes of a key press going on.
  bool passOn(GdkEvent* event) const;

  GtkWidget* window_;
  void* watch_;                     // the controller on the window
  // The page last handed keys, held weakly: a page closed meanwhile owes nothing, and must end with its
  // web process rather than live on here.
  GtkWidget* owingPage_ = nullptr;
  std::deque<Stamped> held_;        // oldest first
  GdkEvent* releasing_ = nullptr;   // given back, not yet come round (not referenced: compared only)
  PressedKey releasingPress_;
  double heldSince_ = 0;              // since then the owing page took no key
  std::uint64_t takenWhenHeld_ = 0;  // what the owing page had taken then
  double releasedAt_ = 0;
  // The last keys let through, referenced, oldest first. The engine hands a key its page did not use on to
  // the widgets around the page as the same event, which comes through here again: it is no new key (it
  // neither waits nor counts as handed to the page once more).
  std::deque<Stamped> passedKeys_;
  // The keys down now, by key code, wherever the keyboard is (the drawn screen or a page): a key held
  // while the keyboard moves on repeats, it is not pressed afresh. Cleared when the window loses the keyboard,
  // since the releases then never reach it.
  std::set<unsigned> keysDown_;
  unsigned long pressesHeld_ = 0;
  PageAwaited pageAwaited_;
  ActsOnce actsOnce_;
  KeyPassing keyPassing_;
  std::optional<unsigned> heldActingOnce_;  // the key code of such a press, while it is the last key pressed
  unsigned moves_ = 0;          // the moves started so far; the last is under way while `moving_`
  bool moving_ = false;
  double movingSince_ = 0;
};

}  // namespace platform::display
