#include "support/ListenerHolder.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/ProcessTree.h"

namespace veltrin::testing {
namespace {

constexpr const char* kListenState = "0A";

// Addresses a connection to 127.0.0.1 reaches, as the tables spell them.
bool reachesLoopback(const std::string& address) {
  static const std::set<std::string> addresses = {
      "0100007F", "00000000",                                                  // 127.0.0.1, 0.0.0.0
      "00000000000000000000000000000000", "0000000000000000FFFF00000100007F",  // ::, ::ffff:127.0.0.1
  };
  return addresses.count(address) > 0;
}

// The inodes of the sockets listening on `port` for loopback connections.
std::set<std::string> listeningInodes(int port) {
  std::set<std::string> inodes;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode))
        continue;
      std::size_t colon = local.rfind(':');
      if (state != kListenState || colon == std::string::npos) continue;
      if (std::stoi(local.substr(colon + 1), nullptr, 16) != port) continue;
      if (reachesLoopback(local.substr(0, colon))) inodes.insert(inode);
    }
  }
  return inodes;
}

// The socket inodes among the open files of `pid`.
std::set<std::string> socketsOf(pid_t pid) {
  std::set<std::string> inodes;
  std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = ::opendir(folder.c_str());
  if (!fds) return inodes;
  while (dirent* entry = ::readdir(fds)) {
    char target[256];
    ssize_t length = ::readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    std::string file(target, std::size_t(length));
    // "socket:[12345]"
    if (file.rfind("socket:[", 0) == 0 && file.back() == ']') inodes.insert(file.substr(8, file.size() - 9));
  }
  ::closedir(fds);
  return inodes;
}

}  // namespace

ListenerHolder holderOfLoopbackPort(int port, pid_t process) {
  std::set<std::string> listening = listeningInodes(port);
  if (listening.empty()) return ListenerHolder::kNobody;
  // A child holds copies of the caller's sockets between its fork and its exec: those stay another's.
  for (const std::string& inode : socketsOf(::getpid())) {
    if (listening.count(inode)) return ListenerHolder::kAnother;
  }
  if (process > 0) {
    for (const std::string& inode : socketsOf(process)) listening.erase(inode);
    // The processes it started only when it holds not all itself: reading every process costs more.
    if (!listening.empty()) {
      for (pid_t member : ProcessTree::idsOf(process)) {
        for (const std::string& inode : socketsOf(member)) listening.erase(inode);
      }
    }
  }
  return listening.empty() ? ListenerHolder::kTheProcess : ListenerHolder::kAnother;
}

}  // namespace veltrin::testing
