/*
 * Carries one HTTP request over a connection and reports the reply to a client. begin() takes a
 * parked connection or opens a new one, and connected() then sends the request directly, after
 * TLS, or after a CONNECT to a proxy and TLS. sendRequest() writes the head, pumpBody() feeds the
 * body as the connection drains, and onData() passes incoming bytes to the parser, whose callbacks
 * reach the client. fail(), finish() and cancel() all end in release(), which sets done_; later
 * events check it and do nothing. A client may cancel inside a callback, so done_ is checked again
 * after such calls.
 */
#include "HTTPExchange.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "AsciiText.h"
#include "Connection.h"
#include "ConnectionPool.h"
#include "Transport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"

namespace platform::net {

namespace {

constexpr std::size_t kBodySlice = 64 * 1024;
// Checked before a slice is queued, so the last slice can carry the queue past this figure by up
// to kBodySlice.
constexpr std::size_t kMaxQueuedOutput = 256 * 1024;

// Methods whose request defines a body, so a server looks for one even when it is empty.
bool methodCarriesBody(const std::string& method) { return method == "POST" || method == "PUT" || method == "PATCH"; }

// The port is left out when it is the scheme's default: https on 443 gives example.com, on 8443
// example.com:8443. A colon in the host means an IPv6 address, which needs brackets to set it
// apart from the port.
std::string hostHeader(const foundation::URL& url) {
  std::string host = url.host();
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  int port = url.port();
  bool https = ascii::equalsIgnoringCase(url.scheme(), "https");
  if (port > 0 && port != (https ? 443 : 80)) host += ":" + std::to_string(port);
  return host;
}

// Unlike hostHeader() this writes the port even when it is the default, since a CONNECT target
// must name one.
std::string authority(const foundation::URL& url) {
  std::string host = url.host();
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return host + ":" + std::to_string(url.effectivePort());
}

double keepAliveTimeout(const HTTPHeaders& headers) {
  auto value = headers.get("Keep-Alive");
  if (!value) return ConnectionPool::kDefaultIdleSeconds;
  for (auto part : ascii::split(*value, ',')) {
    if (ascii::startsWithIgnoringCase(part, "timeout=")) {
      double seconds = foundation::text::strtodC(std::string(part.substr(8)).c_str(), nullptr);
      // The server can shorten the idle time but not extend it beyond the pool's default. Anything
      // below one second becomes 0, and onData() then does not park the connection.
      if (seconds >= 1) return std::min(seconds, ConnectionPool::kDefaultIdleSeconds);
      return 0;
    }
  }
  return ConnectionPool::kDefaultIdleSeconds;
}

}  // namespace

std::shared_ptr<HTTPExchange> HTTPExchange::start(foundation::RunLoop& loop, std::shared_ptr<const HTTPMessage> request,
                                                  std::shared_ptr<HTTPBodySource> bodySource, Options options,
                                                  std::weak_ptr<Client> client) {
  // begin() runs after construction because it calls weak_from_this(), which needs an owning
  // shared_ptr to exist.
  std::shared_ptr<HTTPExchange> exchange(
      new HTTPExchange(loop, std::move(request), std::move(bodySource), std::move(options), std::move(client)));
  // Set once and before begin(), whose timer reads it. A retry keeps the value, so the overall and
  // connect limits span both attempts.
  exchange->startTime_ = foundation::Clock::monotonic();
  exchange->begin(true);
  return exchange;
}

HTTPExchange::HTTPExchange(foundation::RunLoop& loop, std::shared_ptr<const HTTPMessage> request,
                           std::shared_ptr<HTTPBodySource> bodySource, Options options, std::weak_ptr<Client> client)
    : loop_(&loop),
      request_(std::move(request)),
      bodySource_(std::move(bodySource)),
      options_(std::move(options)),
      client_(std::move(client)) {}

// Cleans up an exchange dropped before it ended; the client is not told. After release() these
// members are already cleared, so nothing happens twice.
HTTPExchange::~HTTPExchange() {
  if (timer_) loop_->cancel(timer_);
  if (connection_) connection_->close();
  if (bodySource_ && sourceOpened_) bodySource_->close();
}

bool HTTPExchange::isHTTPS() const { return ascii::equalsIgnoringCase(request_->requestURL().scheme(), "https"); }

// Two exchanges may share a connection only if every part here is equal. The trust generation
// makes connections validated under an earlier generation unreachable, and the "n" mark keeps
// unvalidated ones away from requests that ask for validation.
std::string HTTPExchange::poolKey() const {
  const auto& url = request_->requestURL();
  return ascii::lowercase(url.scheme()) + "|" + ascii::lowercase(url.host()) + "|" + std::to_string(url.effectivePort()) +
         "|" + ascii::lowercase(options_.proxyHost) + "|" + std::to_string(options_.proxyPort) + "|" +
         (options_.validateCertificate ? "v" + std::to_string(Transport::trustGeneration()) : std::string("n")) + "|" +
         options_.poolTag;
}

// Called once for the CONNECT reply and again for the real one, as each needs a parser in its
// initial state. The parser must know about HEAD because such a reply can announce a length
// without sending a body; the CONNECT reply is not subject to that.
void HTTPExchange::resetParser(bool connectRequest) {
  parser_ = std::make_unique<HTTPResponseParser>(options_.maxHeaderBytes, options_.maxBodyBytes);
  parser_->setConnectRequest(connectRequest);
  parser_->setHeadRequest(!connectRequest && request_->requestMethod() == "HEAD");
  HTTPResponseParser::Callbacks callbacks;
  callbacks.onHead = [this](const HTTPResponseParser::Head& head) { onHead(head); };
  callbacks.onBody = [this](const std::uint8_t* data, std::size_t length) { onBody(data, length); };
  parser_->setCallbacks(std::move(callbacks));
}

void HTTPExchange::begin(bool allowReuse) {
  lastActivity_ = foundation::Clock::monotonic();
  armTimer();
  std::weak_ptr<HTTPExchange> weak = weak_from_this();
  if (allowReuse && options_.persistent) {
    if (auto pooled = ConnectionPool::current().take(poolKey())) {
      connection_ = std::move(pooled);
      reused_ = true;
      // Posted, not called, so that start() has returned the exchange to its caller before the
      // client hears of a connection.
      loop_->post([weak] {
        if (auto self = weak.lock(); self && !self->done_) self->connected();
      });
      return;
    }
  }
  connection_ = Connection::create(*loop_);
  const auto& url = request_->requestURL();
  // With a proxy the socket goes to the proxy, and the real target is named in the CONNECT or in
  // the request line.
  std::string host = useProxy() ? options_.proxyHost : url.host();
  int port = useProxy() ? options_.proxyPort : url.effectivePort();
  connection_->connect(host, port, [weak](std::optional<TransportError> error) {
    auto self = weak.lock();
    if (!self || self->done_) return;
    if (error) {
      self->fail(std::move(*error));
    } else {
      self->connected();
    }
  });
}

void HTTPExchange::connected() {
  // Keeps the exchange alive if the client drops its last reference during exchangeConnected().
  auto self = shared_from_this();
  connectedOnce_ = true;
  touch();
  std::weak_ptr<HTTPExchange> weak = weak_from_this();
  connection_->setHandlers(
      [this](const std::uint8_t* data, std::size_t length) { onData(data, length); },
      [weak](std::optional<TransportError> error) {
        if (auto s = weak.lock()) s->onClosed(std::move(error));
      },
      [weak] {
        if (auto s = weak.lock(); s && !s->done_) {
          s->touch();
          s->pumpBody();
        }
      });
  if (auto c = client()) c->exchangeConnected(*this);
  if (done_) return;
  // A parked connection has already been through its tunnel and TLS set-up, and the pool key
  // guarantees the same target and proxy, so the request can go out at once.
  if (reused_) {
    sendRequest();
  } else if (isHTTPS() && useProxy()) {
    sendConnect();
  } else if (isHTTPS()) {
    startTLSThenSend();
  } else {
    sendRequest();
  }
}

// Only the proxy credentials and the agent name go to the proxy here; the other fields wait for
// the tunnel. headSent_ stays false, so the connect limit covers the tunnel and TLS as well.
void HTTPExchange::sendConnect() {
  tunnelling_ = true;
  resetParser(true);
  const auto& url = request_->requestURL();
  std::string head = "CONNECT " + authority(url) + " HTTP/1.1\r\nHost: " + authority(url) + "\r\n";
  if (auto auth = request_->headerFieldValue("Proxy-Authorization")) head += "Proxy-Authorization: " + *auth + "\r\n";
  if (auto agent = request_->headerFieldValue("User-Agent")) head += "User-Agent: " + *agent + "\r\n";
  head += "\r\n";
  connection_->write(head.data(), head.size());
}

void HTTPExchange::startTLSThenSend() {
  std::weak_ptr<HTTPExchange> weak = weak_from_this();
  // The host is that of the request even behind a proxy, because the other end of the tunnel is
  // the target server.
  connection_->startTLS(request_->requestURL().host(), options_.validateCertificate,
                        [weak](std::optional<TransportError> error) {
                          auto self = weak.lock();
                          if (!self || self->done_) return;
                          if (error) {
                            self->fail(std::move(*error));
                            return;
                          }
                          self->touch();
                          self->sendRequest();
                        });
}

void HTTPExchange::sendRequest() {
  resetParser(false);
  const auto& url = request_->requestURL();
  bool absolute = useProxy() && !isHTTPS();
  std::string head;
  head.reserve(512);
  head += request_->requestMethod();
  head += ' ';
  if (absolute) {
    std::string target = url.absoluteString();
    head += target.substr(0, target.find('#'));
  } else {
    head += url.requestTarget();
  }
  head += ' ';
  head += request_->version();
  head += "\r\n";
  const HTTPHeaders& headers = request_->allHeaderFields();
  if (!headers.contains("Host")) head += "Host: " + hostHeader(url) + "\r\n";
  for (const auto& [name, value] : headers.fields()) {
    // Proxy credentials are for the proxy alone. In a tunnel they went out with the CONNECT, and
    // here they would reach the target server.
    if (!absolute && ascii::equalsIgnoringCase(name, "Proxy-Authorization")) continue;
    head += name;
    head += ": ";
    head += value;
    head += "\r\n";
  }
  chunked_ = false;
  if (bodySource_) {
    // The length of a streamed body is not known here, so without a Content-Length from the caller
    // it is sent in chunks.
    if (!headers.contains("Content-Length")) {
      if (!headers.contains("Transfer-Encoding")) head += "Transfer-Encoding: chunked\r\n";
      chunked_ = true;
    }
  } else if (!headers.contains("Content-Length") &&
             (!request_->body().empty() ||
              (methodCarriesBody(request_->requestMethod()) && !headers.contains("Transfer-Encoding")))) {
    // An empty POST still says so: a server otherwise reads its body to the end of the connection.
    head += "Content-Length: " + std::to_string(request_->body().size()) + "\r\n";
  }
  head += "\r\n";
  // The connection's counter may already include earlier requests or the tunnel set-up. The base
  // has to be read before the head is written, or bodyBytesWritten() would subtract the head
  // twice.
  flushedAtStart_ = connection_->bytesFlushed();
  headBytes_ = head.size();
  // From here on the connect limit no longer applies, and pumpBody() is allowed to run.
  headSent_ = true;
  bodyDone_ = false;
  // Starting again from the first byte is what lets onClosed() repeat a request whose body is in
  // memory.
  memoryOffset_ = 0;
  bodyQueued_ = 0;
  framingBytes_ = 0;
  connection_->write(head.data(), head.size());
  if (bodySource_ && !sourceOpened_) {
    sourceOpened_ = true;
    bodySource_->open();
  }
  pumpBody();
}

// Runs from sendRequest() and again whenever the connection can take more. It queues until the
// limit is reached and then returns, so a large body is not held in memory as a whole.
void HTTPExchange::pumpBody() {
  if (done_ || !connection_ || !headSent_ || bodyDone_) {
    // After the last slice is queued, bytes still drain from the connection, so progress has to be
    // reported on these calls too.
    if (!done_ && connection_) reportWritten();
    return;
  }
  std::uint8_t buffer[kBodySlice];
  while (!bodyDone_ && connection_ && connection_->canWrite() && connection_->pendingOutput() < kMaxQueuedOutput) {
    if (!bodySource_) {
      const auto& body = request_->body();
      std::size_t remaining = body.size() - memoryOffset_;
      if (remaining == 0) {
        bodyDone_ = true;
        break;
      }
      std::size_t n = std::min(kBodySlice, remaining);
      connection_->write(reinterpret_cast<const char*>(body.data() + memoryOffset_), n);
      memoryOffset_ += n;
      bodyQueued_ += n;
      continue;
    }
    long long n = bodySource_->read(buffer, sizeof buffer);
    // The body cannot be completed any more, so the exchange fails and the connection is closed,
    // not parked.
    if (n < 0) {
      fail(TransportError::make(TransportError::Kind::BodySource, "the request body could not be read"));
      return;
    }
    if (n == 0) {
      if (chunked_) {
        // A chunk of length zero marks the end of a chunked body, which is why it is written only
        // when the source has no more data.
        connection_->write("0\r\n\r\n", 5);
        framingBytes_ += 5;
      }
      bodyDone_ = true;
      break;
    }
    if (chunked_) {
      char line[24];
      int len = std::snprintf(line, sizeof line, "%llx\r\n", n);
      connection_->write(line, static_cast<std::size_t>(len));
      framingBytes_ += static_cast<std::uint64_t>(len) + 2;
    }
    connection_->write(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    if (chunked_) connection_->write("\r\n", 2);
    bodyQueued_ += static_cast<std::uint64_t>(n);
  }
  if (!done_) reportWritten();
}

// Derived from what the connection has flushed, not from what was queued: with a head of 200 bytes
// and 1200 flushed, 1000 are body. While the head is still going out the result is 0, which also
// avoids an unsigned wrap. The upper bound keeps chunk framing from raising the count above the
// body bytes queued. Without a connection the last reported value stands.
std::uint64_t HTTPExchange::bodyBytesWritten() const {
  if (!connection_ || !headSent_) return lastReportedWritten_;
  std::uint64_t flushed = connection_->bytesFlushed() - flushedAtStart_;
  std::uint64_t sent = flushed > headBytes_ ? flushed - headBytes_ : 0;
  return std::min(sent, bodyQueued_);
}

void HTTPExchange::reportWritten() {
  std::uint64_t written = bodyBytesWritten();
  if (written == lastReportedWritten_) return;
  // Stored before the client is called, so a nested call does not report the same figure again.
  lastReportedWritten_ = written;
  if (auto c = client()) c->exchangeWroteBody(*this, written);
}

void HTTPExchange::onData(const std::uint8_t* data, std::size_t length) {
  if (done_) return;
  // The callbacks made during feed() may release the last outside reference; this one keeps the
  // parser and the exchange alive until the method returns.
  auto self = shared_from_this();
  touch();
  std::size_t used = parser_->feed(data, length);
  if (done_) return;
  if (parser_->failed()) {
    auto failure = parser_->failure();
    auto kind = failure == HTTPResponseParser::Failure::HeaderTooLarge ? TransportError::Kind::HeaderTooLarge
                : failure == HTTPResponseParser::Failure::BodyTooLarge ? TransportError::Kind::ResponseTooLarge
                                                                       : TransportError::Kind::BadResponse;
    fail(TransportError::make(kind, parser_->failureText()));
    return;
  }
  if (!parser_->isComplete()) return;
  if (tunnelling_) {
    // A refused CONNECT counts as an ordinary reply: onHead() has passed its head to the client,
    // and the exchange finishes instead of failing.
    if (tunnelRefused_) {
      kept_ = false;
      finish();
      return;
    }
    // The server speaks only after the TLS greeting, so bytes behind the proxy's reply cannot
    // belong to the tunnel and are not carried over into it.
    if (used < length) {
      fail(TransportError::make(TransportError::Kind::BadResponse, "the proxy sent data before the tunnel was set up"));
      return;
    }
    tunnelling_ = false;
    startTLSThenSend();
    return;
  }
  // Reuse needs a connection with nothing left over in either direction. If a server answers
  // before the upload is complete, bodyDone_ is false or output is pending, and the connection is
  // closed because the rest of the body would be read as the next request.
  kept_ = used == length && parser_->shouldKeepAlive() && bodyDone_ && options_.persistent &&
          connection_->pendingOutput() == 0 && keepAliveSeconds_ > 0;
  finish();
}

void HTTPExchange::onHead(const HTTPResponseParser::Head& head) {
  if (tunnelling_) {
    // The client does not see a successful CONNECT reply, since the reply it waits for comes
    // through the tunnel.
    if (head.statusCode >= 200 && head.statusCode < 300) return;
    tunnelRefused_ = true;
  }
  keepAliveSeconds_ = keepAliveTimeout(head.headers);
  if (auto c = client()) c->exchangeReceivedHead(*this, head);
  // If the client cancelled inside the callback, it must get nothing more from the bytes still
  // being parsed.
  if (done_ && parser_) parser_->abort();
}

void HTTPExchange::onBody(const std::uint8_t* data, std::size_t length) {
  if (auto c = client()) c->exchangeReceivedBody(*this, data, length);
  if (done_ && parser_) parser_->abort();
}

void HTTPExchange::onClosed(std::optional<TransportError> error) {
  if (done_) return;
  auto self = shared_from_this();
  bool nothingReceived = !parser_ || parser_->bytesReceived() == 0;
  // A body in memory can be sent again from the start, but an opened source may already have given
  // up part of its data.
  bool replayable = !bodySource_ || !sourceOpened_;
  // All of these must hold for a silent second attempt: an old connection, no byte of a reply, a
  // repeatable body and no earlier retry. A fresh connection that closes is a real failure.
  if (reused_ && !retried_ && nothingReceived && replayable && !tunnelling_) {
    // A parked connection the server had given up on: send again on a fresh one.
    retried_ = true;
    reused_ = false;
    // Brings the connect limit back into force and holds pumpBody() until the new head is written.
    headSent_ = false;
    connection_.reset();
    // Passing false rules out the pool, which could hand over another connection that the server
    // has closed.
    begin(false);
    return;
  }
  if (!error && parser_) {
    // Tells the parser that the input has ended, which completes a reply whose body runs until the
    // connection closes. This is done only for a close without an error; with one, the reply
    // counts as cut off.
    parser_->finish();
    if (parser_->isComplete() && !tunnelling_) {
      kept_ = false;
      connection_.reset();
      finish();
      return;
    }
    // The proxy may also end its refusal by closing, and the client still gets that as a finished
    // reply.
    if (parser_->isComplete() && tunnelRefused_) {
      connection_.reset();
      finish();
      return;
    }
    connection_.reset();
    fail(TransportError::make(TransportError::Kind::ConnectionLost,
                              parser_->failureText().empty() ? "the connection closed" : parser_->failureText()));
    return;
  }
  connection_.reset();
  fail(error ? *error : TransportError::make(TransportError::Kind::ConnectionLost, "the connection closed"));
}

// Stops the timer, the parser and the body; the connection is parked when it may be reused, else closed.
void HTTPExchange::release(bool park) {
  // Set first, so that anything called back while the parts below are shut down finds the exchange
  // already over.
  done_ = true;
  if (timer_) {
    loop_->cancel(timer_);
    timer_ = 0;
  }
  if (parser_ && !park) parser_->abort();
  if (connection_) {
    if (park) {
      ConnectionPool::current().put(poolKey(), connection_, options_.owner, keepAliveSeconds_);
    } else {
      connection_->close();
    }
    connection_.reset();
  }
  if (bodySource_ && sourceOpened_) {
    // Cleared before close(), so that neither a repeated release() nor the destructor closes the
    // source again.
    sourceOpened_ = false;
    bodySource_->close();
  }
}

// The first ending wins, and later ones return at the check. Everything is released before the
// client is told, so the client may drop the exchange or start another from the callback.
void HTTPExchange::fail(TransportError error) {
  if (done_) return;
  auto self = shared_from_this();
  release(false);
  if (auto c = client()) c->exchangeFailed(*this, error);
}

void HTTPExchange::finish() {
  if (done_) return;
  auto self = shared_from_this();
  // Parking comes before the callback, so a request the client starts there can already take this
  // connection from the pool.
  release(kept_);
  if (auto c = client()) c->exchangeFinished(*this);
}

// Ends the exchange without calling the client. It does no harm after a normal end, since
// release() finds its members cleared.
void HTTPExchange::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  release(false);
}

void HTTPExchange::setReadingPaused(bool paused) {
  if (connection_) connection_->setReadingPaused(paused);
}

// Only notes the time and leaves the running timer alone, which keeps it cheap for every piece of
// data. With an idle limit of 60, a timer set at 0 and data at 50, the timer fires at 60, finds
// the limit not reached and is set again for 110.
void HTTPExchange::touch() { lastActivity_ = foundation::Clock::monotonic(); }

// One timer serves all three limits and is set for the earliest. A limit of 0 or less is off, and
// with all of them off no timer is set.
void HTTPExchange::armTimer() {
  if (done_) return;
  constexpr double kNever = std::numeric_limits<double>::infinity();
  double due = kNever;
  if (options_.overallTimeout > 0) due = std::min(due, startTime_ + options_.overallTimeout);
  if (!headSent_ && options_.connectTimeout > 0) due = std::min(due, startTime_ + options_.connectTimeout);
  if (options_.idleTimeout > 0) due = std::min(due, lastActivity_ + options_.idleTimeout);
  if (due == kNever) return;
  // A timer that is due earlier than needed is left in place, because timerFired() checks the
  // limits itself and sets it again.
  if (timer_ && timerDue_ <= due) return;
  if (timer_) loop_->cancel(timer_);
  double now = foundation::Clock::monotonic();
  timerDue_ = due;
  std::weak_ptr<HTTPExchange> weak = weak_from_this();
  timer_ = loop_->performAfter(std::max(0.0, due - now), [weak] {
    if (auto self = weak.lock()) self->timerFired();
  });
}

void HTTPExchange::timerFired() {
  // The timer is spent. If the old handle stayed, armTimer() would take it for a running timer and
  // set no new one.
  timer_ = 0;
  if (done_) return;
  double now = foundation::Clock::monotonic();
  // The overall limit is tested first, so its message is the one given when several limits have
  // passed together.
  if (options_.overallTimeout > 0 && now >= startTime_ + options_.overallTimeout) {
    fail(TransportError::make(TransportError::Kind::TimedOut, "the request took longer than its time limit"));
    return;
  }
  if (!headSent_ && options_.connectTimeout > 0 && now >= startTime_ + options_.connectTimeout) {
    fail(TransportError::make(TransportError::Kind::TimedOut, "connecting took longer than its time limit"));
    return;
  }
  if (options_.idleTimeout > 0 && now >= lastActivity_ + options_.idleTimeout) {
    fail(TransportError::make(TransportError::Kind::TimedOut, "no data moved within the time limit"));
    return;
  }
  // Reached when activity has moved the idle limit or the head has gone out since the timer was
  // set.
  armTimer();
}

}  // namespace platform::net
