/*
 * Turns an HTTP request into checked parameters and writes the reply in the service's formats. A
 * multipart body passes through two steps: holdMultipartBody disguises its type before the server
 * reads it, and readForm later parses the plain bytes. From then on has, param and method look in
 * the query or form parameters first and in the multipart fields second. Number parsing is strict,
 * and paging and cursor fall back to defaults instead of failing.
 */
#include "ApiCall.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "AsciiCase.h"

namespace veltrin::service {

void ApiCall::holdMultipartBody(httplib::Request& request) {
  request.headers.erase(kMultipartTypeHeader);  // only the server sets it
  auto type = request.headers.find("Content-Type");
  if (type == request.headers.end() || !MultipartForm::isMultipart(type->second)) return;
  // Copied first, because erasing the header destroys the string that the iterator refers to.
  std::string original = type->second;
  request.headers.erase(type);
  request.headers.emplace("Content-Type", "application/octet-stream");
  request.headers.emplace(kMultipartTypeHeader, original);
}

std::string ApiCall::contentTypeOf(const httplib::Request& request) {
  if (request.has_header(kMultipartTypeHeader)) return request.get_header_value(kMultipartTypeHeader);
  return request.get_header_value("Content-Type");
}

// Until this has run, multipart fields are invisible to has, param and method, including a
// "_method" sent that way.
bool ApiCall::readForm(std::string* error) {
  if (!request_.has_header(kMultipartTypeHeader)) return true;
  return form_.parse(request_.body, MultipartForm::boundaryOf(request_.get_header_value(kMultipartTypeHeader)), error);
}

ApiCall::ApiCall(const httplib::Request& request, httplib::Response& response, bool secure)
    : request_(request), response_(response), secure_(secure) {}

const std::string& ApiCall::capture(size_t index) const {
  // Static, so that the reference returned for an index out of range stays valid after the call.
  static const std::string kEmpty;
  return index < captures_.size() ? captures_[index] : kEmpty;
}

bool ApiCall::has(const std::string& name) const {
  if (request_.has_param(name.c_str())) return true;
  const auto* field = form_.find(name);
  return field && !field->filename;
}

std::string ApiCall::param(const std::string& name) const {
  if (request_.has_param(name.c_str())) return request_.get_param_value(name.c_str());
  const auto* field = form_.find(name);
  if (field && !field->filename) return field->content;
  return {};
}

std::string ApiCall::method() const {
  if (request_.method == "POST" && has("_method")) {
    // Letter case does not matter, so "delete" gives DELETE; any other value, such as "GET",
    // leaves the request a POST.
    std::string m = asciiUppercase(param("_method"));
    if (m == "DELETE" || m == "PUT") return m;
  }
  return request_.method;
}

bool ApiCall::parseId(const std::string& text, uint64_t* id) {
  // The digit check comes first because stoull would accept leading spaces and signs, even "-1".
  // The largest 64-bit id, 18446744073709551615, has 20 digits.
  if (text.empty() || text.size() > 20 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return false;
  }
  try {
    *id = std::stoull(text);
  } catch (...) {
    // Twenty digits can still overflow, as 99999999999999999999 does; the caller's id then keeps
    // its old value.
    return false;
  }
  return true;
}

bool ApiCall::parseSigned(const std::string& text, int64_t* value) {
  // Twenty characters just hold the lowest value, -9223372036854775808. A lone "-" is refused
  // below, since start then equals the size.
  if (text.empty() || text.size() > 20) return false;
  size_t start = text[0] == '-' ? 1 : 0;
  if (start == text.size() ||
      !std::all_of(text.begin() + static_cast<long>(start), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return false;
  }
  try {
    *value = std::stoll(text);
  } catch (...) {
    return false;
  }
  return true;
}

Paging ApiCall::paging(int defaultCount, int maxCount) const {
  Paging paging;
  paging.count = defaultCount;
  uint64_t id = 0;
  if (parseId(param("since_id"), &id)) paging.sinceId = id;
  if (parseId(param("max_id"), &id)) paging.maxId = id;
  int64_t number = 0;
  // The first name that holds a number wins: count=abc with per_page=50 gives 50.
  for (const char* name : {"count", "per_page", "rpp"}) {
    if (parseSigned(param(name), &number)) {
      // Clamped while still 64 bits wide, so a huge number cannot wrap in the cast. With maxCount
      // 200, 0 becomes 1 and 500 becomes 200. maxCount must be at least 1.
      paging.count = static_cast<int>(std::clamp<int64_t>(number, 1, maxCount));
      break;
    }
  }
  if (parseSigned(param("page"), &number)) paging.page = static_cast<int>(std::clamp<int64_t>(number, 1, 100000));
  return paging;
}

int64_t ApiCall::cursor() const {
  int64_t value = -1;
  if (!parseSigned(param("cursor"), &value)) value = -1;
  return value;
}

void ApiCall::json(const nlohmann::json& body, int status) {
  response_.status = status;
  // Invalid UTF-8 in a string is replaced; the default handler would throw instead.
  response_.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                        "application/json; charset=utf-8");
}

void ApiCall::jsonText(std::string body, int status) {
  response_.status = status;
  response_.body = std::move(body);  // a page of statuses is large: no copy
  // Headers are a multimap, so a type set earlier would otherwise be sent beside the new one.
  response_.headers.erase("Content-Type");
  response_.set_header("Content-Type", "application/json; charset=utf-8");
}

void ApiCall::notModified() {
  response_.status = 304;
  response_.body.clear();
  response_.headers.erase("Content-Type");
}

void ApiCall::error(int status, const std::string& message) {
  json({{"error", message}, {"request", request_.path}}, status);
}

void ApiCall::text(const std::string& body, const std::string& contentType, int status) {
  response_.status = status;
  response_.set_content(body, contentType.c_str());
}

}  // namespace veltrin::service
