#pragma once
// One request as an endpoint sees it: its parameters, path captures, the signed-in user and the
// reply helpers that write the service's JSON and error formats.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MultipartForm.h"
#include "Records.h"

namespace veltrin::service {

class ApiCall {
 public:
  // The server hands multipart bodies to us unparsed (their writers are lenient, httplib is not): it
  // moves the request's Content-Type here and reads the body as plain bytes.
  static constexpr const char* kMultipartTypeHeader = "X-Veltrin-Multipart-Type";
  // Call on every request before routing, so that httplib leaves a multipart body to us.
  static void holdMultipartBody(httplib::Request& request);
  // The Content-Type the client sent.
  static std::string contentTypeOf(const httplib::Request& request);

  ApiCall(const httplib::Request& request, httplib::Response& response, bool secure);

  const httplib::Request& request() const { return request_; }
  httplib::Response& response() { return response_; }
  bool secure() const { return secure_; }

  std::vector<std::string>& captures() { return captures_; }
  const std::string& capture(size_t index) const;

  std::optional<UserRecord>& viewer() { return viewer_; }
  std::optional<int64_t> viewerId() const { return viewer_ ? std::optional<int64_t>(viewer_->id) : std::nullopt; }

  // Reads a multipart body; false with a reason when it is malformed. Other bodies read as empty forms.
  bool readForm(std::string* error);
  const MultipartForm& form() const { return form_; }
  // A part of the multipart body, with or without a file name.
  const MultipartForm::Part* part(const std::string& name) const { return form_.find(name); }

  bool has(const std::string& name) const;
  // A query or form parameter, or a multipart part without a file name.
  std::string param(const std::string& name) const;
  // The request's method, with the POST form's "_method" override applied.
  std::string method() const;

  // Paging parameters, with the service's limits (count 1..maxCount, page >= 1).
  Paging paging(int defaultCount, int maxCount) const;
  // A cursor parameter: -1 (or absent) is the first page.
  int64_t cursor() const;

  void json(const nlohmann::json& body, int status = 200);
  // A reply body that is JSON text already.
  void jsonText(std::string body, int status = 200);
  void error(int status, const std::string& message);
  // 304: the client's copy is current; no body.
  void notModified();
  void text(const std::string& body, const std::string& contentType, int status = 200);

  // Parses an unsigned 64-bit id; false for anything but plain decimal digits.
  static bool parseId(const std::string& text, uint64_t* id);
  static bool parseSigned(const std::string& text, int64_t* value);

 private:
  const httplib::Request& request_;
  httplib::Response& response_;
  bool secure_;
  std::vector<std::string> captures_;
  MultipartForm form_;
  std::optional<UserRecord> viewer_;
};

}  // namespace veltrin::service
