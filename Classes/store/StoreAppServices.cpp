/*
 * Keeps the installed delegate in an atomic pointer, so a reader on another thread gets either the
 * old or the new one.
 */
#include "Classes/store/StoreAppServices.h"

#include <atomic>

namespace veltrin {

namespace {
std::atomic<StoreAppServices*> gDelegate{nullptr};
}

StoreAppServices* StoreAppServices::getDelegate() { return gDelegate.load(); }

void StoreAppServices::setDelegate(StoreAppServices* delegate) { gDelegate.store(delegate); }

}  // namespace veltrin
