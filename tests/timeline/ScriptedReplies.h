/*
 * Installs a handler with TestResponder for the lifetime of the object. A test queues answers with
 * reply, runs the code that sends requests, then inspects requests or asks param for a query
 * value. The handler logs a matching request before choosing its answer, so requests served by the
 * fallback are counted too.
 */
#pragma once
// Answers in-process every request whose URL holds a fragment: the scripted replies in order, then the
// fallback body; records each request's method, URL and body.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/net/TestResponder.h"

namespace veltrin::testing {

class ScriptedReplies {
 public:
  struct Seen {
    std::string method, url, body;
  };
  explicit ScriptedReplies(std::string fragment, std::string fallbackBody = "[]")
      : fallback(std::move(fallbackBody)), fragment_(std::move(fragment)) {
    // The handler captures this, so the object must stay at one address until the destructor
    // removes it; that is why copying is deleted.
    id_ = platform::net::TestResponder::install([this](const platform::net::URLRequest& request)
                                                    -> std::optional<platform::net::TestResponder::Response> {
      const std::string url = request.url().absoluteString();
      // A request without the fragment is declined and leaves no record.
      if (url.find(fragment_) == std::string::npos) return std::nullopt;
      const auto& body = request.httpBody();
      requests.push_back({request.httpMethod(), url, std::string(body.begin(), body.end())});
      if (replies.empty()) return platform::net::TestResponder::Response::text(200, fallback, "application/json");
      auto reply = replies.front();
      replies.erase(replies.begin());
      return reply;
    });
  }
  ~ScriptedReplies() { platform::net::TestResponder::remove(id_); }
  ScriptedReplies(const ScriptedReplies&) = delete;
  ScriptedReplies& operator=(const ScriptedReplies&) = delete;

  void reply(const std::string& json, int status = 200) {
    replies.push_back(platform::net::TestResponder::Response::text(status, json, "application/json"));
  }
  // The value of a parameter in the query of request `index`, nullopt when absent.
  std::optional<std::string> param(std::size_t index, const std::string& name) const {
    auto url = platform::foundation::URL::parse(requests.at(index).url);
    std::string query = url ? url->query() : std::string();
    std::size_t at = 0;
    // For "count=20&page=2" and "page", the first pair ends at 8, the next starts at 9 and yields
    // "2". Matching on name plus "=" keeps "page" from matching "pages=3".
    while (at <= query.size()) {
      std::size_t end = query.find('&', at);
      if (end == std::string::npos) end = query.size();
      std::string pair = query.substr(at, end - at);
      if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
      at = end + 1;
    }
    return std::nullopt;
  }

  std::vector<Seen> requests;
  std::vector<platform::net::TestResponder::Response> replies;
  std::string fallback;

 private:
  std::string fragment_;
  int id_ = 0;
};

}  // namespace veltrin::testing
