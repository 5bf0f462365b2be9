#pragma once
// In-process answers for requests, for tests that need no sockets: while a handler is installed, URL
// connections and HTTP streams whose request it answers get its reply (or error) on the run loop instead
// of going to the network. Handlers are asked newest first.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HTTPHeaders.h"
#include "URLRequest.h"
#include "platform/foundation/Error.h"

namespace platform::net {

class TestResponder {
 public:
  struct Response {
    int statusCode = 200;
    HTTPHeaders headers;
    foundation::Data body;
    std::optional<foundation::Error> error;  // set: the load fails with it

    static Response text(int statusCode, std::string_view body, std::string_view contentType = "text/plain");
    static Response failure(foundation::Error error);
  };
  using Handler = std::function<std::optional<Response>(const URLRequest&)>;

  static int install(Handler handler);
  // Answers requests with `method` ("" for any) whose URL starts with `urlPrefix`.
  static int install(std::string method, std::string urlPrefix, Response response);
  static void remove(int id);
  static void removeAll();
  static bool hasHandlers();
  // The answer for a request, or nullopt when no handler takes it (then it goes to the network).
  static std::optional<Response> respond(const URLRequest& request);
  // Requests answered so far (oldest first), and forgetting them.
  static std::vector<URLRequest> answeredRequests();
  static void clearAnsweredRequests();

  // Installs a handler for the life of the scope.
  class Scope {
   public:
    explicit Scope(Handler handler) : id_(install(std::move(handler))) {}
    Scope(std::string method, std::string urlPrefix, Response response)
        : id_(install(std::move(method), std::move(urlPrefix), std::move(response))) {}
    ~Scope() { remove(id_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    int id_;
  };
};

}  // namespace platform::net
