#pragma once
// The console log (stderr), used only where the system is documented to log. Never pass secrets.
#include <string_view>

namespace platform::foundation {

void log(std::string_view message);

}  // namespace platform::foundation
