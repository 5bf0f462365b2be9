#pragma once
// Runs a stretch of a test in a person's locale: the process's C library locale (what the window's start
// takes with setlocale), and the calling thread's, both set back as they were when the scope ends.
//
//   ScopedLocale locale(GetParam());
//   if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());  // support/SkipOutsideCI.h
#include <string>
#include <vector>

namespace veltrin::testing {

class ScopedLocale {
 public:
  explicit ScopedLocale(const std::string& name);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  // False when the C library lacks the locale (not generated): nothing was changed.
  bool active() const { return active_; }
  std::string skipReason() const;

  // The locales data is checked in: C's own, two with a decimal comma, and Turkish case rules.
  static const std::vector<std::string>& people();
  // "de_DE.UTF-8" as a test name part: "de_DE_UTF_8".
  static std::string testName(const std::string& name);

 private:
  std::string name_;
  std::string previous_;
  void* previousThreadLocale_ = nullptr;
  bool active_ = false;
};

}  // namespace veltrin::testing
