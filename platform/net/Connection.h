#pragma once
// One non-blocking TCP connection (IPv4 or IPv6) on a run loop, optionally with TLS: resolves, connects
// (trying each address), shakes hands, and moves bytes. Owned by one exchange at a time; idle ones wait
// in the ConnectionPool. Handlers run on the run loop; close() silences them at once.
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TransportError.h"
#include "platform/foundation/RunLoop.h"

typedef struct ssl_st SSL;

namespace platform::net {

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  using Completion = std::function<void(std::optional<TransportError>)>;
  using DataHandler = std::function<void(const std::uint8_t*, std::size_t)>;
  // nullopt: the peer closed the connection in an orderly way.
  using CloseHandler = std::function<void(std::optional<TransportError>)>;
  using DrainHandler = std::function<void()>;

  static std::shared_ptr<Connection> create(foundation::RunLoop& loop);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Resolves and connects; `done` runs later on the run loop (never inside this call).
  void connect(const std::string& host, int port, Completion done);
  // TLS over the open connection; `done` runs later on the run loop.
  void startTLS(const std::string& serverName, bool validateCertificate, Completion done);

  void setHandlers(DataHandler onData, CloseHandler onClose, DrainHandler onDrain);
  void clearHandlers();
  // Queues bytes and writes what the socket takes now; the rest goes out when it is writable.
  void write(const char* data, std::size_t length);
  std::size_t pendingOutput() const { return out_.size() - outOffset_; }
  void setReadingPaused(bool paused);
  void close();

  bool isOpen() const { return state_ == State::Open; }
  bool canWrite() const { return state_ == State::Open && !writeFailed_; }
  bool isTLS() const { return ssl_ != nullptr; }
  // Open, idle and not closed by the peer: fit to carry another request.
  bool isUsableForReuse();
  std::uint64_t bytesFlushed() const { return flushed_; }
  foundation::RunLoop& loop() const { return *loop_; }
  int descriptor() const { return fd_; }

 private:
  enum class State { Idle, Resolving, Connecting, Handshaking, Open, Closed };
  struct Address {
    sockaddr_storage storage;
    socklen_t length;
  };

  explicit Connection(foundation::RunLoop& loop);
  void resolved(int status, std::vector<Address> addresses);
  void tryNextAddress();
  void finishConnect();
  void continueHandshake();
  void onEvent(short revents);
  void readAvailable();
  // Writes queued bytes; after an event (not inside write()) an emptied queue calls the drain handler.
  void flush(bool notifyDrain);
  void updateEvents();
  void complete(std::optional<TransportError> error);
  void completeLater(TransportError error);
  void handleClose(std::optional<TransportError> error);
  void releaseResources();

  foundation::RunLoop* loop_;
  std::weak_ptr<const void> loopLifetime_;  // the loop may end with its thread before the connection goes
  State state_ = State::Idle;
  int fd_ = -1;
  foundation::RunLoop::SourceId source_ = 0;
  short sourceEvents_ = 0;
  std::vector<Address> addresses_;
  std::size_t addressIndex_ = 0;
  int lastErrno_ = 0;
  std::string host_;
  int port_ = 0;
  SSL* ssl_ = nullptr;
  bool validate_ = true;
  bool handshakeWantsWrite_ = false;
  bool readWantsWrite_ = false;
  bool writeWantsRead_ = false;
  bool readingPaused_ = false;
  bool writeFailed_ = false;
  bool inFlush_ = false;
  std::string out_;
  std::size_t outOffset_ = 0;
  std::uint64_t flushed_ = 0;
  Completion completion_;
  DataHandler onData_;
  CloseHandler onClose_;
  DrainHandler onDrain_;
  std::vector<std::uint8_t> readBuffer_;
};

}  // namespace platform::net
