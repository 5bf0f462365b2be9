/*
 * Inflates a compressed body piece by piece through one zlib stream that lives across decode()
 * calls. decode() hands each piece to run(), which appends the output and counts it against the
 * cap. A "deflate" body that fails before giving output is retried once as raw deflate. Once the
 * end marker is seen, ended_ turns later calls into no-ops and makes finish() true.
 */
#include "ContentDecoder.h"

#include <zlib.h>

#include "AsciiText.h"

namespace platform::net {

std::unique_ptr<ContentDecoder> ContentDecoder::forEncoding(std::string_view contentEncoding,
                                                            std::uint64_t maxOutputBytes) {
  std::string_view e = ascii::trim(contentEncoding);
  if (ascii::equalsIgnoringCase(e, "gzip") || ascii::equalsIgnoringCase(e, "x-gzip")) {
    return std::unique_ptr<ContentDecoder>(new ContentDecoder(false, maxOutputBytes));
  }
  if (ascii::equalsIgnoringCase(e, "deflate")) {
    return std::unique_ptr<ContentDecoder>(new ContentDecoder(true, maxOutputBytes));
  }
  return nullptr;
}

ContentDecoder::ContentDecoder(bool deflate, std::uint64_t maxOutputBytes)
    : stream_(std::make_unique<z_stream>()), deflate_(deflate), maxOutput_(maxOutputBytes) {
  // 15 + 32 detects a gzip or zlib header by itself.
  inflateInit2(stream_.get(), 15 + 32);
}

ContentDecoder::~ContentDecoder() { inflateEnd(stream_.get()); }

ContentDecoder::Result ContentDecoder::decode(const std::uint8_t* data, std::size_t length, foundation::Data& out) {
  if (ended_) return Result::Ok;  // bytes after the end of the compressed stream are ignored
  Result r = run(data, length, out);
  // With started_ false nothing has reached `out`, so feeding the same bytes again can't duplicate
  // output.
  if (r == Result::Corrupt && deflate_ && !started_ && !triedRaw_) {
    // Some servers send "deflate" without the zlib wrapper.
    triedRaw_ = true;
    inflateEnd(stream_.get());
    *stream_ = z_stream{};
    // Negative window bits select raw deflate, with no header or checksum expected.
    inflateInit2(stream_.get(), -15);
    return run(data, length, out);
  }
  return r;
}

ContentDecoder::Result ContentDecoder::run(const std::uint8_t* data, std::size_t length, foundation::Data& out) {
  stream_->next_in = const_cast<Bytef*>(data);
  stream_->avail_in = static_cast<uInt>(length);
  std::uint8_t chunk[32 * 1024];
  while (stream_->avail_in > 0 && !ended_) {
    stream_->next_out = chunk;
    stream_->avail_out = sizeof chunk;
    int rc = inflate(stream_.get(), Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return Result::Corrupt;
    std::size_t produced = sizeof chunk - stream_->avail_out;
    if (produced > 0) started_ = true;
    produced_ += produced;
    // Tested before the append: with a cap of 40000, a first chunk of 32768 is kept and a second
    // full one is dropped at 65536.
    if (produced_ > maxOutput_) return Result::TooLarge;
    out.insert(out.end(), chunk, chunk + produced);
    if (rc == Z_STREAM_END) ended_ = true;
    // Z_BUF_ERROR means zlib could make no progress, not that the data is bad; looping again would
    // spin.
    if (rc == Z_BUF_ERROR && produced == 0) break;
  }
  return Result::Ok;
}

}  // namespace platform::net
