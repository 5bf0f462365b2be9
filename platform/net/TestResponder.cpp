/*
 * Keeps a process-wide list of handlers that answer requests in place of the network, and a record
 * of the requests they answered. Installing returns an id that remove takes later. respond asks
 * the handlers in turn until one gives a response, and notes the request only then. All state sits
 * in one registry behind a mutex, so the functions can be called from different threads.
 */
#include "TestResponder.h"

#include <mutex>
#include <utility>

namespace platform::net {

namespace {

struct Registry {
  std::mutex mutex;
  int nextId = 1;
  std::vector<std::pair<int, TestResponder::Handler>> handlers;
  std::vector<URLRequest> answered;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

TestResponder::Response TestResponder::Response::text(int statusCode, std::string_view body,
                                                      std::string_view contentType) {
  Response r;
  r.statusCode = statusCode;
  r.headers.set("Content-Type", contentType);
  r.headers.set("Content-Length", std::to_string(body.size()));
  r.body.assign(body.begin(), body.end());
  return r;
}

TestResponder::Response TestResponder::Response::failure(foundation::Error error) {
  Response r;
  r.error = std::move(error);
  return r;
}

int TestResponder::install(Handler handler) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // Ids start at 1 and are not handed out again after a removal, so a late remove cannot hit a
  // newer handler.
  int id = r.nextId++;
  r.handlers.emplace_back(id, std::move(handler));
  return id;
}

int TestResponder::install(std::string method, std::string urlPrefix, Response response) {
  return install([method = std::move(method), urlPrefix = std::move(urlPrefix),
                  response = std::move(response)](const URLRequest& request) -> std::optional<Response> {
    if (!method.empty() && method != request.httpMethod()) return std::nullopt;
    // rfind with position 0 matches only at the start of the URL. An empty prefix matches every
    // URL.
    if (request.url().absoluteString().rfind(urlPrefix, 0) != 0) return std::nullopt;
    return response;
  });
}

void TestResponder::remove(int id) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase_if(r.handlers, [id](const auto& h) { return h.first == id; });
}

void TestResponder::removeAll() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.handlers.clear();
  r.answered.clear();
}

bool TestResponder::hasHandlers() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return !r.handlers.empty();
}

std::optional<TestResponder::Response> TestResponder::respond(const URLRequest& request) {
  // Handlers are copied, newest first, and called without the lock, so a handler may install or
  // remove others. One removed meanwhile may still be asked by this call.
  std::vector<Handler> handlers;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.handlers.empty()) return std::nullopt;
    for (auto it = r.handlers.rbegin(); it != r.handlers.rend(); ++it) handlers.push_back(it->second);
  }
  for (auto& h : handlers) {
    if (auto response = h(request)) {
      auto& r = registry();
      std::lock_guard lock(r.mutex);
      r.answered.push_back(request);
      return response;
    }
  }
  return std::nullopt;
}

std::vector<URLRequest> TestResponder::answeredRequests() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.answered;
}

void TestResponder::clearAnsweredRequests() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.answered.clear();
}

}  // namespace platform::net
