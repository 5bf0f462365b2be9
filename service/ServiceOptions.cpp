/*
 * Turns the command line into option fields in one left-to-right pass. An option that takes a
 * value pulls in the following argument, and numbers are range-checked before they are narrowed to
 * int. The first bad argument ends the pass with a message in *error, and fields set before it
 * keep their new values. Options may come in any order, so the required data folder is checked
 * after the pass.
 */
#include "ServiceOptions.h"

#include <cstdlib>

#include "ApiCall.h"

namespace veltrin::service {
namespace {

// Both bounds are inclusive. On a range failure *value already holds the rejected number, so it
// may be used only after true.
bool number(const std::string& text, int64_t low, int64_t high, int64_t* value) {
  return ApiCall::parseSigned(text, value) && *value >= low && *value <= high;
}

// "PATH=N" with an absolute path and N within the bounds.
bool pathAndNumber(const std::string& text, int64_t low, int64_t high, std::map<std::string, int>* into) {
  // Splitting at the last equals sign lets the path contain one itself: /a=b=500 gives the path
  // /a=b and the number 500.
  auto equals = text.rfind('=');
  if (equals == std::string::npos || equals == 0 || text[0] != '/') return false;
  int64_t n = 0;
  // The bounds passed in fit an int, so the cast below loses nothing. A path given twice keeps its
  // last number.
  if (!number(text.substr(equals + 1), low, high, &n)) return false;
  (*into)[text.substr(0, equals)] = static_cast<int>(n);
  return true;
}

}  // namespace

std::string ServiceOptions::usage() {
  return "usage: veltrin-service --port N --tls-port M --data DIR [--seed S] [--tick SECONDS] [--regenerate]"
         " [--keys FILE] [--statuses N] [--users N] [--slow PATH=MS]... [--fail PATH=STATUS]..."
         " [--request-token-lifetime SECONDS] [--display-name NAME]... [--seed-only] [--seeded-from DIR]\n"
         "  port 0 picks a free port; the chosen ones are printed on the line starting with READY.\n";
}

bool ServiceOptions::parse(int argc, char** argv, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Moving i on here keeps the loop from reading the value as an option. The next argument is
    // taken whatever it looks like, so --data --seed makes --seed the folder.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string text;
    int64_t n = 0;
    // The option's value as a whole number within the bounds, in `n`.
    auto numberValue = [&](const char* what, int64_t low, int64_t high) {
      if (!value(&text)) return false;
      if (!number(text, low, high, &n)) {
        *error = std::string("bad ") + what + ": " + text;
        return false;
      }
      return true;
    };
    if (arg == "--port" || arg == "--tls-port") {
      if (!numberValue("port", 0, 65535)) return false;
      (arg == "--port" ? port : tlsPort) = static_cast<int>(n);
    } else if (arg == "--data") {
      if (!value(&dataFolder)) return false;
    } else if (arg == "--seed") {
      if (!value(&text)) return false;
      // The seed is unsigned 64-bit, so it is read by parseId and not by number, which works on
      // signed values.
      uint64_t s = 0;
      if (!ApiCall::parseId(text, &s)) {
        *error = "bad seed: " + text;
        return false;
      }
      seed = s;
    } else if (arg == "--tick") {
      if (!numberValue("tick", 1, 86400)) return false;
      tickSeconds = static_cast<int>(n);
    } else if (arg == "--statuses") {
      if (!numberValue("status count", 0, 1000000)) return false;
      statuses = static_cast<int>(n);
    } else if (arg == "--slow" || arg == "--fail") {
      if (!value(&text)) return false;
      bool slow = arg == "--slow";
      // One rule shape serves both options: a delay of 1 to 600000 milliseconds, or an error
      // status from 400 to 599.
      if (!pathAndNumber(text, slow ? 1 : 400, slow ? 600000 : 599, slow ? &slowPaths : &failPaths)) {
        *error = "bad " + arg.substr(2) + " rule (PATH=" + (slow ? "MILLISECONDS" : "STATUS") + "): " + text;
        return false;
      }
    } else if (arg == "--users") {
      if (!numberValue("user count", 2, 100000)) return false;
      users = static_cast<int>(n);
    } else if (arg == "--request-token-lifetime") {
      if (!numberValue("request token lifetime", 0, 86400)) return false;
      requestTokenLifetime = n;
    } else if (arg == "--display-name") {
      if (!value(&text)) return false;
      if (text.empty()) {
        *error = "an empty display name";
        return false;
      }
      displayNames.push_back(text);
    } else if (arg == "--regenerate") {
      regenerate = true;
    } else if (arg == "--seed-only") {
      seedOnly = true;
    } else if (arg == "--seeded-from") {
      if (!value(&seededFrom)) return false;
    } else if (arg == "--keys") {
      if (!value(&keysPath)) return false;
    } else {
      *error = "unknown argument: " + arg;
      return false;
    }
  }
  if (dataFolder.empty()) {
    *error = "--data is required";
    return false;
  }
  return true;
}

}  // namespace veltrin::service
