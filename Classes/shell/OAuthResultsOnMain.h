#pragma once
// Carries the web sign-in client's results, which come on the thread that ran the exchange, to their
// delegate on the main thread. That thread holds only this relay: the delegate (a screen) is reached
// through a weak reference locked on the main thread, so a screen let go of meanwhile ends there too.
#include <memory>

#include "Classes/shell/OAuthTwitterCallbacks.h"

namespace veltrin {

class OAuthResultsOnMain : public OAuthTwitterCallbacks {
 public:
  OAuthResultsOnMain(std::weak_ptr<OAuthTwitterCallbacks> delegate, std::weak_ptr<OAuth> client);

  void requestTwitterTokenDidSucceed(OAuth&) override;
  void requestTwitterTokenDidFail(OAuth&) override;
  void authorizeTwitterTokenDidSucceed(OAuth&) override;
  void authorizeTwitterTokenDidFail(OAuth&) override;

 private:
  using Result = void (OAuthTwitterCallbacks::*)(OAuth&);
  void relay(Result result);

  std::weak_ptr<OAuthTwitterCallbacks> delegate_;
  std::weak_ptr<OAuth> client_;
};

}  // namespace veltrin
