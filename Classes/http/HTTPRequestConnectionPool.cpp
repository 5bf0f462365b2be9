// The pool of persistent connections shared by all requests: which connections exist, which request uses
// each, when an idle one expires, and how an attempt picks one. The HTTP stream reuses a socket for streams
// that carry the same "HTTPStreamID"; the earlier stream is closed only after the new one is open.
#include <algorithm>

#include "HTTPRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace veltrin {

using platform::foundation::Clock;
using platform::foundation::RunLoop;

namespace {

struct Pool {
  std::vector<std::shared_ptr<PersistentConnection>> entries;
  int nextConnectionNumber = 0;
  std::int64_t nextRequestNumber = 0;
};

// Never destroyed: its streams refer to the transport's per-thread pools, which are gone by the time static
// objects are torn down at exit.
Pool& pool() {
  static Pool* instance = new Pool;
  return *instance;
}

}  // namespace

void HTTPRequest::expirePersistentConnections() {
  std::vector<std::shared_ptr<platform::net::HTTPStream>> closing;
  {
    std::lock_guard lock(connectionPoolLock());
    double now = Clock::now();
    auto& entries = pool().entries;
    for (auto it = entries.begin(); it != entries.end();) {
      const auto& entry = **it;
      if (!entry.request && entry.expires && *entry.expires - now <= 0) {
        if (entry.stream) closing.push_back(entry.stream);
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& stream : closing) stream->close();
}

std::vector<PersistentConnection> HTTPRequest::persistentConnections() {
  std::lock_guard lock(connectionPoolLock());
  std::vector<PersistentConnection> copies;
  for (const auto& entry : pool().entries) copies.push_back(*entry);
  return copies;
}

void HTTPRequest::attachToPersistentConnection(std::shared_ptr<platform::net::HTTPStream>& oldStream) {
  expirePersistentConnections();
  auto stream = readStream();
  auto target = url();
  std::lock_guard lock(connectionPoolLock());
  if (!target || target->host().empty() || target->scheme().empty()) {
    connectionInfo_.reset();
    shouldAttemptPersistentConnection_ = false;
  }
  if (!shouldAttemptPersistentConnection_ || !stream) return;
  std::string host = target->host();
  std::string scheme = target->scheme();
  int port = std::max(0, target->port());
  auto& entries = pool().entries;
  auto matches = [&](const PersistentConnection& entry) {
    return entry.host == host && entry.scheme == scheme && entry.port == port;
  };
  if (connectionInfo_) {
    bool keep = matches(*connectionInfo_);
    if (keep && connectionInfo_->expires && *connectionInfo_->expires < Clock::now()) {
      std::erase(entries, connectionInfo_);
      keep = false;
    }
    if (!keep) connectionInfo_.reset();
  }
  if (!connectionInfo_) {
    // Sockets belong to the run loop that opened them, so only entries of this loop can be shared.
    for (const auto& entry : entries) {
      if (!entry->request && matches(*entry) && entry->loop == runLoop_) connectionInfo_ = entry;
    }
  }
  if (connectionInfo_ && connectionInfo_->stream) oldStream = connectionInfo_->stream;
  if (!connectionInfo_) {
    auto entry = std::make_shared<PersistentConnection>();
    entry->id = ++pool().nextConnectionNumber;
    entry->host = host;
    entry->port = port;
    entry->scheme = scheme;
    entries.push_back(entry);
    connectionInfo_ = std::move(entry);
  }
  connectionInfo_->request = ++pool().nextRequestNumber;
  connectionInfo_->stream = stream;
  connectionInfo_->loop = runLoop_;
  stream->setAttemptPersistentConnection(true);
  stream->setProperty("HTTPStreamID", platform::foundation::Value(connectionInfo_->id));
}

void HTTPRequest::endPersistentConnectionUse() {
  if (!connectionCanBeReused_) unscheduleReadStream();
  std::lock_guard lock(connectionPoolLock());
  if (!connectionInfo_) return;
  connectionInfo_->request.reset();
  connectionInfo_->expires = Clock::now() + closeStreamTime_;
}

void HTTPRequest::dropPersistentConnection() {
  std::lock_guard lock(connectionPoolLock());
  if (!connectionInfo_) return;
  connectionInfo_->request.reset();
  std::erase(pool().entries, connectionInfo_);
}

}  // namespace veltrin
