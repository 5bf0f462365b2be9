#pragma once
// A loopback port kept bound, never listening, for as long as the object lives: connections to it are
// refused, and the kernel hands it to no other bind or outgoing connection. Shared with a child, the
// socket is bound with address reuse, so a program the test starts (binding with reuse too) may listen
// on it, also again after a restart.
namespace veltrin::testing {

class HeldPort {
 public:
  enum class Sharing { kNone, kWithAChild };

  explicit HeldPort(Sharing sharing = Sharing::kNone);
  ~HeldPort();
  HeldPort(HeldPort&& other) noexcept;
  HeldPort& operator=(HeldPort&& other) noexcept;
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;

  // 0 when no port could be bound.
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace veltrin::testing
