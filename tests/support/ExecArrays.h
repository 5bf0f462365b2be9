#pragma once
// The argument and environment arrays execv and execve take, made whole before a fork: a child of a
// threaded process that allocates between fork and exec can wait for ever on a lock another thread held at
// the fork (a service a threaded test started never came up so), so the child only calls what is safe there.
#include <string>
#include <vector>

namespace veltrin::testing {

class ExecArrays {
 public:
  // `arguments` start with the program; `environment` is "NAME=value" entries.
  explicit ExecArrays(std::vector<std::string> arguments, std::vector<std::string> environment = {});
  ExecArrays(const ExecArrays&) = delete;
  ExecArrays& operator=(const ExecArrays&) = delete;

  char* const* argv() const { return argv_.data(); }
  char* const* envp() const { return envp_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

}  // namespace veltrin::testing
