#pragma once
// A read stream for one HTTP request message: opened on a run loop, it sends the request (its body from
// the message or from a body source) and hands back the reply: the response head as a message, the body
// through read(), and the events open completed, has bytes available, error occurred and end encountered.
// It neither follows redirects nor answers challenges: its owner does. Properties choose a proxy, switch
// certificate validation off, and ask for a persistent connection shared by streams whose custom
// properties (such as a stream identifier) are equal.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "HTTPBodySource.h"
#include "HTTPExchange.h"
#include "HTTPMessage.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

namespace platform::net {

class HTTPStream : public std::enable_shared_from_this<HTTPStream>, private HTTPExchange::Client {
 public:
  enum Event : unsigned {
    kEventNone = 0,
    kEventOpenCompleted = 1,
    kEventHasBytesAvailable = 2,
    kEventErrorOccurred = 8,
    kEventEndEncountered = 16,
  };
  enum class Status { NotOpen, Opening, Open, Reading, AtEnd, Closed, Error };
  using ClientCallback = std::function<void(HTTPStream& stream, Event event)>;

  // Nullptr when the message is not a request.
  static std::shared_ptr<HTTPStream> createForHTTPRequest(std::shared_ptr<HTTPMessage> request);
  static std::shared_ptr<HTTPStream> createForStreamedHTTPRequest(std::shared_ptr<HTTPMessage> request,
                                                                  std::shared_ptr<HTTPBodySource> body);
  ~HTTPStream() override;
  HTTPStream(const HTTPStream&) = delete;
  HTTPStream& operator=(const HTTPStream&) = delete;

  // The events (a mask of Event) the callback receives; an empty callback removes the client.
  bool setClient(unsigned events, ClientCallback callback);
  // Events are delivered only while the stream is scheduled; an unscheduled stream also stops reading.
  void scheduleWithRunLoop(foundation::RunLoop& loop);
  void unscheduleFromRunLoop(foundation::RunLoop& loop);
  bool isScheduled() const { return scheduled_; }
  // Starts sending (on the scheduled run loop, else the current one). False when already opened.
  bool open();
  // Stops the stream; no event follows. A parked connection it last used is closed too.
  void close();
  // Up to `maxLength` body bytes: the count, 0 when none are available (or at the end), -1 after an error.
  long long read(std::uint8_t* buffer, std::size_t maxLength);
  bool hasBytesAvailable() const { return readOffset_ < buffer_.size(); }
  Status status() const;
  std::optional<foundation::Error> error() const { return error_; }

  // Properties.
  void setValidatesCertificateChain(bool validates) { validatesCertificateChain_ = validates; }
  bool validatesCertificateChain() const { return validatesCertificateChain_; }
  void setHTTPProxy(const std::string& host, int port);
  const std::string& proxyHost() const { return proxyHost_; }
  int proxyPort() const { return proxyPort_; }
  void setAttemptPersistentConnection(bool attempt) { persistent_ = attempt; }
  bool attemptPersistentConnection() const { return persistent_; }
  // A custom property; streams with equal custom properties share persistent connections.
  void setProperty(const std::string& name, foundation::Value value);
  const foundation::Value* property(const std::string& name) const;
  // Optional limits (0 = none): connecting, inactivity, and the largest body accepted.
  void setTimeouts(double connectSeconds, double idleSeconds);
  void setMaximumBodyBytes(std::uint64_t bytes) { maxBodyBytes_ = bytes; }
  // The reply's head once it has arrived (isHeaderComplete), else nullptr.
  std::shared_ptr<HTTPMessage> responseHeader() const { return responseHeader_; }
  // Request body bytes written to the connection so far.
  std::uint64_t requestBytesWrittenCount() const;
  const std::shared_ptr<HTTPMessage>& requestMessage() const { return request_; }

 private:
  HTTPStream(std::shared_ptr<HTTPMessage> request, std::shared_ptr<HTTPBodySource> body);
  void exchangeConnected(HTTPExchange&) override;
  void exchangeReceivedHead(HTTPExchange&, const HTTPResponseParser::Head& head) override;
  void exchangeReceivedBody(HTTPExchange&, const std::uint8_t* data, std::size_t length) override;
  void exchangeFinished(HTTPExchange&) override;
  void exchangeFailed(HTTPExchange&, const TransportError& error) override;
  void exchangeWroteBody(HTTPExchange&, std::uint64_t totalBytes) override;
  bool answerFromTestResponder();
  void signal(unsigned events);
  void scheduleDispatch();
  void dispatch();
  void updateReadPause();
  void endActivity();
  std::uint64_t bodyLength() const;
  std::string poolTag() const;

  std::shared_ptr<HTTPMessage> request_;
  std::shared_ptr<HTTPBodySource> bodySource_;
  std::shared_ptr<HTTPExchange> exchange_;
  std::shared_ptr<HTTPMessage> responseHeader_;
  foundation::RunLoop* loop_ = nullptr;
  bool scheduled_ = false;
  bool opened_ = false;
  bool connected_ = false;
  bool complete_ = false;
  bool closed_ = false;
  bool endSignalled_ = false;
  bool errorSignalled_ = false;
  bool activity_ = false;
  bool dispatchPosted_ = false;
  bool readingPaused_ = false;
  unsigned clientEvents_ = 0;
  unsigned pendingEvents_ = 0;
  ClientCallback callback_;
  std::optional<foundation::Error> error_;
  std::vector<std::uint8_t> buffer_;
  std::size_t readOffset_ = 0;
  std::uint64_t totalRead_ = 0;
  bool inDispatch_ = false;
  std::uint64_t bytesWritten_ = 0;
  bool validatesCertificateChain_ = true;
  std::string proxyHost_;
  int proxyPort_ = 0;
  bool persistent_ = false;
  std::map<std::string, foundation::Value> properties_;
  double connectTimeout_ = 0;
  double idleTimeout_ = 0;
  std::uint64_t maxBodyBytes_ = UINT64_MAX;
  int uploadEntry_ = 0;  // UploadProgress entry of the body being sent, 0 for none
};

}  // namespace platform::net
