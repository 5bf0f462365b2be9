/*
 * Hands out a request body in chunks, from memory when bytes were given and otherwise from a file
 * opened at the first read. read() settles the chunk length and charges it to the shared bandwidth
 * count under one process-wide lock, then leaves the copying to readWrapped() once that lock is
 * released. Both sources give 0 at the end of the body, and a file that cannot be opened or read
 * gives -1.
 */
#include "HTTPInputStream.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "HTTPRequest.h"

namespace veltrin {

namespace {

std::mutex& readLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::shared_ptr<HTTPInputStream> HTTPInputStream::inputStreamWithFileAtPath(const std::string& path,
                                                                           std::weak_ptr<HTTPRequest> request) {
  std::shared_ptr<HTTPInputStream> stream(new HTTPInputStream());
  stream->path_ = path;
  stream->request_ = std::move(request);
  return stream;
}

std::shared_ptr<HTTPInputStream> HTTPInputStream::inputStreamWithData(
    std::shared_ptr<const platform::foundation::Data> data, std::weak_ptr<HTTPRequest> request) {
  std::shared_ptr<HTTPInputStream> stream(new HTTPInputStream());
  stream->data_ = std::move(data);
  stream->request_ = std::move(request);
  return stream;
}

HTTPInputStream::~HTTPInputStream() { close(); }

void HTTPInputStream::open() {
  // fileFailed_ makes a failed open final: later reads return -1 without trying the path again.
  if (path_.empty() || file_ || fileFailed_) return;
  file_ = std::fopen(path_.c_str(), "rb");
  fileFailed_ = file_ == nullptr;
}

void HTTPInputStream::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

long long HTTPInputStream::read(std::uint8_t* buffer, std::size_t maxLength) {
  std::size_t length = maxLength;
  {
    std::lock_guard lock(readLock());
    if (HTTPRequest::isBandwidthThrottled()) {
      std::uint64_t allowance = HTTPRequest::maxUploadReadLength();
      if (allowance < length) length = static_cast<std::size_t>(allowance);
      // With the allowance used up one byte is still asked for, because a result of 0 would look
      // like the end of the body.
      if (length == 0) length = 1;
      if (auto owner = request_.lock()) owner->performThrottling();
    }
    HTTPRequest::incrementBandwidthUsedInLastSecond(length);
  }
  return readWrapped(buffer, length);
}

long long HTTPInputStream::readWrapped(std::uint8_t* buffer, std::size_t length) {
  if (data_) {
    // With 10 bytes held and offset_ at 8, a read of 4 copies 2 and the next one returns 0.
    std::size_t n = std::min(length, data_->size() - offset_);
    if (n > 0) std::memcpy(buffer, data_->data() + offset_, n);
    offset_ += n;
    return static_cast<long long>(n);
  }
  open();
  if (!file_) return -1;
  std::size_t n = std::fread(buffer, 1, length, file_);
  if (n == 0 && std::ferror(file_)) return -1;
  return static_cast<long long>(n);
}

}  // namespace veltrin
