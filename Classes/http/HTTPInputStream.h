#pragma once
// The stream every request body is sent from, over a file or over bytes in memory. Each read counts
// against the engine's bandwidth budget and, while requests are throttled, reads only what the budget
// allows. Reads of all body streams are serialised.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/net/HTTPBodySource.h"

namespace veltrin {

class HTTPRequest;

class HTTPInputStream : public platform::net::HTTPBodySource {
 public:
  static std::shared_ptr<HTTPInputStream> inputStreamWithFileAtPath(const std::string& path,
                                                                   std::weak_ptr<HTTPRequest> request);
  static std::shared_ptr<HTTPInputStream> inputStreamWithData(std::shared_ptr<const platform::foundation::Data> data,
                                                             std::weak_ptr<HTTPRequest> request);
  ~HTTPInputStream() override;
  HTTPInputStream(const HTTPInputStream&) = delete;
  HTTPInputStream& operator=(const HTTPInputStream&) = delete;

  long long read(std::uint8_t* buffer, std::size_t maxLength) override;
  void open() override;
  void close() override;

  std::shared_ptr<HTTPRequest> request() const { return request_.lock(); }
  void setRequest(std::weak_ptr<HTTPRequest> request) { request_ = std::move(request); }

 private:
  HTTPInputStream() = default;
  long long readWrapped(std::uint8_t* buffer, std::size_t length);

  std::string path_;
  std::FILE* file_ = nullptr;
  bool fileFailed_ = false;
  std::shared_ptr<const platform::foundation::Data> data_;
  std::size_t offset_ = 0;
  std::weak_ptr<HTTPRequest> request_;
};

}  // namespace veltrin
