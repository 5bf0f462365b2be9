/*
 * Writes log messages when a stored preference allows it. Both switches are read from the
 * preference file on first use and then answered from memory; the setters update memory and file
 * together.
 */
#include "SXLogging.h"

#include <memory>
#include <mutex>
#include <string>

#include "SXEngine.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"

namespace veltrin {

using platform::foundation::UserDefaults;

namespace {

// The read marks tell a switch known to be off from one not yet looked up.
struct LogState {
  bool enabled = false;
  bool chatty = false;
  bool enabledRead = false;
  bool chattyRead = false;
};

std::unique_ptr<UserDefaults>& preferenceStore() {
  static std::unique_ptr<UserDefaults> defaults;
  return defaults;
}

LogState& state() {
  static LogState s;
  return s;
}

// The reference parameters point into state(), so the answer is remembered there.
bool readFlag(const char* key, bool& flag, bool& read) {
  if (!read) {
    auto value = SXLogging::preferences().objectForKey(key);
    if (!value.isNull() && value.boolValue()) flag = true;
    read = true;
  }
  return flag;
}

}  // namespace

SXLogging& SXLogging::logger() {
  static SXLogging instance;
  return instance;
}

// The path is worked out at every call, so a changed data home gets a new store; references to the
// old one then dangle.
UserDefaults& SXLogging::preferences() {
  auto& defaults = preferenceStore();
  std::string path = platform::foundation::Paths::dataHome() + "/" + sx::kPreferencesFileName;
  if (!defaults || defaults->path() != path) defaults = std::make_unique<UserDefaults>(path);
  return *defaults;
}

// Clears switches and store together, so the next query reads the file again.
void SXLogging::forgetPreferences() {
  state() = LogState();
  preferenceStore().reset();
}

void SXLogging::setLoggingEnabled(bool enabled) {
  state().enabled = enabled;
  state().enabledRead = true;
  preferences().setBool(enabled, "SXLogEnabled");
}

void SXLogging::setChattyLoggingEnabled(bool enabled) {
  state().chatty = enabled;
  state().chattyRead = true;
  preferences().setBool(enabled, "SXLogChatty");
}

bool SXLogging::loggingEnabled() const { return SXLogEnabled(); }

bool SXLogging::chattyLoggingEnabled() const { return SXLogEnabledChatty(); }

bool SXLogEnabled() { return readFlag("SXLogEnabled", state().enabled, state().enabledRead); }

bool SXLogEnabledChatty() { return readFlag("SXLogChatty", state().chatty, state().chattyRead); }

void SXLog(std::string_view message) {
  if (!SXLogEnabled()) return;
  std::string doubled;
  doubled.reserve(message.size());
  for (char c : message) {
    doubled += c;
    // "50%" is handed on as "50%%".
    if (c == '%') doubled += '%';
  }
  platform::foundation::log(doubled);
}

}  // namespace veltrin
