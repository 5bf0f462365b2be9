#pragma once
// One request as an endpoint sees it: its parameters, path captures, the signed-in user and the
// reply helpers that write the service's JSON and error formats.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Records.h"

namespace veltrin::service {

class ApiCall {
 public:
  ApiCall(const httplib::Request& request, httplib::Response& response, bool secure);

  const httplib::Request& request() const { return request_; }
  httplib::Response& response() { return response_; }
  bool secure() const { return secure_; }

  std::vector<std::string>& captures() { return captures_; }
  const std::string& capture(size_t index) const;

  std::optional<UserRecord>& viewer() { return viewer_; }
  std::optional<int64_t> viewerId() const { return viewer_ ? std::optional<int64_t>(viewer_->id) : std::nullopt; }

  bool has(const std::string& name) const;
  std::string param(const std::string& name) const;
  // The request's method, with the POST form's "_method" override applied.
  std::string method() const;

  // Paging parameters, with the service's limits (count 1..maxCount, page >= 1).
  Paging paging(int defaultCount, int maxCount) const;
  // A cursor parameter: -1 (or absent) is the first page.
  int64_t cursor() const;

  void json(const nlohmann::json& body, int status = 200);
  void error(int status, const std::string& message);
  void text(const std::string& body, const std::string& contentType, int status = 200);

  // Parses an unsigned 64-bit id; false for anything but plain decimal digits.
  static bool parseId(const std::string& text, uint64_t* id);
  static bool parseSigned(const std::string& text, int64_t* value);

 private:
  const httplib::Request& request_;
  httplib::Response& response_;
  bool secure_;
  std::vector<std::string> captures_;
  std::optional<UserRecord> viewer_;
};

}  // namespace veltrin::service
