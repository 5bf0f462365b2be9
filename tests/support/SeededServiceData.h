#pragma once
// The stand-in's seeded data, made once per test program for each program and argument list: a service the
// fixture starts begins from a copy (--seeded-from), whose times the service moves to the moment it starts.
// Both live below the build's test homes (TestHomeFolder), so a program CTest's time limit kills leaves none
// in the temporary folder.
// Seeding costs most of a start, above all under the sanitizers, and a test program starts the service for
// many of its cases.
#include <map>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace veltrin::testing {

class SeededServiceData {
 public:
  static SeededServiceData& shared();
  ~SeededServiceData();

  // The data folder a service of `program` started with `arguments` can copy; empty when seeding one failed,
  // and the service then seeds its own.
  std::string folderFor(const std::string& program, const std::vector<std::string>& arguments);

 private:
  SeededServiceData();
  static std::string seed(const std::string& program, const std::vector<std::string>& arguments);

  const pid_t owner_;  // a child that ends without exec must not remove its parent's folders
  std::mutex mutex_;
  std::map<std::string, std::string> folders_;  // by program and arguments: the folder holding "data"
};

}  // namespace veltrin::testing
