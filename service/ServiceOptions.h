#pragma once
// The command line: veltrin-service --port N --tls-port M --data DIR [--seed S] [--tick SECONDS]
// [--regenerate] [--keys FILE] [--statuses N] [--users N] [--slow PATH=MS]... [--fail PATH=STATUS]...
// [--request-token-lifetime SECONDS] [--display-name NAME]... [--seed-only] [--seeded-from DIR]
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace veltrin::service {

struct ServiceOptions {
  static constexpr uint64_t kDefaultSeed = 20100401;

  int port = 0;      // 0: a free port is chosen
  int tlsPort = 0;
  std::string dataFolder;
  uint64_t seed = kDefaultSeed;
  int tickSeconds = 0;  // 0: no new statuses while running
  bool regenerate = false;
  std::string keysPath;  // empty: the keys.plist of the resources
  int statuses = 5000;
  // Faults for tests, by exact request path: answers held back this many milliseconds, or refused with
  // this HTTP status.
  std::map<std::string, int> slowPaths;
  std::map<std::string, int> failPaths;
  int users = 50;  // the demo account follows most of them
  // How long a request token of the web sign-in stays good; 0 makes every one expired (tests of the
  // expired-token refusal).
  int64_t requestTokenLifetime = 15 * 60;
  // The seeded users' display names, taken in turn (tests of names in any script); empty: the demo names.
  std::vector<std::string> displayNames;
  // Fill the data folder and end without serving: a folder that --seeded-from can then copy.
  bool seedOnly = false;
  // A data folder --seed-only filled with the same seed and counts: a new data folder starts as its copy, its
  // times moved to now, which is what seeding now would make at a fraction of the cost (tests start the
  // service hundreds of times). Empty, or a folder seeded otherwise: the data is seeded as usual.
  std::string seededFrom;

  // false with a message for a bad or missing argument.
  bool parse(int argc, char** argv, std::string* error);
  static std::string usage();
};

}  // namespace veltrin::service
