/*
 * Plays a fixed script of steps to each client that connects on a loopback port, and records the
 * requests it reads. One thread accepts connections, and each connection gets a worker that runs
 * the script from its first step in serve(). Waits for input go through waitReadable() and
 * pause(), which also poll the wake pipe, so the destructor can end them with one byte. Workers
 * share the recorded requests under mutex_.
 */
#include "support/ScriptedSocketServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

namespace veltrin::testing {

namespace {

// The sized body's length a request head announces. Header names match in any case and the value may
// stand after optional spaces or tabs, as HTTP allows; a name that merely ends in the one we want (an
// "X-Content-Length") does not count.
std::size_t contentLength(std::string_view head) {
  // The first line end closes the request line, so the search starts with the first header.
  std::size_t lineStart = head.find("\r\n");
  while (lineStart != std::string_view::npos) {
    lineStart += 2;
    std::size_t lineEnd = head.find("\r\n", lineStart);
    std::string_view line = head.substr(lineStart, lineEnd == std::string_view::npos ? lineEnd : lineEnd - lineStart);
    std::size_t colon = line.find(':');
    constexpr std::string_view kName = "Content-Length";
    // The colon must stand at index 14, the length of the name. That rules out longer names and
    // also makes sure there are 14 characters to compare, as a view has no terminator.
    if (colon == kName.size() && ::strncasecmp(line.data(), kName.data(), kName.size()) == 0) {
      std::string value(line.substr(colon + 1));
      return std::strtoul(value.c_str(), nullptr, 10);  // strtoul skips the leading spaces and tabs
    }
    lineStart = lineEnd;
  }
  // Without the header the body counts as empty, and bytes after the head are taken as the start
  // of the next request.
  return 0;
}

}  // namespace

ScriptedSocketServer::ScriptedSocketServer(std::vector<Step> script) : script_(std::move(script)) {
  if (::pipe(wakePipe_) != 0) throw std::runtime_error("cannot make a pipe");
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
    throw std::runtime_error("the scripted server cannot listen");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  // The bind asked for port 0, so the number the system picked is known only from getsockname.
  port_ = ntohs(addr.sin_port);
  // Started last, since the thread uses the pipe and the listening socket at once.
  acceptThread_ = std::thread([this] { acceptLoop(); });
}

ScriptedSocketServer::~ScriptedSocketServer() {
  stopping_ = true;
  char c = 'x';
  // Nobody reads this byte, so the pipe stays readable and wakes every waiting thread, not just
  // the first.
  [[maybe_unused]] auto w = ::write(wakePipe_[1], &c, 1);
  // Joined before the workers are collected, so that no new one can be added after the swap.
  acceptThread_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    // The workers are joined outside the lock because serve() takes it to record a request;
    // holding it here could leave both sides waiting.
    workers.swap(workers_);
  }
  for (auto& t : workers) t.join();
  ::close(listenFd_);
  ::close(wakePipe_[0]);
  ::close(wakePipe_[1]);
}

std::string ScriptedSocketServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> ScriptedSocketServer::requests() const {
  std::lock_guard lock(const_cast<std::mutex&>(mutex_));
  return requests_;
}

std::vector<std::string> ScriptedSocketServer::bodies() const {
  std::lock_guard lock(const_cast<std::mutex&>(mutex_));
  return bodies_;
}

bool ScriptedSocketServer::waitReadable(int fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
  while (true) {
    int rc = ::poll(fds, 2, -1);
    if (rc < 0) return false;
    // Tested first, so that stopping wins over input that is also ready.
    if (fds[1].revents) return false;
    // A hang-up or an error sets revents too, so true means only that the next call on fd will not
    // block; the caller learns the rest from its result.
    if (fds[0].revents) return true;
  }
}

bool ScriptedSocketServer::pause(int fd, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // True means the whole time passed with the client still there; less than a millisecond left
    // counts as passed.
    if (left.count() <= 0) return true;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0 || fds[1].revents) return false;
    // What the client sends meanwhile is read and dropped; left unread, it would make poll return
    // at once again and hide a later close.
    if (fds[0].revents) {
      char buf[4096];
      if (::recv(fd, buf, sizeof buf, 0) <= 0) {
        ++closedByClient_;
        return false;
      }
    }
  }
}

void ScriptedSocketServer::acceptLoop() {
  while (!stopping_) {
    if (!waitReadable(listenFd_)) return;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++accepted_;
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void ScriptedSocketServer::serve(int fd) {
  // Holds bytes read past the current request, so a second request that arrived in the same read
  // serves the next ReadRequest step.
  std::string pending;
  for (const Step& step : script_) {
    if (stopping_) break;
    switch (step.kind) {
      case Step::Kind::ReadRequest: {
        std::size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
          if (!waitReadable(fd)) goto done;
          char buf[4096];
          long n = ::recv(fd, buf, sizeof buf, 0);
          if (n <= 0) {
            // A connection opened ahead of a request (as browsers do) and closed unused.
            ++closedByClient_;
            goto done;
          }
          pending.append(buf, static_cast<std::size_t>(n));
        }
        // The head keeps its blank line: for "GET / HTTP/1.1" and no headers, `end` is 14 and the
        // head is 18 bytes.
        std::string head = pending.substr(0, end + 4);
        pending.erase(0, end + 4);
        std::size_t length = contentLength(head);
        while (pending.size() < length) {
          if (!waitReadable(fd)) goto done;
          char buf[4096];
          long n = ::recv(fd, buf, sizeof buf, 0);
          if (n <= 0) goto done;
          pending.append(buf, static_cast<std::size_t>(n));
        }
        std::string body = pending.substr(0, length);
        pending.erase(0, length);
        // Head and body are stored together once the body is whole, so equal indexes in the two
        // lists belong to one request.
        std::lock_guard lock(mutex_);
        requests_.push_back(head);
        bodies_.push_back(std::move(body));
        break;
      }
      case Step::Kind::Send: {
        std::size_t sent = 0;
        while (sent < step.bytes.size()) {
          // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
          // connection into an error return instead of a SIGPIPE that would end the process.
          long n = ::send(fd, step.bytes.data() + sent, step.bytes.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) goto done;
          sent += static_cast<std::size_t>(n);
        }
        break;
      }
      case Step::Kind::Trickle:
        for (char byte : step.bytes) {
          // The pause comes before each byte, the first one too: five bytes 0.2 s apart take about
          // a second.
          if (!pause(fd, step.secondsApart) || ::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) goto done;
        }
        break;
      case Step::Kind::Close:
        goto done;
      case Step::Kind::Hold: {
        // Silent until the client gives up (or the server stops).
        while (waitReadable(fd)) {
          char buf[4096];
          if (::recv(fd, buf, sizeof buf, 0) <= 0) {
            ++closedByClient_;
            break;
          }
        }
        goto done;
      }
    }
  }
// Every way out of the script, running out of steps included, comes through here, so the socket is
// closed once.
done:
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

}  // namespace veltrin::testing
