/*
 * Connects the regular-expression cache to the platform's memory warning: the handler passes each
 * notification straight on to the shared RegexCache.
 */
#include "Classes/store/RXLowMemoryWarningObserver.h"

#include <atomic>

#include "Classes/store/RegexCache.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"

namespace veltrin::rx {

void RXLowMemoryWarningObserver::registerLowMemoryObserver() {
  static std::atomic<bool> registered{false};
  bool expected = false;
  // The compare-and-swap lets one caller through even when several threads register at once, so
  // the handler is not added twice.
  if (!registered.compare_exchange_strong(expected, true)) return;
  platform::foundation::NotificationCenter::defaultCenter().addObserver(
      platform::ui::Application::kDidReceiveMemoryWarningNotification, nullptr,
      [](const platform::foundation::Notification&) { lowMemoryWarning(); });
}

void RXLowMemoryWarningObserver::lowMemoryWarning() { RegexCache::shared().lowMemoryWarning(); }

}  // namespace veltrin::rx
