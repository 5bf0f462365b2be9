#pragma once
// Who listens on a loopback TCP port, read from the kernel's socket tables (/proc/net/tcp, tcp6) and the
// open files of a process and of the processes it started: a test talks to a server only once the
// listening socket is shown to be the one its own child made, not whatever took the port meanwhile.
#include <sys/types.h>

namespace veltrin::testing {

enum class ListenerHolder {
  kNobody,      // no socket listens there for loopback connections
  kTheProcess,  // every socket listening there is open in the process or one it started
  kAnother,     // some other process listens there (perhaps beside the process), the caller too
};

ListenerHolder holderOfLoopbackPort(int port, pid_t process);

}  // namespace veltrin::testing
