/*
 * Lets one process per data home own a local socket and passes the URLs of later starts to it.
 * claim() either binds the name or connects to its holder and sends the URL; listen() then puts
 * the owner's socket on the run loop, where each connection is accepted, read to its end and
 * delivered as one text. claim() has to come first, and listening and destruction belong on the
 * same thread, since both use the current run loop.
 */
#include "SingleInstance.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/foundation/Digest.h"

namespace veltrin {

namespace {

// An abstract socket: nothing on disk to go stale when a program is killed.
sockaddr_un addressFor(const std::string& dataHome, socklen_t* length) {
  // Different spellings of one folder, such as /home/a/../a/data and /home/a/data, must give one
  // name. On an error the path comes back empty and the text is hashed as given.
  std::error_code ignored;
  auto canonical = std::filesystem::weakly_canonical(dataHome, ignored).string();
  std::string name = "veltrin-hd-" + platform::foundation::Digest::sha1Hex(canonical.empty() ? dataHome : canonical);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The zero byte left at sun_path[0] marks the name as abstract. The name has no terminator, so
  // the length must count it exactly: 11 characters of prefix and 40 of hash make 51, well within
  // sun_path.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

// Abstract names carry no file permissions, so the kernel's record of the peer's user decides who
// may talk to whom.
bool sameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

bool sendAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    // send may take only part of the text, hence the loop; MSG_NOSIGNAL turns a closed peer into
    // an error instead of a SIGPIPE.
    ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

SingleInstance::~SingleInstance() {
  auto& loop = platform::foundation::RunLoop::current();
  for (auto& client : clients_) {
    loop.removeSource(client.source);
    ::close(client.fd);
  }
  if (listenerSource_ != 0) loop.removeSource(listenerSource_);
  if (listener_ >= 0) ::close(listener_);
}

SingleInstance::Outcome SingleInstance::claim(const std::string& dataHome, const std::string& url) {
  socklen_t length = 0;
  sockaddr_un address = addressFor(dataHome, &length);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Outcome::Failed;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 8) == 0) {
    listener_ = fd;
    return Outcome::First;
  }
  ::close(fd);
  // Someone holds the name: hand the URL over when it is a program of ours, run by us.
  int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (client < 0) return Outcome::Failed;
  // The order matters: the holder's user is checked before any byte of the URL is sent.
  bool handed = ::connect(client, reinterpret_cast<sockaddr*>(&address), length) == 0 && sameUser(client) &&
                url.size() <= kMaxURLBytes && sendAll(client, url);
  ::close(client);
  return handed ? Outcome::HandedOver : Outcome::Failed;
}

void SingleInstance::listen(std::function<void(const std::string&)> onURL) {
  // Does nothing unless claim() returned First; a second call keeps the first callback.
  if (listener_ < 0 || listenerSource_ != 0) return;
  onURL_ = std::move(onURL);
  listenerSource_ = platform::foundation::RunLoop::current().addSource(listener_, POLLIN, [this](short) { accept(); });
}

void SingleInstance::accept() {
  int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  if (!sameUser(fd)) {
    ::close(fd);
    return;
  }
  auto source = platform::foundation::RunLoop::current().addSource(fd, POLLIN, [this, fd](short) { readFrom(fd); });
  clients_.push_back({fd, source, {}});
}

void SingleInstance::readFrom(int fd) {
  auto it = std::find_if(clients_.begin(), clients_.end(), [fd](const Client& c) { return c.fd == fd; });
  if (it == clients_.end()) return;
  char buffer[4096];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) {
    it->received.append(buffer, static_cast<std::size_t>(n));
    if (it->received.size() > kMaxURLBytes) closeClient(fd);  // not a URL of ours
    return;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  // The sender closing its end marks the URL as complete, and a start without a URL delivers an
  // empty text. The text is moved out first because closeClient() erases the entry that holds it.
  std::string url = std::move(it->received);
  closeClient(fd);
  if (onURL_) onURL_(url);
}

void SingleInstance::closeClient(int fd) {
  auto it = std::find_if(clients_.begin(), clients_.end(), [fd](const Client& c) { return c.fd == fd; });
  if (it == clients_.end()) return;
  platform::foundation::RunLoop::current().removeSource(it->source);
  ::close(fd);
  clients_.erase(it);
}

}  // namespace veltrin
