#pragma once
// The engine's console log: off unless "SXLogEnabled" is set in the engine's own preference domain.
#include <string_view>

#include "platform/foundation/UserDefaults.h"

namespace veltrin {

class SXLogging {
 public:
  static SXLogging& logger();

  void setLoggingEnabled(bool enabled);
  void setChattyLoggingEnabled(bool enabled);
  bool loggingEnabled() const;
  bool chattyLoggingEnabled() const;

  // The engine's preference domain, kept in its own file in the data home (reopened when the data home
  // moves, as it does between tests).
  static platform::foundation::UserDefaults& preferences();
  // Forgets the flags read so far, so the next query reads the preferences again (tests).
  static void forgetPreferences();
};

bool SXLogEnabled();
bool SXLogEnabledChatty();
// Writes `message` to the console when logging is on, every "%" doubled.
void SXLog(std::string_view message);

}  // namespace veltrin
