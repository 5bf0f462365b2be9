/*
 * Builds the file text one user at a time, running openssl in a child process for each password
 * and reading the hash from a pipe. A failure in any run empties the whole result.
 */
#include "support/Htpasswd.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include "support/EndWithParent.h"

namespace veltrin::testing {

namespace {

// Runs openssl passwd without a shell (names and passwords go in as arguments as they are).
std::string apr1(const std::string& password, std::string* error) {
  int pipeFds[2];
  // Close-on-exec: a program another thread starts meanwhile must not hold the write end open.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    if (error) *error = "cannot make a pipe for openssl";
    return {};
  }
  // Taken before the fork, as getpid in the child would give the child's own number.
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    endWithParent(parent, SIGKILL);
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::execl(Htpasswd::kOpenSSL, Htpasswd::kOpenSSL, "passwd", "-apr1", "-salt", "veltrin1", password.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // Read to the end before waiting: a child blocked on a full pipe would never exit. The end comes
  // only because the parent has closed its own write end.
  std::string output;
  std::array<char, 256> buffer{};
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer.data(), buffer.size())) > 0) output.append(buffer.data(), std::size_t(n));
  ::close(pipeFds[0]);
  int status = 0;
  // A failed fork must be caught before waitpid, which takes -1 to mean any child. An execl that
  // failed shows up here as exit status 127.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (error) *error = std::string(Htpasswd::kOpenSSL) + " passwd failed (is openssl installed?)";
    return {};
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return output;
}

}  // namespace

std::string Htpasswd::contents(const std::vector<std::pair<std::string, std::string>>& users, std::string* error) {
  std::string text;
  for (const auto& [user, password] : users) {
    std::string hash = apr1(password, error);
    // Lines already made are dropped, so a caller never gets a file lacking some users.
    if (hash.empty()) return {};
    text += user + ":" + hash + "\n";
  }
  return text;
}

}  // namespace veltrin::testing
