#pragma once
// The base of the connection clients that answer a target with an action on success and a failure
// callback otherwise (the long-text and render-service clients): a success (200, 201 or 202) performs
// the action with the client and the reply text (nullopt when not UTF-8); another status, a failed
// connection or a refused authentication reaches the client's own failure callback. The target is not
// retained; the client lives until its answer, then lets itself go.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/api/ServiceConnection.h"
#include "MediaClientDelegate.h"
#include "ServiceReplies.h"

namespace veltrin {

template <typename Client>
class ActionServiceClient : public ServiceConnection {
 public:
  using Action = std::function<void(Client& client, const std::optional<std::string>& text)>;

  ActionServiceClient(std::weak_ptr<MediaClientDelegate> target, Action action)
      : ServiceConnection(target), target_(std::move(target)), action_(std::move(action)) {}

  static std::shared_ptr<Client> create(std::weak_ptr<MediaClientDelegate> target, Action action) {
    return std::make_shared<Client>(std::move(target), std::move(action));
  }
  template <typename Target>
  static std::shared_ptr<Client> create(const std::shared_ptr<Target>& target,
                                        void (Target::*method)(Client&, const std::optional<std::string>&)) {
    std::weak_ptr<Target> weak = target;
    return create(std::weak_ptr<MediaClientDelegate>(target),
                  [weak, method](Client& client, const std::optional<std::string>& text) {
                    if (auto strong = weak.lock()) ((*strong).*method)(client, text);
                  });
  }

  void ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) override {
    std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
    if (ServiceReplies::isSuccess(statusCode())) {
      if (action_ && !target_.expired()) action_(static_cast<Client&>(*this), text);
    } else {
      fail(statusTitle(statusCode()), statusDetail());
    }
  }
  void ServiceConnectionDidFailWithError(const platform::foundation::Error& error) override {
    std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
    auto [title, detail] = ServiceReplies::connectionFailure(error);
    fail(title, detail);
  }

 protected:
  // The title and detail of a reply with a status outside 200 to 202.
  virtual std::string statusTitle(int statusCode) const = 0;
  virtual std::string statusDetail() const = 0;
  // Sends the client's failure callback to the target.
  virtual void fail(const std::string& error, const std::string& detail) = 0;
  const std::weak_ptr<MediaClientDelegate>& target() const { return target_; }

 private:
  std::weak_ptr<MediaClientDelegate> target_;
  Action action_;
};

}  // namespace veltrin
