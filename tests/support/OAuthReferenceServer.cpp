/*
 * Runs a Python child process that judges OAuth 1.0a signatures with oauthlib, and talks to it
 * over loopback HTTP. start() launches the script, learns the port from the child's log and keeps
 * it in port_, which url() and check() build on, so they are of use only after start() has
 * returned true. check() posts a described request and passes the reply to verdictOf(), which also
 * reads replies to requests a caller sent by itself.
 */
#include "support/OAuthReferenceServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

#include "support/BoundedWait.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {

OAuthReferenceServer::~OAuthReferenceServer() { stop(); }

bool OAuthReferenceServer::start(const std::string& consumerSecret,
                                 const std::vector<std::pair<std::string, std::string>>& tokens, std::string* error) {
  const std::string script = sourceDir() + "/tests/support/oauth_reference_server.py";
  // Looking for the interpreter and the oauthlib file first turns a missing package into an
  // install hint at once, before a folder or a process is made.
  if (!ServerProcess::canExecute(kPython) ||
      !std::filesystem::exists("/usr/lib/python3/dist-packages/oauthlib/oauth1/rfc5849/signature.py")) {
    if (error) *error = "python3-oauthlib is missing: install it (scripts/install-deps)";
    return false;
  }
  folder_ = ServerProcess::makeTemporaryFolder("veltrin-oauthlib");
  // The server binds a port the system picks and says which, so no other program can hold it.
  std::vector<std::string> arguments = {kPython, script, "--port", "0", "--consumer-secret", consumerSecret};
  for (const auto& [key, secret] : tokens) arguments.insert(arguments.end(), {"--token", key, secret});
  const std::string log = folder_ + "/server.log";
  if (!process_.start(arguments, log, error)) return false;
  const std::string said = "listening on port ";
  std::string output;
  bool told = waitUntil(
      [&] {
        output = ServerProcess::readFile(log);
        // The line end must be there too: while "listening on port 41873" is still being written,
        // the log may end in "41", which would pass for a whole number.
        std::size_t at = output.find(said), end = output.find('\n', at);
        if (at == std::string::npos || end == std::string::npos) return false;
        port_ = std::atoi(output.c_str() + at + said.size());
        return true;
      },
      20);
  // atoi gives 0 for text that is no number, so that case fails here as well.
  if (!told || port_ <= 0) {
    if (error) *error = "the reference server did not say its port; its output: " + output;
    process_.stop();
    return false;
  }
  return process_.waitForPort(port_, 20, error);
}

void OAuthReferenceServer::stop() {
  process_.stop();
  // An empty folder_ means nothing was started or it was already removed, so the destructor may
  // follow a stop() made by hand.
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

std::string OAuthReferenceServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

OAuthReferenceServer::Verdict OAuthReferenceServer::check(const std::string& method, const std::string& url,
                                                          const std::string& body, const std::string& authorization,
                                                          const std::string& consumerSecret,
                                                          const std::string& tokenSecret) const {
  nlohmann::json asked = {{"method", method},
                          {"url", url},
                          {"body", body},
                          {"authorization", authorization},
                          {"consumer_secret", consumerSecret},
                          {"token_secret", tokenSecret}};
  httplib::Client client("127.0.0.1", port_);
  client.set_read_timeout(20, 0);
  auto reply = client.Post("/check", asked.dump(), "application/json");
  // The result is empty only when no HTTP reply came; an error status still goes on to
  // verdictOf().
  if (!reply) return {false, false, {}, "no reply from the reference server"};
  return verdictOf(reply->status, reply->body);
}

OAuthReferenceServer::Verdict OAuthReferenceServer::verdictOf(int status, const std::string& reply) {
  // With exceptions turned off, text that is not JSON gives a discarded value, which the
  // is_object() tests then turn away.
  nlohmann::json parsed = nlohmann::json::parse(reply, nullptr, false);
  if (status == 400 || !parsed.is_object()) {
    return {false, false, {}, parsed.is_object() ? parsed.value("error", reply) : reply};
  }
  // A missing key falls back to its default, so "{}" with status 200 reads as answered but not
  // valid.
  return {true, parsed.value("valid", false), parsed.value("base_string", ""), {}};
}

}  // namespace veltrin::testing
