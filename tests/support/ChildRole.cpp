/*
 * Runs this same program again as a child that plays a named role in place of the tests. Static
 * ChildRole objects fill a table of functions, start forks and executes the program with the role
 * as an option, and the child looks that option up in its own table. playToItsEnd adds a pipe for
 * what the child tells and a bounded wait for its exit status.
 */
#include "ChildRole.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "BoundedWait.h"
#include "EndWithParent.h"
#include "EnvironmentEntries.h"
#include "ExecArrays.h"

namespace veltrin::testing {

namespace {

constexpr const char* kOption = "--child-role=";

// Made on first use, so it exists for every static role whatever order the sources are initialised
// in.
std::map<std::string, int (*)()>& roles() {
  static std::map<std::string, int (*)()> all;
  return all;
}

const char* roleAsked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kOption, std::strlen(kOption)) == 0) return argv[i] + std::strlen(kOption);
  return nullptr;
}

}  // namespace

ChildRole::ChildRole(const char* name, int (*play)()) { roles()[name] = play; }

bool ChildRole::asked(int argc, char** argv) { return roleAsked(argc, argv) != nullptr; }

int ChildRole::play(int argc, char** argv) {
  const std::string name = roleAsked(argc, argv);
  auto role = roles().find(name);
  if (role == roles().end()) {
    std::fprintf(stderr, "this program plays no role named %s\n", name.c_str());
    return 2;
  }
  return role->second();
}

pid_t ChildRole::start(const std::string& name, const std::vector<std::string>& variables, int descriptor) {
  // The given variables go in first, and an inherited entry of the same name is dropped.
  std::vector<std::string> environment = variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string entryName = splitEnvironmentEntry(*entry).first;
    bool replaced = false;
    for (const auto& variable : variables) replaced = replaced || splitEnvironmentEntry(variable).first == entryName;
    if (!replaced) environment.emplace_back(*entry);
  }
  // Made before the fork: the child only calls what is safe in a child of a threaded process.
  const ExecArrays arrays({"/proc/self/exe", kOption + name}, std::move(environment));
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    endWithParent(parent, SIGKILL);
    // A descriptor already at 3 only needs its close-on-exec flag cleared, as dup2 onto itself
    // would leave the flag set; a real dup2 copy starts without it.
    if (descriptor == kDescriptor) ::fcntl(kDescriptor, F_SETFD, 0);
    else if (descriptor >= 0) ::dup2(descriptor, kDescriptor);
    ::execve(arrays.argv()[0], arrays.argv(), arrays.envp());
    ::_exit(127);
  }
  return child;
}

ChildRole::Ending ChildRole::playToItsEnd(const std::string& name, double seconds) {
  Ending ending;
  int pipe[2];
  if (::pipe(pipe) != 0) return ending;
  const pid_t child = start(name, {}, pipe[1]);
  ::close(pipe[1]);
  int status = 0;
  // A child killed by signal 9 gives 137.
  if (child > 0 && waitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, seconds))
    ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The child has ended (or is killed with this thread): the pipe's writers are gone, or soon will be.
  if (ending.status >= 0) {
    // Reading ends only when no write end is open, which is why the parent closes its own right
    // after the start.
    char buffer[512];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) ending.told.append(buffer, got);
  }
  ::close(pipe[0]);
  return ending;
}

}  // namespace veltrin::testing
