/*
 * Works out from a hash of the edited text and a clock whether the caret is on. The window hands
 * `current` to `update` before a frame, and drawing code then asks `shows`. All of them share one
 * process-wide state without a lock, so callers keep to one thread.
 */
#include "platform/display/CaretBlink.h"

#include <cmath>

#include "platform/display/StateHash.h"
#include "platform/ui/Responder.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace platform::display {

namespace {

struct State {
  std::uint64_t caret = 0;
  double since = 0;  // when the caret last changed
  bool shows = true;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

bool CaretBlink::shows() { return state().shows; }

bool CaretBlink::update(std::uint64_t caret, double now, const Timing& timing) {
  State& s = state();
  if (caret != s.caret) {
    s.caret = caret;
    s.since = now;
  }
  bool shows = true;
  const double elapsed = now - s.since;
  // When a condition here fails the caret stays on. With a cycle of 1.2 s it is on 0.7 s after a
  // change and off at 0.9 s, past the 0.8 mark. A zero cycle would make fmod give NaN, which
  // compares false and would hide the caret.
  if (caret && timing.blinks && timing.cycle > 0 && elapsed < timing.timeout)
    shows = std::fmod(elapsed, timing.cycle) < timing.cycle * 2 / 3;
  const bool changed = shows != s.shows;
  s.shows = shows;
  return changed;
}

std::uint64_t CaretBlink::current() {
  ui::Responder* responder = ui::Responder::firstResponder();
  StateHash hash;
  // The address goes in first, so moving to another field with equal text and selection still
  // restarts the cycle.
  hash.add(std::uint64_t(reinterpret_cast<std::uintptr_t>(responder)));
  if (auto* view = dynamic_cast<ui::TextView*>(responder)) {
    if (!view->isEditable()) return 0;
    hash.add(view->text()).add(std::uint64_t(view->selectedRange().location)).add(std::uint64_t(view->selectedRange().length));
  } else if (auto* field = dynamic_cast<ui::TextField*>(responder)) {
    hash.add(field->text()).add(std::uint64_t(field->selection().range().location)).add(std::uint64_t(field->selection().range().length));
  } else if (auto* bar = dynamic_cast<ui::SearchBar*>(responder)) {
    hash.add(bar->text()).add(std::uint64_t(bar->selection().range().location)).add(std::uint64_t(bar->selection().range().length));
  } else {
    return 0;
  }
  return hash.value() | 1;  // never 0
}

void CaretBlink::reset() { state() = State{}; }

}  // namespace platform::display
