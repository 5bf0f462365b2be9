/*
 * Keeps one process-wide list of animation entries in a function-local static, built on first use;
 * the reference from entries() shows later records and clears.
 */
#include "platform/ui/AnimationLog.h"

namespace platform::ui {

namespace {
std::vector<AnimationLog::Entry>& log() {
  static std::vector<AnimationLog::Entry> entries;
  return entries;
}
}  // namespace

void AnimationLog::record(Entry entry) { log().push_back(std::move(entry)); }

const std::vector<AnimationLog::Entry>& AnimationLog::entries() { return log(); }

void AnimationLog::clear() { log().clear(); }

}  // namespace platform::ui
