/*
 * Derives reachability flags from the state of the network interfaces; no packet is sent and no
 * host name is looked up. Each read of the flags takes a fresh interface list, from the system or
 * from a replacement source, and computeFlags turns it into bits. Once scheduled, a repeating
 * timer on the run loop calls poll, which compares the new flags with the last ones and runs the
 * callback only on a change. The interface source and the poll interval are shared by all objects
 * and guarded by one mutex.
 */
#include "Reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <mutex>

#include "AsciiText.h"
#include "platform/foundation/Timer.h"

namespace platform::net {

namespace {

struct Settings {
  std::mutex mutex;
  Reachability::InterfaceSource source;
  double interval = Reachability::kDefaultPollInterval;
};

Settings& settings() {
  static Settings s;
  return s;
}

// getifaddrs lists one record per address, so records with the same interface name are merged into
// one entry. If the call fails the list is empty, which computeFlags reports as 0.
std::vector<Reachability::Interface> systemInterfaces() {
  std::vector<Reachability::Interface> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* ifa = list; ifa; ifa = ifa->ifa_next) {
    Reachability::Interface* entry = nullptr;
    for (auto& e : out) {
      if (e.name == ifa->ifa_name) entry = &e;
    }
    if (!entry) {
      out.push_back(Reachability::Interface{});
      entry = &out.back();
      entry->name = ifa->ifa_name;
      entry->up = (ifa->ifa_flags & IFF_UP) && (ifa->ifa_flags & IFF_RUNNING);
      entry->loopback = (ifa->ifa_flags & IFF_LOOPBACK) != 0;
    }
    if (!ifa->ifa_addr) continue;
    // The first IPv4 address of an interface wins. Addresses are turned into host byte order here
    // because computeFlags shifts and masks them as plain numbers.
    if (ifa->ifa_addr->sa_family == AF_INET && entry->ipv4 == 0) {
      entry->ipv4 = ntohl(reinterpret_cast<sockaddr_in*>(ifa->ifa_addr)->sin_addr.s_addr);
      if (ifa->ifa_netmask) entry->netmask = ntohl(reinterpret_cast<sockaddr_in*>(ifa->ifa_netmask)->sin_addr.s_addr);
    } else if (ifa->ifa_addr->sa_family == AF_INET6) {
      entry->hasIPv6 = true;
    }
  }
  freeifaddrs(list);
  return out;
}

std::vector<Reachability::Interface> currentInterfaces() {
  Reachability::InterfaceSource source;
  {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    source = s.source;
  }
  // The source runs after the lock is released, so it may itself call setInterfaceSource or
  // setPollInterval without deadlock.
  return source ? source() : systemInterfaces();
}

}  // namespace

std::shared_ptr<Reachability> Reachability::createWithName(const std::string& hostName) {
  if (hostName.empty()) return nullptr;
  std::shared_ptr<Reachability> r(new Reachability());
  in_addr parsed{};
  // A dotted IPv4 address fills address_ and anything else fills hostName_, never both. An IPv6
  // literal is therefore treated as a name.
  if (inet_pton(AF_INET, hostName.c_str(), &parsed) == 1) {
    r->address_ = ntohl(parsed.s_addr);
  } else {
    r->hostName_ = ascii::lowercase(hostName);
  }
  return r;
}

std::shared_ptr<Reachability> Reachability::createWithAddress(const sockaddr_in& address) {
  if (address.sin_family != AF_INET) return nullptr;
  std::shared_ptr<Reachability> r(new Reachability());
  r->address_ = ntohl(address.sin_addr.s_addr);
  return r;
}

Reachability::~Reachability() {
  if (timer_) timer_->invalidate();
}

std::uint32_t Reachability::computeFlags(const std::vector<Interface>& interfaces) const {
  bool loopbackTarget = hostName_ == "localhost" || ascii::endsWithIgnoringCase(hostName_, ".localhost") ||
                        (address_ && (*address_ >> 24) == 127);
  if (loopbackTarget) {
    for (const auto& i : interfaces) {
      if (i.up && i.loopback) return kReachable | kIsLocalAddress | kIsDirect;
    }
    return 0;
  }
  std::uint32_t flags = 0;
  bool anyRoute = false;
  for (const auto& i : interfaces) {
    // Only an interface that is up, is not loopback and has an address counts as a route.
    if (!i.up || i.loopback || (i.ipv4 == 0 && !i.hasIPv6)) continue;
    anyRoute = true;
    if (address_ && i.ipv4 != 0) {
      if (*address_ == i.ipv4) flags |= kIsLocalAddress | kIsDirect;
      bool linkLocalTarget = (*address_ & 0xFFFF0000u) == 0xA9FE0000u;
      bool linkLocalInterface = (i.ipv4 & 0xFFFF0000u) == 0xA9FE0000u;
      if (i.netmask && (*address_ & i.netmask) == (i.ipv4 & i.netmask) && *address_ != 0) flags |= kIsDirect;
      if (linkLocalTarget && linkLocalInterface) flags |= kIsDirect;
    }
  }
  if (!anyRoute) return 0;
  if (address_ && (*address_ & 0xFFFF0000u) == 0xA9FE0000u && !(flags & kIsDirect)) return 0;
  return flags | kReachable;
}

std::optional<std::uint32_t> Reachability::flags() const { return computeFlags(currentInterfaces()); }

bool Reachability::setCallback(Callback callback) {
  callback_ = std::move(callback);
  return true;
}

bool Reachability::scheduleWithRunLoop(foundation::RunLoop& loop) {
  if (timer_) timer_->invalidate();
  loop_ = &loop;
  // This is the baseline for poll: the callback hears of later changes, not of the state at
  // scheduling.
  lastFlags_ = flags();
  double interval;
  {
    auto& s = settings();
    std::lock_guard lock(s.mutex);
    interval = s.interval;
  }
  // The timer holds only a weak pointer, so a scheduled object can still be destroyed; its
  // destructor then stops the timer.
  std::weak_ptr<Reachability> weak = weak_from_this();
  timer_ = foundation::Timer::schedule(loop, interval, true, [weak](foundation::Timer&) {
    if (auto self = weak.lock()) self->poll();
  });
  return timer_ != nullptr;
}

void Reachability::unscheduleFromRunLoop(foundation::RunLoop& loop) {
  if (loop_ != &loop) return;
  if (timer_) timer_->invalidate();
  timer_.reset();
  loop_ = nullptr;
}

void Reachability::poll() {
  auto now = flags();
  if (now == lastFlags_) return;
  // Stored before the callback runs, so a poll made from inside the callback does not report the
  // same change again.
  lastFlags_ = now;
  auto self = shared_from_this();
  if (callback_ && now) {
    // The copy keeps the running function alive if the callback replaces itself through
    // setCallback.
    Callback callback = callback_;
    callback(*this, *now);
  }
}

void Reachability::setInterfaceSource(InterfaceSource source) {
  auto& s = settings();
  std::lock_guard lock(s.mutex);
  s.source = std::move(source);
}

void Reachability::setPollInterval(double seconds) {
  auto& s = settings();
  std::lock_guard lock(s.mutex);
  // Zero or a negative value restores the default. Timers already scheduled keep their interval,
  // as it is read only in scheduleWithRunLoop.
  s.interval = seconds > 0 ? seconds : kDefaultPollInterval;
}

}  // namespace platform::net
