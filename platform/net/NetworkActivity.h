#pragma once
// The count of network requests in flight: up when one starts, down when it ends, fails or is
// cancelled. The application shows its activity indicator while the count is above zero.
#include <functional>

namespace platform::net {

class NetworkActivity {
 public:
  using Observer = std::function<void(int count)>;

  static void begin();
  static void end();  // never goes below zero
  static int count();
  static bool isActive() { return count() > 0; }
  // Observers run on the thread that changed the count.
  static int addObserver(Observer observer);
  static void removeObserver(int id);
  // Back to zero without telling observers (tests).
  static void reset();
};

}  // namespace platform::net
