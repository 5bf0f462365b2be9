/*
 * Keeps one unowned shell pointer in an atomic, so each load sees a complete pointer.
 */
#include "MediaAppServices.h"

#include <atomic>

namespace veltrin {

namespace {
std::atomic<MediaAppServices*> gDelegate{nullptr};
}

MediaAppServices* MediaAppServices::getDelegate() { return gDelegate.load(); }

void MediaAppServices::setDelegate(MediaAppServices* delegate) { gDelegate.store(delegate); }

}  // namespace veltrin
