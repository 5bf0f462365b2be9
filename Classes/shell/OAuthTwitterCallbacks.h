#pragma once
// What the web sign-in client tells its delegate; every result comes on the thread that ran the exchange.
namespace veltrin {

class OAuth;

class OAuthTwitterCallbacks {
 public:
  virtual ~OAuthTwitterCallbacks() = default;
  virtual void requestTwitterTokenDidSucceed(OAuth&) {}
  virtual void requestTwitterTokenDidFail(OAuth&) {}
  virtual void authorizeTwitterTokenDidSucceed(OAuth&) {}
  virtual void authorizeTwitterTokenDidFail(OAuth&) {}
};

}  // namespace veltrin
