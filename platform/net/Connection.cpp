/*
 * Drives one non-blocking TCP stream, with optional TLS on top, from a run loop. The state goes
 * from Resolving through Connecting to Open; startTLS takes an open connection through Handshaking
 * back to Open, and a failed set-up ends in Closed. connect and startTLS share one completion
 * slot, while an open connection reports through its handlers. updateEvents turns state, handlers
 * and waiting output into poll events, and onEvent leads these back to the step the state calls
 * for. Posted tasks and poll callbacks hold weak references, so they do nothing once the
 * connection is gone.
 */
#include "Connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "AsciiText.h"
#include "Transport.h"
#include "platform/foundation/Thread.h"

namespace platform::net {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// Limits a plain socket to 16 reads of 64 KiB, 1 MiB in all, per event, so that one busy peer
// cannot hold up the loop.
constexpr int kMaxReadsPerEvent = 16;

// Sixteen bytes hold an address of either family. IPv6 must come without brackets: "::1" is
// numeric, "[::1]" is not.
bool isNumericHost(const std::string& host) {
  unsigned char buf[16];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// Blocks until the resolver answers. Appends the addresses in the resolver's order, copied so that
// its list can be freed, and returns 0 or a getaddrinfo code; a lookup that leaves `out` empty
// counts as EAI_NONAME.
int lookUp(const std::string& host, int port, bool numeric, std::vector<std::pair<sockaddr_storage, socklen_t>>& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = numeric ? AI_NUMERICHOST : 0;
  addrinfo* result = nullptr;
  std::string service = std::to_string(port);
  int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
  if (rc != 0) return rc;
  for (addrinfo* ai = result; ai; ai = ai->ai_next) {
    if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage storage{};
    std::memcpy(&storage, ai->ai_addr, ai->ai_addrlen);
    out.emplace_back(storage, static_cast<socklen_t>(ai->ai_addrlen));
  }
  freeaddrinfo(result);
  return out.empty() ? EAI_NONAME : 0;
}

}  // namespace

std::shared_ptr<Connection> Connection::create(foundation::RunLoop& loop) {
  return std::shared_ptr<Connection>(new Connection(loop));
}

Connection::Connection(foundation::RunLoop& loop) : loop_(&loop), loopLifetime_(loop.lifetime()) {}

Connection::~Connection() { releaseResources(); }

// May be called repeatedly, since each handle is reset once released. The poll source goes before
// the descriptor is closed: the system may give the same number to another socket, which the loop
// would then watch for this connection.
void Connection::releaseResources() {
  if (source_) {
    foundation::RunLoop::removeSourceIfAlive(loop_, loopLifetime_, source_);
    source_ = 0;
    sourceEvents_ = 0;
  }
  if (ssl_) {
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

// Empties the slot before the call, so that a completion runs once and may itself start the next
// step: startTLS called from it stores a new completion, which must not be overwritten afterwards.
void Connection::complete(std::optional<TransportError> error) {
  Completion done = std::move(completion_);
  completion_ = nullptr;
  if (done) done(std::move(error));
}

// Reports a failure from the loop instead of from inside connect or startTLS, so the caller's
// completion does not run before those return.
void Connection::completeLater(TransportError error) {
  std::weak_ptr<Connection> weak = weak_from_this();
  loop_->post([weak, error] {
    if (auto self = weak.lock()) {
      self->releaseResources();
      self->state_ = State::Closed;
      self->complete(error);
    }
  });
}

void Connection::connect(const std::string& host, int port, Completion done) {
  Transport::ignoreBrokenPipeSignals();
  completion_ = std::move(done);
  host_ = host;
  port_ = port;
  state_ = State::Resolving;
  std::string lower = ascii::lowercase(host);
  if (lower == "invalid" || ascii::endsWithIgnoringCase(lower, ".invalid")) {
    // Names under .invalid never resolve; no need to ask.
    completeLater(TransportError::make(TransportError::Kind::HostNotFound, "cannot resolve " + host));
    return;
  }
  bool numeric = isNumericHost(host);
  // Only the main loop lives for the whole process; other threads' loops may end before a lookup
  // thread could report back, and those threads may block anyway.
  bool lookUpHere = numeric || lower == "localhost" || ascii::endsWithIgnoringCase(lower, ".localhost") ||
                    !foundation::RunLoop::isMainThread();
  if (lookUpHere) {
    std::vector<std::pair<sockaddr_storage, socklen_t>> found;
    // Names under .localhost are looked up as plain "localhost": "app.localhost" gets the same
    // addresses.
    bool local = lower == "localhost" || ascii::endsWithIgnoringCase(lower, ".localhost");
    int rc = lookUp(local ? std::string("localhost") : host, port, numeric, found);
    std::vector<Address> addresses;
    for (auto& [s, l] : found) addresses.push_back(Address{s, l});
    std::weak_ptr<Connection> weak = weak_from_this();
    loop_->post([weak, rc, addresses = std::move(addresses)]() mutable {
      if (auto self = weak.lock()) self->resolved(rc, std::move(addresses));
    });
    return;
  }
  // Other names are looked up off the loop so that a slow resolver cannot stall it.
  std::weak_ptr<Connection> weak = weak_from_this();
  foundation::RunLoop* loop = loop_;
  // The thread takes copies of host and port and touches no member; the connection is locked and
  // changed only in the task posted back to the loop.
  foundation::Thread::detach([weak, loop, host, port] {
    std::vector<std::pair<sockaddr_storage, socklen_t>> found;
    int rc = lookUp(host, port, false, found);
    std::vector<Address> addresses;
    for (auto& [s, l] : found) addresses.push_back(Address{s, l});
    loop->post([weak, rc, addresses = std::move(addresses)]() mutable {
      if (auto self = weak.lock()) self->resolved(rc, std::move(addresses));
    });
  });
}

void Connection::resolved(int status, std::vector<Address> addresses) {
  // The connection may have been closed while the lookup ran; its late result is then dropped.
  if (state_ != State::Resolving) return;
  if (status != 0 || addresses.empty()) {
    state_ = State::Closed;
    complete(TransportError::make(TransportError::Kind::HostNotFound,
                                  "cannot resolve " + host_ + ": " + gai_strerror(status ? status : EAI_NONAME)));
    return;
  }
  addresses_ = std::move(addresses);
  addressIndex_ = 0;
  tryNextAddress();
}

// Goes on from addressIndex_ and returns as soon as one connect is under way. With two addresses,
// a refusal of the first makes finishConnect raise the index from 0 to 1 and come back here; a
// second failure brings it to 2, the loop ends, and the error of the last attempt is reported.
void Connection::tryNextAddress() {
  while (addressIndex_ < addresses_.size()) {
    const Address& a = addresses_[addressIndex_];
    int fd = ::socket(a.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      lastErrno_ = errno;
      ++addressIndex_;
      continue;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&a.storage), a.length);
    // A connect that succeeds at once also waits for the socket to poll writable, so both cases
    // finish in finishConnect.
    if (rc == 0 || errno == EINPROGRESS) {
      fd_ = fd;
      state_ = State::Connecting;
      updateEvents();
      return;
    }
    lastErrno_ = errno;
    ::close(fd);
    ++addressIndex_;
  }
  state_ = State::Closed;
  complete(TransportError::make(TransportError::Kind::CannotConnect,
                                "cannot connect to " + host_ + ":" + std::to_string(port_) + ": " +
                                    std::strerror(lastErrno_ ? lastErrno_ : ECONNREFUSED),
                                lastErrno_ ? lastErrno_ : ECONNREFUSED));
}

void Connection::finishConnect() {
  int err = 0;
  socklen_t len = sizeof err;
  // Becoming writable only says that the attempt has ended; SO_ERROR says whether it succeeded.
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  if (err != 0) {
    lastErrno_ = err;
    // The next address needs a fresh socket, and the old poll source must be gone so that
    // updateEvents adds one for the new descriptor.
    releaseResources();
    ++addressIndex_;
    tryNextAddress();
    return;
  }
  state_ = State::Open;
  updateEvents();
  // Comes last, as the completion may start TLS, set handlers or close the connection.
  complete(std::nullopt);
}

// Expects the connected socket that connect leaves behind. The first handshake step runs here, and
// later ones follow from poll events through continueHandshake.
void Connection::startTLS(const std::string& serverName, bool validateCertificate, Completion done) {
  completion_ = std::move(done);
  validate_ = validateCertificate;
  SSL_CTX* ctx = Transport::sslContext(validateCertificate);
  ssl_ = ctx ? SSL_new(ctx) : nullptr;  // the session holds the context from here
  if (ctx) SSL_CTX_free(ctx);
  if (!ssl_ || SSL_set_fd(ssl_, fd_) != 1 || !Transport::configureSession(ssl_, serverName, validateCertificate)) {
    completeLater(TransportError::tlsFailure(TransportError::TLSProblem::Handshake, "cannot set up TLS"));
    return;
  }
  SSL_set_connect_state(ssl_);
  state_ = State::Handshaking;
  // SSL_get_error also looks at the thread's error queue, so an entry left by an earlier call
  // would make this result look like a failure. The other TLS calls whose result is sorted this
  // way clear it first too.
  ERR_clear_error();
  int rc = SSL_do_handshake(ssl_);
  int err = SSL_get_error(ssl_, rc);
  if (rc == 1 || err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
    handshakeWantsWrite_ = err == SSL_ERROR_WANT_WRITE;
    updateEvents();
    if (rc == 1) {
      std::weak_ptr<Connection> weak = weak_from_this();
      // A handshake finished on the first step still completes from the loop: SSL_do_handshake
      // returns 1 again at once for a finished session, and continueHandshake takes its success
      // path.
      loop_->post([weak] {
        if (auto self = weak.lock()) self->continueHandshake();
      });
    }
    return;
  }
  // The error is made now, while the session exists; the posted task frees it before reporting.
  completeLater(Transport::handshakeError(ssl_, validate_));
}

void Connection::continueHandshake() {
  // A poll event and the task posted by startTLS may both arrive; the one that comes second finds
  // the state changed and does nothing.
  if (state_ != State::Handshaking) return;
  ERR_clear_error();
  int rc = SSL_do_handshake(ssl_);
  if (rc == 1) {
    state_ = State::Open;
    handshakeWantsWrite_ = false;
    updateEvents();
    complete(std::nullopt);
    return;
  }
  int err = SSL_get_error(ssl_, rc);
  if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) {
    handshakeWantsWrite_ = err == SSL_ERROR_WANT_WRITE;
    updateEvents();
    return;
  }
  // Must be taken before releaseResources, which frees the session it is read from.
  TransportError error = Transport::handshakeError(ssl_, validate_);
  releaseResources();
  state_ = State::Closed;
  complete(error);
}

void Connection::setHandlers(DataHandler onData, CloseHandler onClose, DrainHandler onDrain) {
  onData_ = std::move(onData);
  onClose_ = std::move(onClose);
  onDrain_ = std::move(onDrain);
  updateEvents();
}

// Without a data handler an open connection no longer polls for input, but output still waiting
// goes on being sent.
void Connection::clearHandlers() {
  onData_ = nullptr;
  onClose_ = nullptr;
  onDrain_ = nullptr;
  if (state_ == State::Open) updateEvents();
}

// Works out the wanted events afresh, so it has to run after a change to the state, the handlers,
// the pause or the waiting output. An open connection with a data handler and 10 unsent bytes
// polls for POLLIN and POLLOUT; once they are sent, only for POLLIN.
void Connection::updateEvents() {
  short events = 0;
  switch (state_) {
    case State::Connecting: events = POLLOUT; break;
    case State::Handshaking: events = handshakeWantsWrite_ ? POLLOUT : POLLIN; break;
    case State::Open:
      if (onData_ && !readingPaused_) events |= POLLIN;
      if ((pendingOutput() > 0 && !writeFailed_) || readWantsWrite_) events |= POLLOUT;
      // A TLS write can be held up until a record from the peer is read, so readability matters
      // here even with reading paused.
      if (writeWantsRead_ && pendingOutput() > 0) events |= POLLIN;
      break;
    default: break;
  }
  if (fd_ < 0) return;
  if (events == 0) {
    // No interest: leave the poll set so a peer's hang-up cannot spin the loop.
    if (source_) {
      loop_->removeSource(source_);
      source_ = 0;
      sourceEvents_ = 0;
    }
    return;
  }
  if (!source_) {
    std::weak_ptr<Connection> weak = weak_from_this();
    source_ = loop_->addSource(fd_, events, [weak](short revents) {
      if (auto self = weak.lock()) self->onEvent(revents);
    });
    sourceEvents_ = events;
  } else if (events != sourceEvents_) {
    loop_->updateSource(source_, events);
    sourceEvents_ = events;
  }
}

void Connection::onEvent(short revents) {
  // Handlers called below may drop the owner's last reference; this one keeps the object alive
  // until the event is dealt with.
  auto self = shared_from_this();
  switch (state_) {
    case State::Connecting: finishConnect(); return;
    case State::Handshaking: continueHandshake(); return;
    case State::Open: break;
    default: return;
  }
  if ((revents & POLLOUT) || (writeWantsRead_ && (revents & POLLIN))) {
    writeWantsRead_ = false;
    flush(true);
  }
  // The state is tested again because a drain handler run by flush may have closed the connection.
  // Hang-ups and errors also lead to a read, which finds any remaining data and then how the
  // stream ended.
  if (state_ == State::Open && (revents & (POLLIN | POLLHUP | POLLERR)) && onData_ && !readingPaused_) {
    readWantsWrite_ = false;
    readAvailable();
  }
  if (state_ == State::Open) updateEvents();
}

void Connection::readAvailable() {
  if (readBuffer_.size() != kReadChunk) readBuffer_.resize(kReadChunk);
  // The conditions are tested again after each chunk, as the handler may close, pause or clear.
  // TLS reads go on until the session wants more input: bytes it has already decrypted would not
  // make the socket poll readable.
  for (int i = 0; state_ == State::Open && onData_ && !readingPaused_; ++i) {
    long n;
    if (ssl_) {
      ERR_clear_error();
      int rc = SSL_read(ssl_, readBuffer_.data(), static_cast<int>(readBuffer_.size()));
      if (rc <= 0) {
        int err = SSL_get_error(ssl_, rc);
        if (err == SSL_ERROR_WANT_READ) return;
        if (err == SSL_ERROR_WANT_WRITE) {
          readWantsWrite_ = true;
          return;
        }
        if (err == SSL_ERROR_ZERO_RETURN || (err == SSL_ERROR_SYSCALL && errno == 0)) {
          // A close without close_notify counts as an end of stream; the HTTP layer judges truncation.
          handleClose(std::nullopt);
          return;
        }
        if (err == SSL_ERROR_SSL) {
          handleClose(TransportError::make(TransportError::Kind::ConnectionLost, "TLS error while reading"));
          return;
        }
        handleClose(TransportError::make(TransportError::Kind::ConnectionLost,
                                         std::string("read failed: ") + std::strerror(errno), errno));
        return;
      }
      n = rc;
    } else {
      if (i >= kMaxReadsPerEvent) return;  // level-triggered poll brings us back
      n = ::recv(fd_, readBuffer_.data(), readBuffer_.size(), 0);
      if (n == 0) {
        handleClose(std::nullopt);
        return;
      }
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        handleClose(TransportError::make(TransportError::Kind::ConnectionLost,
                                         std::string("read failed: ") + std::strerror(errno), errno));
        return;
      }
    }
    // A copy is called, because the handler may replace or clear onData_ while it is running.
    DataHandler handler = onData_;
    handler(readBuffer_.data(), static_cast<std::size_t>(n));
    // A short plain read drained the socket: poll says when more comes, without a read that only fails.
    if (!ssl_ && static_cast<std::size_t>(n) < readBuffer_.size()) return;
  }
}

// Data given to a connection that is not open, or whose output has failed, is dropped without
// notice. What the socket does not take at once stays in out_ and is sent on later poll events.
void Connection::write(const char* data, std::size_t length) {
  if (state_ != State::Open || writeFailed_ || length == 0) return;
  if (outOffset_ > 0 && outOffset_ == out_.size()) {
    out_.clear();
    outOffset_ = 0;
  }
  out_.append(data, length);
  // No drain notice for a direct write: a drain handler that writes more is therefore not called
  // again from within its own write.
  if (!inFlush_) flush(false);
  if (state_ == State::Open) updateEvents();
}

// Sends from outOffset_ until nothing waits or the socket takes no more. If 60 of 100 bytes go
// out, outOffset_ becomes 60 and the next round offers the other 40; if it would block, those 40
// stay for the next event.
void Connection::flush(bool notifyDrain) {
  if (state_ != State::Open || writeFailed_) return;
  inFlush_ = true;
  while (pendingOutput() > 0) {
    const char* p = out_.data() + outOffset_;
    std::size_t remaining = pendingOutput();
    long n;
    if (ssl_) {
      ERR_clear_error();
      // The cap of 256 KiB keeps the length within the int that SSL_write takes.
      int rc = SSL_write(ssl_, p, static_cast<int>(std::min<std::size_t>(remaining, 256 * 1024)));
      if (rc <= 0) {
        int err = SSL_get_error(ssl_, rc);
        if (err == SSL_ERROR_WANT_WRITE) break;
        if (err == SSL_ERROR_WANT_READ) {
          writeWantsRead_ = true;
          break;
        }
        writeFailed_ = true;
        break;
      }
      n = rc;
    } else {
      n = ::send(fd_, p, remaining, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
        // The peer may still have sent a reply; reading finds out how the connection ended.
        writeFailed_ = true;
        break;
      }
    }
    outOffset_ += static_cast<std::size_t>(n);
    flushed_ += static_cast<std::uint64_t>(n);
  }
  if (writeFailed_) {
    // Output that can no longer be sent is thrown away, so the connection stops polling to write
    // while it stays open for reading.
    out_.clear();
    outOffset_ = 0;
  }
  inFlush_ = false;
  if (pendingOutput() == 0 && !writeFailed_) {
    out_.clear();
    outOffset_ = 0;
    if (notifyDrain && onDrain_) {
      // Called last and through a copy, with the buffer already empty: the handler may write
      // again, clear the handlers or close the connection.
      DrainHandler drain = onDrain_;
      drain();
    }
  }
}

void Connection::setReadingPaused(bool paused) {
  if (readingPaused_ == paused) return;
  readingPaused_ = paused;
  if (state_ != State::Open) return;
  updateEvents();
  // Poll cannot see bytes the session has already decrypted, so resuming needs a read of its own.
  // It is posted to keep the data handler from running inside this call, and checks state and
  // pause again in case they changed meanwhile.
  if (!paused && ssl_ && SSL_pending(ssl_) > 0) {
    std::weak_ptr<Connection> weak = weak_from_this();
    loop_->post([weak] {
      if (auto self = weak.lock()) {
        if (self->state_ == State::Open && !self->readingPaused_) self->readAvailable();
      }
    });
  }
}

bool Connection::isUsableForReuse() {
  if (state_ != State::Open || writeFailed_ || pendingOutput() > 0 || fd_ < 0) return false;
  if (ssl_ && SSL_pending(ssl_) > 0) return false;
  pollfd p{fd_, POLLIN, 0};
  // With a zero timeout this only looks: a quiet socket gives 0 and is reusable, since an idle
  // connection has nothing to receive.
  int rc = ::poll(&p, 1, 0);
  if (rc == 0) return true;
  if (rc < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
  if (!ssl_) return false;  // unexpected bytes or an orderly close
  // TLS may deliver session tickets after the handshake: they are fine, application data is not.
  unsigned char probe[1];
  ERR_clear_error();
  // Reading works through tickets and then wants more input, which passes. A byte of application
  // data gives n = 1, and a TLS close another error code; both refuse reuse. Such a byte is
  // consumed by the probe and lost to any later reader.
  int n = SSL_read(ssl_, probe, 1);
  return n <= 0 && SSL_get_error(ssl_, n) == SSL_ERROR_WANT_READ;
}

// Ends an open connection from the reading side. Handlers are cleared, resources released and the
// state set before the close handler runs, so it sees a finished connection and is called at most
// once.
void Connection::handleClose(std::optional<TransportError> error) {
  CloseHandler handler = std::move(onClose_);
  onClose_ = nullptr;
  onData_ = nullptr;
  onDrain_ = nullptr;
  releaseResources();
  state_ = State::Closed;
  if (handler) handler(std::move(error));
}

// Ends the connection silently: neither the completion nor the close handler is called. It may be
// called in any state and more than once, and a lookup still running finds the state changed when
// it reports back.
void Connection::close() {
  completion_ = nullptr;
  onData_ = nullptr;
  onClose_ = nullptr;
  onDrain_ = nullptr;
  if (ssl_ && state_ == State::Open) {
    ERR_clear_error();
    SSL_shutdown(ssl_);  // best effort close_notify
  }
  releaseResources();
  state_ = State::Closed;
}

}  // namespace platform::net
