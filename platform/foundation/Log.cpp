/*
 * Writes a message and its newline to stderr under one mutex, so concurrent calls cannot mix their
 * lines.
 */
#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace platform::foundation {

void log(std::string_view message) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  std::fwrite(message.data(), 1, message.size(), stderr);
  std::fputc('\n', stderr);
}

}  // namespace platform::foundation
