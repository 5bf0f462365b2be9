#pragma once
// Watches whether the network can be reached: for a host name, an IPv4 address, the internet
// connection in general (the zero address) or the local Wi-Fi network (the link-local network). The
// status is 0 not reachable, 1 reachable over Wi-Fi or another path that is not cellular, 2 reachable
// over the cellular network. Started notifiers post "kNetworkReachabilityChangedNotification" with the
// monitor as its object whenever the flags change.
#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>

namespace platform::foundation {
class RunLoop;
}
namespace platform::net {
class Reachability;
}

namespace veltrin {

class Reachability : public std::enable_shared_from_this<Reachability> {
 public:
  enum NetworkStatus : int { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };
  static constexpr const char* kNetworkReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

  // Nullptr when the platform refuses the name or address.
  static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& hostName);
  static std::shared_ptr<Reachability> reachabilityWithAddress(const sockaddr_in& address);
  static std::shared_ptr<Reachability> reachabilityForInternetConnection();
  static std::shared_ptr<Reachability> reachabilityForLocalWiFi();
  ~Reachability();
  Reachability(const Reachability&) = delete;
  Reachability& operator=(const Reachability&) = delete;

  // Starts watching on the current run loop; true when the platform took the callback and the schedule.
  bool startNotifer();
  void stopNotifer();
  NetworkStatus currentReachabilityStatus() const;
  // Whether a connection must be set up first; false when the flags cannot be read.
  bool connectionRequired() const;
  bool localWiFiRef() const { return localWiFiRef_; }

  // The two classification rules; each logs the flags it classifies.
  static NetworkStatus networkStatusForFlags(std::uint32_t flags);
  static NetworkStatus localWiFiStatusForFlags(std::uint32_t flags);
  // "Reachability Flag Status: WR tcCiDld <comment>" with a hyphen for each clear flag.
  static std::string flagStatusLine(std::uint32_t flags, const char* comment);

 private:
  explicit Reachability(std::shared_ptr<platform::net::Reachability> reference);

  std::shared_ptr<platform::net::Reachability> reachabilityRef_;
  platform::foundation::RunLoop* scheduledLoop_ = nullptr;
  bool localWiFiRef_ = false;
};

}  // namespace veltrin
