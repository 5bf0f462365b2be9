#include "platform/display/InputOrder.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/display/PageKeyLedger.h"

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
}

InputOrder::~InputOrder() {
  g_signal_handlers_disconnect_by_data(watch_, this);
  for (GdkEvent* held : held_) gdk_event_unref(held);
  for (GdkEvent* passed : passedKeys_) gdk_event_unref(passed);
  setOwingPage(nullptr);
}

int InputOrder::event(void*, GdkEvent* event, void* self) { return static_cast<InputOrder*>(self)->filter(event); }

bool InputOrder::mustWait(GdkEvent* event) const {
  if (!isPress(event) || !owingPage_) return false;
  PageKeyLedger* ledger = PageKeyLedger::of(owingPage_);
  return ledger && ledger->owes();
}

bool InputOrder::filter(GdkEvent* event) {
  if (!ordered(event)) return false;
  if (event == releasing_) {
    releasing_ = nullptr;
    // Keys given back before it may still be on their way to the page.
    if (mustWait(event)) {
      held_.push_front(gdk_event_ref(event));
      startHoldClock(now());
      return true;
    }
    countKey(event);
    notePassed(event);
    releaseNext();
    return false;
  }
  if (passedAlready(event)) return false;
  // Anything newer than what waits goes behind it.
  if (releasing_ || !held_.empty() || mustWait(event) || moving_) {
    if (!holding()) startHoldClock(now());
    if (isPress(event) && !moving_) ++pressesHeld_;
    held_.push_back(gdk_event_ref(event));
    return true;
  }
  countKey(event);
  notePassed(event);
  return false;
}

bool InputOrder::passedAlready(GdkEvent* event) const {
  return isKey(event) && std::find(passedKeys_.begin(), passedKeys_.end(), event) != passedKeys_.end();
}

void InputOrder::notePassed(GdkEvent* event) {
  if (!isKey(event)) return;
  passedKeys_.push_back(gdk_event_ref(event));
  if (passedKeys_.size() <= kPassedKeysKept) return;
  gdk_event_unref(passedKeys_.front());
  passedKeys_.pop_front();
}

void InputOrder::countKey(GdkEvent* event) {
  if (gdk_event_get_event_type(event) != GDK_KEY_PRESS) return;
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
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
  if (owingPage_) g_object_remove_weak_pointer(G_OBJECT(owingPage_), reinterpret_cast<gpointer*>(&owingPage_));
  owingPage_ = page;
  if (owingPage_) g_object_add_weak_pointer(G_OBJECT(owingPage_), reinterpret_cast<gpointer*>(&owingPage_));
}

void InputOrder::startHoldClock(double at) {
  heldSince_ = at;
  PageKeyLedger* ledger = PageKeyLedger::of(owingPage_);
  takenWhenHeld_ = ledger ? ledger->taken : 0;
}

void InputOrder::releaseNext() {
  if (releasing_ || held_.empty()) return;
  if (moving_) {
    if (now() - movingSince_ < kLongestMove) return;
    moving_ = false;  // the page never answered: what waits goes where the keyboard is
  }
  GdkEvent* next = held_.front();
  if (mustWait(next)) {
    PageKeyLedger* ledger = PageKeyLedger::of(owingPage_);
    if (ledger->taken != takenWhenHeld_) {
      takenWhenHeld_ = ledger->taken;
      heldSince_ = now();
    }
    if (now() - heldSince_ < kLongestHold) return;
    // The page never answered for some key: what it owes is given up rather than holding the person up.
    ledger->settle();
  }
  held_.pop_front();
  releasing_ = next;
  releasedAt_ = now();
  startHoldClock(releasedAt_);
  gdk_display_put_event(gtk_widget_get_display(window_), next);
  gdk_event_unref(next);
}

unsigned InputOrder::moveUnderWay() {
  moving_ = true;
  movingSince_ = now();
  return ++moves_;
}

void InputOrder::moveLanded(unsigned move) {
  if (move != moves_ || !moving_) return;
  moving_ = false;
  // What waited for the move alone waited for no page's keys.
  startHoldClock(now());
  releaseNext();
}

void InputOrder::releaseWhenDue() {
  // A given-back event the toolkit dropped (its surface gone) does not come round.
  if (releasing_ && now() - releasedAt_ > kLongestReturn) releasing_ = nullptr;
  releaseNext();
}

}  // namespace platform::display
