#pragma once
// How many key presses the window handed a page and how many its document has taken, kept on the page's
// engine widget. The engine sends a page one key at a time and keeps the rest queued, while a press of
// the pointer goes to it at once: a click may overtake keys typed before it. The window holds a press
// back while the page it would reach still owes keys (InputOrder).
#include <glib-object.h>

#include <cstdint>

namespace platform::display {

struct PageKeyLedger {
  std::uint64_t handed = 0;
  std::uint64_t taken = 0;

  bool owes() const { return taken < handed; }
  // Whatever was owed is given up (a new document, a page whose process went, a wait run out).
  void settle() { taken = handed; }

  static constexpr const char* kDataKey = "veltrin-page-key-ledger";
  static PageKeyLedger* of(gpointer widget) {
    return widget ? static_cast<PageKeyLedger*>(g_object_get_data(G_OBJECT(widget), kDataKey)) : nullptr;
  }
  static void attach(gpointer widget) {
    g_object_set_data_full(G_OBJECT(widget), kDataKey, new PageKeyLedger,
                           [](gpointer ledger) { delete static_cast<PageKeyLedger*>(ledger); });
  }
};

}  // namespace platform::display
