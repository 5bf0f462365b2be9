#pragma once
// One entry of the request engine's pool of persistent connections: which server it reaches, which
// request uses it now (none while idle), the stream of its latest attempt, and when an idle entry expires.
// Touched only under HTTPRequest::connectionPoolLock().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform::foundation {
class RunLoop;
}
namespace platform::net {
class HTTPStream;
}

namespace veltrin {

struct PersistentConnection {
  int id = 0;
  std::string host;
  int port = 0;  // the URL's explicit port, 0 when it names none
  std::string scheme;
  std::optional<std::int64_t> request;  // the request number of the attempt using it; none while idle
  std::shared_ptr<platform::net::HTTPStream> stream;
  std::optional<double> expires;  // Clock::now() seconds
  // The run loop that carries the stream: sockets belong to one thread, so only requests on that
  // thread can share the connection.
  platform::foundation::RunLoop* loop = nullptr;
};

}  // namespace veltrin
