#pragma once
// One request of the XML engine: a URL connection that collects its reply body and knows which request
// operation made it (request type), what kind of reply to expect (response kind) and its identifier
// (a new UUID text), under which the engine files it. Its URL-connection events go to its delegate, the
// engine, which is not retained.
#include <memory>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLConnectionDelegate.h"
#include "platform/net/URLRequest.h"

namespace veltrin {

class ZTTwitterHTTPURLConnection : public platform::net::URLConnectionDelegate,
                                   public std::enable_shared_from_this<ZTTwitterHTTPURLConnection> {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void connectionDidReceiveAuthenticationChallenge(ZTTwitterHTTPURLConnection& connection,
                                                             const platform::net::URLAuthenticationChallenge& challenge) = 0;
    virtual void connectionDidReceiveResponse(ZTTwitterHTTPURLConnection& connection,
                                              const platform::net::HTTPURLResponse& response) = 0;
    virtual void connectionDidReceiveData(ZTTwitterHTTPURLConnection& connection,
                                          const platform::foundation::Data& data) = 0;
    virtual void connectionDidFailWithError(ZTTwitterHTTPURLConnection& connection,
                                            const platform::foundation::Error& error) = 0;
    virtual void connectionDidFinishLoading(ZTTwitterHTTPURLConnection& connection) = 0;
  };

  // Starts loading at once on the current run loop; nullptr when the request cannot be loaded.
  static std::shared_ptr<ZTTwitterHTTPURLConnection> create(const platform::net::URLRequest& request,
                                                            std::weak_ptr<Delegate> delegate, int requestType,
                                                            int responseType);
  ~ZTTwitterHTTPURLConnection() override;
  ZTTwitterHTTPURLConnection(const ZTTwitterHTTPURLConnection&) = delete;
  ZTTwitterHTTPURLConnection& operator=(const ZTTwitterHTTPURLConnection&) = delete;

  // Stops loading; no event arrives afterwards.
  void cancel();
  void resetDataLength() { data_.clear(); }
  void appendData(const platform::foundation::Data& data) { data_.insert(data_.end(), data.begin(), data.end()); }

  const std::string& identifier() const { return identifier_; }
  const platform::foundation::Data& data() const { return data_; }
  const platform::foundation::URL& URL() const { return URL_; }
  int requestType() const { return requestType_; }
  int responseType() const { return responseType_; }
  std::string description() const;

  // The answers to a challenge go through the underlying connection.
  void useCredential(const platform::net::URLCredential& credential,
                     const platform::net::URLAuthenticationChallenge& challenge);
  void continueWithoutCredential(const platform::net::URLAuthenticationChallenge& challenge);

  // --- URL connection events, handed to the delegate
  void didReceiveAuthenticationChallenge(platform::net::URLConnection& connection,
                                         const platform::net::URLAuthenticationChallenge& challenge) override;
  void didReceiveResponse(platform::net::URLConnection& connection,
                          const platform::net::HTTPURLResponse& response) override;
  void didReceiveData(platform::net::URLConnection& connection, const platform::foundation::Data& data) override;
  void didFailWithError(platform::net::URLConnection& connection, const platform::foundation::Error& error) override;
  void didFinishLoading(platform::net::URLConnection& connection) override;

 private:
  ZTTwitterHTTPURLConnection(platform::foundation::URL url, std::weak_ptr<Delegate> delegate, int requestType,
                             int responseType);

  std::shared_ptr<platform::net::URLConnection> connection_;
  std::weak_ptr<Delegate> delegate_;
  platform::foundation::Data data_;
  int requestType_;
  int responseType_;
  std::string identifier_;
  platform::foundation::URL URL_;
};

}  // namespace veltrin
