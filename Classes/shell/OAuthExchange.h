#pragma once
// One token exchange's own stop switch. Each exchange a sign-in sheet starts gets one, so a cancel reaches
// that exchange alone: not the next sheet's, which shares the client. A cancel that comes before the
// exchange has started stands, and the exchange then sends nothing. While it runs, the program's end
// cancels it (the application breaks off every sign-in exchange under way as it terminates).
#include <functional>
#include <memory>
#include <mutex>

namespace veltrin {

class HTTPRequest;

class OAuthExchange : public std::enable_shared_from_this<OAuthExchange> {
 public:
  // Makes the switch of each exchange a sheet starts.
  using Maker = std::function<std::shared_ptr<OAuthExchange>()>;

  virtual ~OAuthExchange() = default;

  // Breaks off the request under way, if any. Waits for a step that is writing the client's fields, so
  // none is written after this returns.
  void cancel();
  bool isCancelled() const;

  // Runs `step` unless the exchange is cancelled, holding a cancel off meanwhile; whether it ran.
  bool unlessCancelled(const std::function<void()>& step);
  // Runs `request` to its end on the calling thread unless the exchange is cancelled; a cancel breaks it off.
  virtual void run(const std::shared_ptr<HTTPRequest>& request);

 private:
  mutable std::mutex mutex_;
  bool cancelled_ = false;
  std::shared_ptr<HTTPRequest> running_;
};

}  // namespace veltrin
