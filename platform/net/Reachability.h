#pragma once
// Whether a host name or an IPv4 address can be reached, as flag bits, with a change callback on a run
// loop. The flags come from the network interfaces (polled on the run loop's clock); no cellular network
// exists here, so the cellular flag is never set.
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace platform::foundation {
class Timer;
}

namespace platform::net {

class Reachability : public std::enable_shared_from_this<Reachability> {
 public:
  enum Flags : std::uint32_t {
    kTransientConnection = 1,
    kReachable = 2,
    kConnectionRequired = 4,
    kConnectionOnTraffic = 8,
    kInterventionRequired = 0x10,
    kConnectionOnDemand = 0x20,
    kIsLocalAddress = 0x10000,
    kIsDirect = 0x20000,
    kIsWWAN = 0x40000,
  };
  using Callback = std::function<void(Reachability&, std::uint32_t flags)>;

  // One network interface as the flags see it.
  struct Interface {
    std::string name;
    bool up = false;
    bool loopback = false;
    std::uint32_t ipv4 = 0;     // host byte order, 0 when none
    std::uint32_t netmask = 0;  // host byte order
    bool hasIPv6 = false;
  };
  using InterfaceSource = std::function<std::vector<Interface>()>;

  static constexpr double kDefaultPollInterval = 2.0;

  // Nullptr for an empty name.
  static std::shared_ptr<Reachability> createWithName(const std::string& hostName);
  // Nullptr unless the address is AF_INET.
  static std::shared_ptr<Reachability> createWithAddress(const sockaddr_in& address);
  ~Reachability();

  // Current flags; nullopt when they cannot be read.
  std::optional<std::uint32_t> flags() const;
  bool setCallback(Callback callback);
  // Polls on `loop` and calls the callback there when the flags change.
  bool scheduleWithRunLoop(foundation::RunLoop& loop);
  void unscheduleFromRunLoop(foundation::RunLoop& loop);
  // Checks now (the poll does this every interval).
  void poll();

  // Replaces where interfaces come from (tests); an empty function restores the system's.
  static void setInterfaceSource(InterfaceSource source);
  static void setPollInterval(double seconds);

 private:
  Reachability() = default;
  std::uint32_t computeFlags(const std::vector<Interface>& interfaces) const;

  std::string hostName_;
  std::optional<std::uint32_t> address_;  // host byte order
  Callback callback_;
  foundation::RunLoop* loop_ = nullptr;
  std::shared_ptr<foundation::Timer> timer_;
  std::optional<std::uint32_t> lastFlags_;
};

}  // namespace platform::net
