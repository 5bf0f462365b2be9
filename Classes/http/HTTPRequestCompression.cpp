// gzip and deflate with zlib: bodies in memory and files, both ways. Inflated output is capped, so a
// small hostile reply cannot fill memory or disk; the in-memory buffer grows geometrically.
#include <zlib.h>

#include <algorithm>
#include <atomic>

#include "HTTPRequest.h"

namespace veltrin {

namespace {

// zlib encodes the header format in the window size: 15 bits for 32 KB, plus 32 to detect the
// header gives 47, and plus 16 for gzip gives 31. Raw deflate data without a header is refused.
constexpr int kInflateWindowBits = 47;  // 32 KB window, zlib or gzip header detected
constexpr int kDeflateWindowBits = 31;  // 32 KB window, gzip header and trailer
constexpr int kMemoryLevel = 8;
constexpr std::size_t kChunk = 16384;

// One cap for the process. Each inflation reads it once at its start, so a change affects later
// calls and not running ones. A cap of 0 does not mean unlimited: it refuses any output.
std::atomic<std::uint64_t>& inflateCap() {
  static std::atomic<std::uint64_t> cap{HTTPRequest::kDefaultMaximumInflatedBytes};
  return cap;
}

}  // namespace

std::uint64_t HTTPRequest::maximumInflatedBytes() { return inflateCap(); }
void HTTPRequest::setMaximumInflatedBytes(std::uint64_t bytes) { inflateCap() = bytes; }

// Empty input comes back as empty output. Damaged or cut-off data, or output beyond the cap, gives
// nullopt and no partial result.
std::optional<HTTPRequest::Data> HTTPRequest::uncompressZippedData(const Data& compressed) {
  if (compressed.empty()) return compressed;
  z_stream stream{};
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(std::min<std::size_t>(compressed.size(), UINT32_MAX));
  if (inflateInit2(&stream, kInflateWindowBits) != Z_OK) return std::nullopt;
  const std::uint64_t cap = maximumInflatedBytes();
  // Starts at one and a half times the input and doubles when full, with kChunk as the least new
  // size, never above the cap. For 1000 bytes the sizes are 1500, 16384, 32768 and so on.
  Data output(static_cast<std::size_t>(std::min<std::uint64_t>(cap, compressed.size() + compressed.size() / 2)));
  std::size_t produced = 0;
  bool ended = false;
  bool failed = false;
  while (!ended) {
    if (produced == output.size()) {
      if (output.size() >= cap) {
        failed = true;
        break;
      }
      output.resize(static_cast<std::size_t>(std::min<std::uint64_t>(cap, std::max<std::size_t>(output.size() * 2, kChunk))));
    }
    stream.next_out = output.data() + produced;
    stream.avail_out = static_cast<uInt>(std::min<std::size_t>(output.size() - produced, UINT32_MAX));
    int status = inflate(&stream, Z_SYNC_FLUSH);
    produced = output.size() - stream.avail_out;
    if (status == Z_STREAM_END) {
      ended = true;
    } else if (status != Z_OK) {
      failed = true;
      break;
    }
  }
  bool closed = inflateEnd(&stream) == Z_OK;
  if (!closed || !ended || failed) return std::nullopt;
  output.resize(produced);
  return output;
}

std::optional<HTTPRequest::Data> HTTPRequest::compressData(const Data& uncompressed) {
  if (uncompressed.empty()) return uncompressed;
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kDeflateWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  stream.next_in = const_cast<Bytef*>(uncompressed.data());
  stream.avail_in = static_cast<uInt>(uncompressed.size());
  Data output(kChunk);
  std::size_t produced = 0;
  for (;;) {
    if (produced == output.size()) output.resize(output.size() + kChunk);
    stream.next_out = output.data() + produced;
    stream.avail_out = static_cast<uInt>(output.size() - produced);
    deflate(&stream, Z_FINISH);
    produced = output.size() - stream.avail_out;
    // Free space left after Z_FINISH means that everything is written. For 40000 compressed bytes
    // the buffer grows from 16384 to 32768 to 49152, and the loop stops with 9152 free.
    if (stream.avail_out != 0) break;
  }
  deflateEnd(&stream);
  output.resize(produced);
  return output;
}

// Returns Z_OK, a zlib error code, or -1 for a read or write error. Both files stay open for the
// caller to close.
int HTTPRequest::uncompressZippedDataFromSource(std::FILE* source, std::FILE* destination) {
  z_stream stream{};
  int status = inflateInit2(&stream, kInflateWindowBits);
  if (status != Z_OK) return status;
  const std::uint64_t cap = maximumInflatedBytes();
  unsigned char in[kChunk];
  unsigned char out[kChunk];
  do {
    stream.avail_in = static_cast<uInt>(std::fread(in, 1, kChunk, source));
    if (std::ferror(source)) {
      inflateEnd(&stream);
      return -1;
    }
    // Input ended before the stream did, which the last line reports as Z_DATA_ERROR. An empty
    // file ends here too, unlike empty data in memory.
    if (stream.avail_in == 0) break;
    stream.next_in = in;
    // A full output buffer may mean that more is pending from the same input, so inflate is
    // repeated until it leaves room.
    do {
      stream.avail_out = kChunk;
      stream.next_out = out;
      status = inflate(&stream, Z_NO_FLUSH);
      if (status == Z_NEED_DICT) status = Z_DATA_ERROR;
      if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) {
        inflateEnd(&stream);
        return status;
      }
      std::size_t have = kChunk - stream.avail_out;
      if (std::fwrite(out, 1, have, destination) != have || std::ferror(destination)) {
        inflateEnd(&stream);
        return -1;
      }
      // Checked after the write, so the file can exceed the cap by up to one chunk before the call
      // fails.
      if (stream.total_out > cap) {
        inflateEnd(&stream);
        return Z_MEM_ERROR;
      }
    } while (stream.avail_out == 0);
  } while (status != Z_STREAM_END);
  inflateEnd(&stream);
  return status == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
}

int HTTPRequest::compressDataFromSource(std::FILE* source, std::FILE* destination) {
  z_stream stream{};
  int status = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kDeflateWindowBits, kMemoryLevel,
                            Z_DEFAULT_STRATEGY);
  if (status != Z_OK) return status;
  unsigned char in[kChunk];
  unsigned char out[kChunk];
  int flush = Z_NO_FLUSH;
  do {
    stream.avail_in = static_cast<uInt>(std::fread(in, 1, kChunk, source));
    if (std::ferror(source)) {
      deflateEnd(&stream);
      return -1;
    }
    // If the size is an exact multiple of kChunk, the end shows only on a further read of 0 bytes,
    // and that empty round finishes the stream. An empty source therefore still yields a valid
    // gzip file.
    flush = std::feof(source) ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = in;
    do {
      stream.avail_out = kChunk;
      stream.next_out = out;
      status = deflate(&stream, flush);
      if (status == Z_STREAM_ERROR) {
        deflateEnd(&stream);
        return status;
      }
      std::size_t have = kChunk - stream.avail_out;
      if (std::fwrite(out, 1, have, destination) != have || std::ferror(destination)) {
        deflateEnd(&stream);
        return -1;
      }
    } while (stream.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&stream);
  return status == Z_STREAM_END ? Z_OK : Z_STREAM_ERROR;
}

namespace {

template <typename Work>
int fileToFile(const std::string& sourcePath, const std::string& destinationPath, int cannotCreate, Work work) {
  // Opening for writing empties an existing destination even if the source then proves missing, so
  // the two paths must differ. After a failure the destination stays on disk.
  std::FILE* destination = std::fopen(destinationPath.c_str(), "wb");
  if (!destination) return cannotCreate;
  std::FILE* source = std::fopen(sourcePath.c_str(), "rb");
  if (!source) {
    std::fclose(destination);
    return -1;
  }
  int status = work(source, destination);
  std::fclose(source);
  // Buffered bytes may be written only on closing, so a failure here turns success into -1; an
  // earlier error code is kept.
  if (std::fclose(destination) != 0 && status == 0) status = -1;
  return status;
}

}  // namespace

int HTTPRequest::uncompressZippedDataFromFile(const std::string& sourcePath, const std::string& destinationPath) {
  // Here 1 tells that the destination could not be created; the worker itself does not return 1,
  // because it maps Z_STREAM_END to Z_OK.
  return fileToFile(sourcePath, destinationPath, 1, uncompressZippedDataFromSource);
}

int HTTPRequest::compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath) {
  return fileToFile(sourcePath, destinationPath, -1, compressDataFromSource);
}

}  // namespace veltrin
