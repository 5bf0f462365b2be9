/*
 * Keeps a window's presses and keys in the order they were made while a page still answers for
 * earlier keys. filter sees events before the window's widgets do and either lets them through or
 * queues them; releaseNext gives the queue's head back to the display, and filter knows it by
 * releasing_ when it comes round. Keys let through are counted in the ledger of the page with the
 * focus, and a press waits while that ledger owes. Time limits take effect only when releaseNext
 * runs again, so releaseWhenDue has to be called while anything waits.
 */
#include "platform/display/InputOrder.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/display/PageKeyLedger.h"
#include "platform/foundation/Clock.h"

namespace platform::display {

namespace {

// A person's own time, whatever clock the program runs on.
double now() { return double(g_get_monotonic_time()) / 1e6; }

bool isPress(GdkEvent* event) { return gdk_event_get_event_type(event) == GDK_BUTTON_PRESS; }

bool isKey(GdkEvent* event) {
  GdkEventType type = gdk_event_get_event_type(event);
  return type == GDK_KEY_PRESS || type == GDK_KEY_RELEASE;
}

// Enough for the keys a page may still be answering for.
constexpr std::size_t kPassedKeysKept = 64;

// Other events, such as motion and scrolling, pass at once even while presses and keys are held.
bool ordered(GdkEvent* event) {
  switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE: return true;
    default: return false;
  }
}

}  // namespace

InputOrder::InputOrder(GtkWidget* window) : window_(window) {
  GtkEventController* watch = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(watch, GTK_PHASE_CAPTURE);
  g_signal_connect(watch, "event", G_CALLBACK(InputOrder::event), this);
  gtk_widget_add_controller(window_, watch);
  watch_ = watch;
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(InputOrder::activeChanged), this);
}

InputOrder::~InputOrder() {
  g_signal_handlers_disconnect_by_data(watch_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  // What is still held is dropped undelivered. releasing_ needs no unref, as releaseNext gave up
  // its reference.
  for (const Stamped& held : held_) gdk_event_unref(held.event);
  for (const Stamped& passed : passedKeys_) gdk_event_unref(passed.event);
  setOwingPage(nullptr);
}

int InputOrder::event(void*, GdkEvent* event, void* self) { return static_cast<InputOrder*>(self)->filter(event); }

void InputOrder::activeChanged(void* window, void*, void* self) {
  // A key let go while another window is active sends no release here; left in the set, its next
  // press would pass for a repeat.
  if (!gtk_window_is_active(GTK_WINDOW(window))) static_cast<InputOrder*>(self)->keysDown_.clear();
}

// Called once for an event, on its first arrival: a second press of keycode 38 with no release
// between counts as repeated.
PressedKey InputOrder::arrived(GdkEvent* event) {
  GdkEventType type = gdk_event_get_event_type(event);
  if (type == GDK_KEY_RELEASE) keysDown_.erase(gdk_key_event_get_keycode(event));
  const bool repeated = type == GDK_KEY_PRESS && !keysDown_.insert(gdk_key_event_get_keycode(event)).second;
  return {foundation::Clock::monotonic(), repeated};
}

// The press as it first arrived, so a key that was held keeps its real time; a key not among those
// kept counts as fresh and pressed now.
PressedKey InputOrder::pressOf(GdkEvent* event) const {
  for (auto it = passedKeys_.rbegin(); it != passedKeys_.rend(); ++it)
    if (it->event == event) return it->press;
  return {foundation::Clock::monotonic(), false};
}

bool InputOrder::mustWait(GdkEvent* event) const {
  if (!isPress(event) || !owingPage_) return false;
  PageKeyLedger* ledger = PageKeyLedger::of(owingPage_);
  return ledger && ledger->owes();
}

bool InputOrder::awaitsPage(GdkEvent* event) const {
  if (!isPress(event) || !pageAwaited_) return false;
  double x = 0, y = 0, surfaceX = 0, surfaceY = 0;
  if (!gdk_event_get_position(event, &x, &y)) return false;
  // The event's place is on the window's surface, which may reach beyond the window (its shadow).
  gtk_native_get_surface_transform(GTK_NATIVE(window_), &surfaceX, &surfaceY);
  return pageAwaited_(x - surfaceX, y - surfaceY);
}

bool InputOrder::filter(GdkEvent* event) {
  if (!ordered(event)) return false;
  if (event == releasing_) {
    releasing_ = nullptr;
    // Keys given back before it may still be on their way to the page.
    if (mustWait(event)) {
      // Back at the head, so what is queued behind it stays behind, and with its first press time.
      held_.push_front({gdk_event_ref(event), releasingPress_, now()});
      startHoldClock(now());
      return true;
    }
    // Counted before releaseNext looks at the queue, so a press right behind this key already
    // finds the page owing. arrived is not asked again: the key may still be down and would look
    // repeated.
    countKey(event);
    notePassed(event, releasingPress_);
    releaseNext();
    return passOn(event);
  }
  // The same key event seen again is neither counted nor queued a second time.
  if (passedAlready(event)) return passOn(event);
  const PressedKey press = arrived(event);
  if (dropsRepeat(event, press)) return true;
  // Anything newer than what waits goes behind it.
  const bool forPage = awaitsPage(event);
  if (releasing_ || !held_.empty() || forPage || mustWait(event) || moving()) {
    if (!holding()) startHoldClock(now());
    if (isPress(event) && !moving() && !forPage) ++pressesHeld_;
    held_.push_back({gdk_event_ref(event), press, now()});
    return true;
  }
  countKey(event);
  notePassed(event, press);
  return passOn(event);
}

bool InputOrder::passOn(GdkEvent* event) const {
  return keyPassing_ && gdk_event_get_event_type(event) == GDK_KEY_PRESS && keyPassing_(event);
}

// A fresh press decides whether its key acts once; the repeats that follow are then swallowed
// before they can queue. Another key's fresh press replaces the one remembered.
bool InputOrder::dropsRepeat(GdkEvent* event, PressedKey press) {
  if (gdk_event_get_event_type(event) != GDK_KEY_PRESS) return false;
  const unsigned keycode = gdk_key_event_get_keycode(event);
  if (press.repeated) return heldActingOnce_ == keycode;
  heldActingOnce_.reset();
  if (actsOnce_ && actsOnce_(event)) heldActingOnce_ = keycode;
  return false;
}

bool InputOrder::passedAlready(GdkEvent* event) const {
  return isKey(event) && std::any_of(passedKeys_.begin(), passedKeys_.end(),
                                     [event](const Stamped& passed) { return passed.event == event; });
}

void InputOrder::notePassed(GdkEvent* event, PressedKey press) {
  if (!isKey(event)) return;
  // The reference keeps the event's address from being reused, which comparing by pointer relies
  // on; the 65th key pushes out the oldest.
  passedKeys_.push_back({gdk_event_ref(event), press});
  if (passedKeys_.size() <= kPassedKeysKept) return;
  gdk_event_unref(passedKeys_.front().event);
  passedKeys_.pop_front();
}

void InputOrder::countKey(GdkEvent* event) {
  if (gdk_event_get_event_type(event) != GDK_KEY_PRESS) return;
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
  // The nearest widget with a ledger, from the focus upwards, is charged; with none, the key is
  // owed by no page.
  for (GtkWidget* widget = focus; widget; widget = gtk_widget_get_parent(widget)) {
    PageKeyLedger* ledger = PageKeyLedger::of(widget);
    if (!ledger) continue;
    ++ledger->handed;
    setOwingPage(widget);
    return;
  }
}

void InputOrder::setOwingPage(GtkWidget* page) {
  if (owingPage_ == page) return;
  // The weak pointer clears owingPage_ when the page goes. It has to be removed before the field
  // changes or this object is destroyed, or GObject would later write to the wrong place.
  if (owingPage_) g_object_remove_weak_pointer(G_OBJECT(owingPage_), reinterpret_cast<gpointer*>(&owingPage_));
  owingPage_ = page;
  if (owingPage_) g_object_add_weak_pointer(G_OBJECT(owingPage_), reinterpret_cast<gpointer*>(&owingPage_));
}

void InputOrder::startHoldClock(double at) {
  heldSince_ = at;
  // The count taken so far is the mark by which releaseNext tells a page that is getting on from
  // one that is stuck.
  PageKeyLedger* ledger = PageKeyLedger::of(owingPage_);
  takenWhenHeld_ = ledger ? ledger->taken : 0;
}

void InputOrder::releaseNext() {
  if (releasing_ || held_.empty()) return;
  if (moving_) {
    if (now() - movingSince_ < kLongestMove) return;
    moving_ = false;  // the page never answered: what waits goes where the keyboard is
  }
  GdkEvent* next = held_.front().event;
  // A page that never shows is given up on, and so is one the person has turned from (pressing elsewhere):
  // the press goes where it was made.
  auto pressedElsewhere = [this] {
    return std::any_of(held_.begin() + 1, held_.end(),
                       [this](const Stamped& later) { return isPress(later.event) && !awaitsPage(later.event); });
  };
  if (awaitsPage(next) && now() - held_.front().since < kLongestPageWait && !pressedElsewhere()) return;
  if (mustWait(next)) {
    PageKeyLedger* ledger = PageKeyLedger::of(owingPage_);
    // Each key taken renews the wait: if the count goes from 2 to 3, the page has the full
    // kLongestHold again for the rest.
    if (ledger->taken != takenWhenHeld_) {
      takenWhenHeld_ = ledger->taken;
      heldSince_ = now();
    }
    if (now() - heldSince_ < kLongestHold) return;
    // The page never answered for some key: what it owes is given up rather than holding the person up.
    ledger->settle();
  }
  releasingPress_ = held_.front().press;
  held_.pop_front();
  // Only one event is out at a time: until it comes back, releaseNext does nothing and newer input
  // queues behind it.
  releasing_ = next;
  releasedAt_ = now();
  startHoldClock(releasedAt_);
  gdk_display_put_event(gtk_widget_get_display(window_), next);
  gdk_event_unref(next);
}

unsigned InputOrder::moveUnderWay() {
  moving_ = true;
  movingSince_ = now();
  // The number tells moves apart: once move 4 has begun, the landing of move 3 changes nothing.
  return ++moves_;
}

bool InputOrder::moving() const { return moving_ && now() - movingSince_ < kLongestMove; }

bool InputOrder::moveCurrent(unsigned move) const { return move == moves_ && moving(); }

void InputOrder::moveLanded(unsigned move) {
  if (move != moves_ || !moving_) return;
  moving_ = false;
  // What waited for the move alone waited for no page's keys.
  startHoldClock(now());
  releaseNext();
}

// Forgetting an event that did not return lets the queue go on; otherwise all later input would
// stay held.
void InputOrder::releaseWhenDue() {
  // A given-back event the toolkit dropped (its surface gone) does not come round.
  if (releasing_ && now() - releasedAt_ > kLongestReturn) releasing_ = nullptr;
  releaseNext();
}

}  // namespace platform::display
