/*
 * Keeps idle connections in one vector per thread, in the order they were parked. put() appends
 * and take() searches from the back, so the newest match is reused first. No timer runs here:
 * overdue entries are closed when take() or put() next calls expire().
 */
#include "ConnectionPool.h"

#include "Connection.h"
#include "platform/foundation/Clock.h"

namespace platform::net {

ConnectionPool& ConnectionPool::current() {
  static thread_local ConnectionPool pool;
  return pool;
}

void ConnectionPool::expire(double now) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->expires <= now) {
      it->connection->close();
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

std::shared_ptr<Connection> ConnectionPool::take(const std::string& key) {
  expire(foundation::Clock::monotonic());
  for (auto it = entries_.rbegin(); it != entries_.rend();) {
    if (it->key != key) {
      ++it;
      continue;
    }
    auto connection = it->connection;
    // A reverse iterator's base() is one past its element, hence std::next. With A, B, C and `it`
    // at C, erasing C returns end(), and reversing that resumes the scan at B.
    auto forward = std::next(it).base();
    it = std::make_reverse_iterator(entries_.erase(forward));
    if (connection->isUsableForReuse()) return connection;
    connection->close();
  }
  return nullptr;
}

void ConnectionPool::put(const std::string& key, std::shared_ptr<Connection> connection, const void* owner,
                         double idleSeconds) {
  if (!connection) return;
  connection->clearHandlers();
  double now = foundation::Clock::monotonic();
  expire(now);
  entries_.push_back(Entry{key, std::move(connection), owner, now + idleSeconds});
  // The front is the entry parked longest, so a 17th entry evicts it whatever its expiry time.
  while (entries_.size() > kMaxIdleConnections) {
    entries_.front().connection->close();
    entries_.erase(entries_.begin());
  }
}

void ConnectionPool::releaseOwner(const void* owner) {
  if (!owner) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->owner == owner) {
      it->connection->close();
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void ConnectionPool::closeAll() {
  for (auto& e : entries_) e.connection->close();
  entries_.clear();
}

}  // namespace platform::net
