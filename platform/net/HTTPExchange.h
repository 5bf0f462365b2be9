#pragma once
// One HTTP/1.1 request and its response over a pooled or new connection: direct, through an HTTP proxy
// (absolute-URI requests) or tunnelled through it with CONNECT for https; TLS with validation; a body from
// memory or from a source (chunked when its length is unknown); connect, idle and overall time-outs on
// the run loop's clock; keep-alive reuse. The client hears head, body, and then exactly one of finished or
// failed, unless it cancels first.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "HTTPBodySource.h"
#include "HTTPMessage.h"
#include "HTTPResponseParser.h"
#include "TransportError.h"
#include "platform/foundation/RunLoop.h"

namespace platform::net {

class Connection;

class HTTPExchange : public std::enable_shared_from_this<HTTPExchange> {
 public:
  class Client {
   public:
    virtual ~Client() = default;
    virtual void exchangeConnected(HTTPExchange&) {}
    virtual void exchangeReceivedHead(HTTPExchange&, const HTTPResponseParser::Head&) = 0;
    virtual void exchangeReceivedBody(HTTPExchange&, const std::uint8_t* data, std::size_t length) = 0;
    virtual void exchangeFinished(HTTPExchange&) = 0;
    virtual void exchangeFailed(HTTPExchange&, const TransportError&) = 0;
    virtual void exchangeWroteBody(HTTPExchange&, std::uint64_t /*totalBytes*/) {}
  };

  struct Options {
    std::string proxyHost;  // empty: direct
    int proxyPort = 0;
    bool validateCertificate = true;
    bool persistent = true;
    std::string poolTag;          // streams with the same tag share connections
    const void* owner = nullptr;  // the stream a parked connection last served
    double connectTimeout = 0;    // seconds, 0 = none
    double idleTimeout = 0;
    double overallTimeout = 0;
    std::size_t maxHeaderBytes = HTTPResponseParser::kDefaultMaxHeaderBytes;
    std::uint64_t maxBodyBytes = UINT64_MAX;
  };

  // Starts at once on `loop`; the client is held weakly.
  static std::shared_ptr<HTTPExchange> start(foundation::RunLoop& loop, std::shared_ptr<const HTTPMessage> request,
                                             std::shared_ptr<HTTPBodySource> bodySource, Options options,
                                             std::weak_ptr<Client> client);
  ~HTTPExchange();

  // Stops everything; no client call follows. The connection is closed.
  void cancel();
  void setReadingPaused(bool paused);
  std::uint64_t bodyBytesWritten() const;
  bool reusedConnection() const { return reused_; }
  bool connectionKept() const { return kept_; }
  bool isDone() const { return done_; }

 private:
  HTTPExchange(foundation::RunLoop& loop, std::shared_ptr<const HTTPMessage> request,
               std::shared_ptr<HTTPBodySource> bodySource, Options options, std::weak_ptr<Client> client);
  void begin(bool allowReuse);
  std::string poolKey() const;
  void connected();
  void sendConnect();
  void startTLSThenSend();
  void sendRequest();
  void pumpBody();
  void onData(const std::uint8_t* data, std::size_t length);
  void onClosed(std::optional<TransportError> error);
  void onHead(const HTTPResponseParser::Head& head);
  void onBody(const std::uint8_t* data, std::size_t length);
  void release(bool park);
  void fail(TransportError error);
  void finish();
  void armTimer();
  void timerFired();
  void touch();
  void reportWritten();
  std::shared_ptr<Client> client() const { return client_.lock(); }
  bool useProxy() const { return !options_.proxyHost.empty(); }
  bool isHTTPS() const;
  void resetParser(bool connectRequest);

  foundation::RunLoop* loop_;
  std::shared_ptr<const HTTPMessage> request_;
  std::shared_ptr<HTTPBodySource> bodySource_;
  Options options_;
  std::weak_ptr<Client> client_;
  std::shared_ptr<Connection> connection_;
  std::unique_ptr<HTTPResponseParser> parser_;
  bool tunnelling_ = false;     // waiting for the proxy's answer to CONNECT
  bool tunnelRefused_ = false;  // the proxy's refusal is handed over as the response
  bool done_ = false;
  bool cancelled_ = false;
  bool reused_ = false;
  bool kept_ = false;
  bool retried_ = false;
  bool connectedOnce_ = false;
  bool headSent_ = false;
  bool bodyDone_ = false;
  bool chunked_ = false;
  bool sourceOpened_ = false;
  std::uint64_t headBytes_ = 0;
  std::uint64_t framingBytes_ = 0;
  std::uint64_t bodyQueued_ = 0;
  std::uint64_t flushedAtStart_ = 0;
  std::uint64_t lastReportedWritten_ = 0;
  std::size_t memoryOffset_ = 0;
  double startTime_ = 0;
  double lastActivity_ = 0;
  foundation::RunLoop::TaskId timer_ = 0;
  double timerDue_ = 0;
  double keepAliveSeconds_ = 0;
};

}  // namespace platform::net
