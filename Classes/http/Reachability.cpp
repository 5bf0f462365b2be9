/*
 * Wraps a platform reachability reference and turns its raw flag bits into one of three statuses.
 * The factories return a monitor only when the platform gave a reference, so the other methods use
 * it without a null check. A status can be asked for at any time, while change notifications need
 * startNotifer first. The local Wi-Fi monitor differs from the others by one marker, which selects
 * a stricter rule when the flags are classified.
 */
#include "Reachability.h"

#include <arpa/inet.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"

namespace veltrin {

using Flags = platform::net::Reachability::Flags;

namespace {

void logReachabilityFlags(std::uint32_t flags, const char* comment) {
  platform::foundation::log(Reachability::flagStatusLine(flags, comment));
}

std::shared_ptr<Reachability> monitorForAddress(std::uint32_t hostOrderAddress) {
  // Zero-initialised, so the port and padding stay 0 and only the family and address are set.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Socket addresses hold network byte order, so 0xA9FE0000 becomes the bytes 169, 254, 0, 0 on
  // any machine.
  address.sin_addr.s_addr = htonl(hostOrderAddress);
  return Reachability::reachabilityWithAddress(address);
}

}  // namespace

Reachability::Reachability(std::shared_ptr<platform::net::Reachability> reference)
    : reachabilityRef_(std::move(reference)) {}

Reachability::~Reachability() {
  // Unschedules from the loop startNotifer remembered, since the last owner may let go on another
  // thread. The loop is held as a plain pointer, so it must outlive a scheduled monitor.
  if (reachabilityRef_ && scheduledLoop_) reachabilityRef_->unscheduleFromRunLoop(*scheduledLoop_);
}

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& hostName) {
  auto reference = platform::net::Reachability::createWithName(hostName);
  if (!reference) return nullptr;
  // Plain new because make_shared cannot reach the private constructor. The shared_ptr must own
  // the object for weak_from_this in startNotifer to work.
  return std::shared_ptr<Reachability>(new Reachability(std::move(reference)));
}

std::shared_ptr<Reachability> Reachability::reachabilityWithAddress(const sockaddr_in& address) {
  auto reference = platform::net::Reachability::createWithAddress(address);
  if (!reference) return nullptr;
  return std::shared_ptr<Reachability>(new Reachability(std::move(reference)));
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() { return monitorForAddress(0); }

std::shared_ptr<Reachability> Reachability::reachabilityForLocalWiFi() {
  auto monitor = monitorForAddress(0xA9FE0000u);  // 169.254.0.0
  // Makes currentReachabilityStatus use localWiFiStatusForFlags for this monitor.
  if (monitor) monitor->localWiFiRef_ = true;
  return monitor;
}

bool Reachability::startNotifer() {
  // The callback holds a weak pointer: a shared one would keep the monitor alive through the
  // reference it owns itself. A callback that comes after the monitor is gone finds nothing to
  // lock and posts nothing.
  std::weak_ptr<Reachability> weak = weak_from_this();
  bool set = reachabilityRef_->setCallback([weak](platform::net::Reachability&, std::uint32_t) {
    if (auto self = weak.lock()) {
      platform::foundation::NotificationCenter::defaultCenter().post(kNetworkReachabilityChangedNotification,
                                                                      self.get());
    }
  });
  if (!set) return false;
  auto& loop = platform::foundation::RunLoop::current();
  if (!reachabilityRef_->scheduleWithRunLoop(loop)) return false;
  // Set only once scheduling has succeeded, so a non-null value means there is something for the
  // destructor to undo.
  scheduledLoop_ = &loop;
  return true;
}

void Reachability::stopNotifer() {
  reachabilityRef_->unscheduleFromRunLoop(platform::foundation::RunLoop::current());
  if (scheduledLoop_ == &platform::foundation::RunLoop::current()) scheduledLoop_ = nullptr;
}

std::string Reachability::flagStatusLine(std::uint32_t flags, const char* comment) {
  // Gives the letter when the bit is set and a hyphen otherwise, so the columns keep their places.
  // Reachable and direct alone give "-R ------d" before the comment.
  auto mark = [flags](std::uint32_t bit, char letter) { return (flags & bit) ? letter : '-'; };
  std::string line = "Reachability Flag Status: ";
  line += mark(Flags::kIsWWAN, 'W');
  line += mark(Flags::kReachable, 'R');
  line += ' ';
  line += mark(Flags::kTransientConnection, 't');
  line += mark(Flags::kConnectionRequired, 'c');
  line += mark(Flags::kConnectionOnTraffic, 'C');
  line += mark(Flags::kInterventionRequired, 'i');
  line += mark(Flags::kConnectionOnDemand, 'D');
  line += mark(Flags::kIsLocalAddress, 'l');
  line += mark(Flags::kIsDirect, 'd');
  line += ' ';
  line += comment;
  return line;
}

Reachability::NetworkStatus Reachability::networkStatusForFlags(std::uint32_t flags) {
  logReachabilityFlags(flags, "networkStatusForFlags");
  // Without the reachable bit no other flag counts, not even the cellular one.
  if (!(flags & Flags::kReachable)) return NotReachable;
  NetworkStatus status = NotReachable;
  if (!(flags & Flags::kConnectionRequired)) status = ReachableViaWiFi;
  // A required connection still counts as reachable when it comes up by itself, on demand or on
  // traffic, with no one having to step in. Reachable, required and on demand gives 1; adding
  // intervention required gives 0.
  if ((flags & (Flags::kConnectionOnDemand | Flags::kConnectionOnTraffic)) && !(flags & Flags::kInterventionRequired)) {
    status = ReachableViaWiFi;
  }
  // Comes last because it overrides both rules above: a reachable cellular path gives 2 even when
  // a connection is still required.
  if (flags & Flags::kIsWWAN) status = ReachableViaWWAN;
  return status;
}

Reachability::NetworkStatus Reachability::localWiFiStatusForFlags(std::uint32_t flags) {
  logReachabilityFlags(flags, "localWiFiStatusForFlags");
  // The link-local network counts only when reached directly; reachable without the direct bit
  // gives 0.
  bool reachableDirectly = (flags & Flags::kReachable) && (flags & Flags::kIsDirect);
  return reachableDirectly ? ReachableViaWiFi : NotReachable;
}

Reachability::NetworkStatus Reachability::currentReachabilityStatus() const {
  auto flags = reachabilityRef_->flags();
  // Flags that cannot be read count as not reachable, and nothing is logged for them.
  if (!flags) return NotReachable;
  return localWiFiRef_ ? localWiFiStatusForFlags(*flags) : networkStatusForFlags(*flags);
}

bool Reachability::connectionRequired() const {
  auto flags = reachabilityRef_->flags();
  return flags && (*flags & Flags::kConnectionRequired);
}

}  // namespace veltrin
