#pragma once
// Answers in-process the requests whose URL holds a fragment, from a queue of scripted replies (a fallback
// body once it runs dry), and records each request's method, URL and body. Header only: the support
// library does not link the network layer.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/net/TestResponder.h"

namespace veltrin::testing {

class ScriptedRequests {
 public:
  struct Seen {
    std::string method, url, body;
  };
  explicit ScriptedRequests(std::string fragment, std::string fallback = "[]")
      : fallback(std::move(fallback)), fragment_(std::move(fragment)) {
    id_ = platform::net::TestResponder::install([this](const platform::net::URLRequest& request)
                                                    -> std::optional<platform::net::TestResponder::Response> {
      const std::string url = request.url().absoluteString();
      if (url.find(fragment_) == std::string::npos) return std::nullopt;
      const auto& body = request.httpBody();
      requests.push_back({request.httpMethod(), url, std::string(body.begin(), body.end())});
      if (replies.empty()) return platform::net::TestResponder::Response::text(200, this->fallback, "application/json");
      auto reply = replies.front();
      replies.erase(replies.begin());
      return reply;
    });
  }
  ~ScriptedRequests() { platform::net::TestResponder::remove(id_); }
  ScriptedRequests(const ScriptedRequests&) = delete;
  ScriptedRequests& operator=(const ScriptedRequests&) = delete;

  void reply(const std::string& json, int status = 200) {
    replies.push_back(platform::net::TestResponder::Response::text(status, json, "application/json"));
  }
  // The value of a parameter of request `index`, nullopt when absent.
  std::optional<std::string> param(std::size_t index, const std::string& name) const {
    auto url = platform::foundation::URL::parse(requests.at(index).url);
    std::string query = url ? url->query() : std::string();
    std::size_t at = 0;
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
  std::string fallback;  // the body answered once the replies run out

 private:
  std::string fragment_;
  int id_ = 0;
};

}  // namespace veltrin::testing
