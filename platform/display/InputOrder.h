#pragma once
// Keeps a person's keys and clicks in the order they made them. Keys typed into a page reach it one at a
// time, each after the page has taken the one before, while a press of the pointer goes to the page (or
// to the drawn screen) at once: typed fast and followed by a click on another field, the last keys would
// land in that field. So a press waits while the page that was last handed keys still owes some
// (PageKeyLedger), and everything that comes after it waits behind it; each is given back to the toolkit
// in turn once the page has taken its keys, or after kLongestHold when a page never answers.
#include <cstdint>
#include <deque>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEvent GdkEvent;

namespace platform::display {

class InputOrder {
 public:
  // How long a press waits on a page that takes none of the keys it owes; a page still taking them,
  // however slowly (a loaded machine, a web process starting cold), is waited for.
  static constexpr double kLongestHold = 3;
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

  // Gives back what waits once it may go (each turn of the window's loop).
  void releaseWhenDue();
  // Tab is moving the keyboard (into a page, whose control takes the focus once the page has run a script):
  // what comes from now on waits until that move has landed, then goes where the keyboard went, in order.
  // Returns the move's number for moveLanded; a later move replaces it.
  unsigned moveUnderWay();
  void moveLanded(unsigned move);
  // Whether anything waits now.
  bool holding() const { return !held_.empty() || releasing_; }
  // How many presses have waited for a page's keys so far (tests tell a press held for keys a page never
  // owed).
  unsigned long pressesHeld() const { return pressesHeld_; }

 private:
  static int event(void* controller, GdkEvent* event, void* self);
  bool filter(GdkEvent* event);
  bool mustWait(GdkEvent* event) const;
  void countKey(GdkEvent* event);
  void releaseNext();
  void startHoldClock(double at);
  void setOwingPage(GtkWidget* page);
  bool passedAlready(GdkEvent* event) const;
  void notePassed(GdkEvent* event);

  GtkWidget* window_;
  void* watch_;                     // the controller on the window
  // The page last handed keys, held weakly: a page closed meanwhile owes nothing, and must end with its
  // web process rather than live on here.
  GtkWidget* owingPage_ = nullptr;
  std::deque<GdkEvent*> held_;      // referenced, oldest first
  GdkEvent* releasing_ = nullptr;   // given back, not yet come round (not referenced: compared only)
  double heldSince_ = 0;              // since then the owing page took no key
  std::uint64_t takenWhenHeld_ = 0;  // what the owing page had taken then
  double releasedAt_ = 0;
  // The last keys let through, referenced, oldest first. The engine hands a key its page did not use on to
  // the widgets around the page as the same event, which comes through here again: it is no new key (it
  // neither waits nor counts as handed to the page once more).
  std::deque<GdkEvent*> passedKeys_;
  unsigned long pressesHeld_ = 0;
  unsigned moves_ = 0;          // the moves started so far; the last is under way while `moving_`
  bool moving_ = false;
  double movingSince_ = 0;
};

}  // namespace platform::display
