/*
 * Puts the process in a named C locale while an object lives, then restores that and the calling
 * thread's own locale. uselocale acts on the calling thread, so the object must end on the thread
 * that made it.
 */
#include "support/ScopedLocale.h"

#include <locale.h>

#include <clocale>

namespace veltrin::testing {

ScopedLocale::ScopedLocale(const std::string& name) : name_(name) {
  // A null name only asks; the answer is copied because a later setlocale may overwrite it.
  const char* current = std::setlocale(LC_ALL, nullptr);
  previous_ = current ? current : "C";
  // The thread follows the process's locale while the scope lasts, whatever it had set for itself.
  previousThreadLocale_ = uselocale(LC_GLOBAL_LOCALE);
  active_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
  // A failed setlocale changes nothing, so only the thread's locale needs putting back.
  if (!active_) {
    uselocale(static_cast<locale_t>(previousThreadLocale_));
    previousThreadLocale_ = nullptr;
  }
}

ScopedLocale::~ScopedLocale() {
  if (!active_) return;
  std::setlocale(LC_ALL, previous_.c_str());
  uselocale(static_cast<locale_t>(previousThreadLocale_));
}

std::string ScopedLocale::skipReason() const {
  return "the locale " + name_ + " is not generated here (scripts/install-deps generates it)";
}

const std::vector<std::string>& ScopedLocale::people() {
  static const std::vector<std::string> names = {"C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8"};
  return names;
}

std::string ScopedLocale::testName(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = '_';
  return out;
}

}  // namespace veltrin::testing
