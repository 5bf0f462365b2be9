#pragma once
// Named notifications delivered synchronously, on the posting thread, to every matching observer in the
// order they registered. An observer may be removed at any time, also from inside a callback during a
// post: once removal returns, that observer is not called again by any post that has not yet reached it.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::foundation {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender, compared by address only
  Dictionary userInfo;
};

class NotificationCenter {
 public:
  using Callback = std::function<void(const Notification&)>;
  using Token = std::uint64_t;  // never 0

  static NotificationCenter& defaultCenter();

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // Observes `name` (every name when empty) posted by `sender` (any sender when null). `observer` is only a
  // key for removeObserver(observer) and may be null.
  Token addObserver(const void* observer, std::string name, const void* sender, Callback callback);
  Token addObserver(std::string name, const void* sender, Callback callback);

  void removeObserver(Token token);
  // Every registration of `observer`.
  void removeObserver(const void* observer);
  // The registrations of `observer` for `name` (any name when empty) and `sender` (any sender when null).
  void removeObserver(const void* observer, std::string_view name, const void* sender);

  void post(const Notification& notification);
  void post(std::string name, const void* sender = nullptr, Dictionary userInfo = {});

 private:
  struct Registration;
  std::mutex mutex_;
  std::vector<std::shared_ptr<Registration>> registrations_;
  Token nextToken_ = 1;
};

}  // namespace platform::foundation
