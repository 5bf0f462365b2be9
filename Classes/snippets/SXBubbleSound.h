#pragma once
// The short sound played after an expansion. The system-sound service plays only files, so the sound
// kept in the executable is written once to a private temporary file, removed when the program ends.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/SystemSound.h"

namespace veltrin {

class SXBubbleSound {
 public:
  // The shared sound, made on first use and again after termination dropped it.
  static std::shared_ptr<SXBubbleSound> bubbleSound();

  SXBubbleSound();
  ~SXBubbleSound();
  SXBubbleSound(const SXBubbleSound&) = delete;
  SXBubbleSound& operator=(const SXBubbleSound&) = delete;

  void bloop();
  // Drops the shared instance (its file goes with it).
  static void appWillTerminate();

  const std::string& bubbleSoundPath() const { return path_; }
  platform::ui::SystemSound::SoundID bubbleSoundID() const { return soundID_; }

 private:
  std::string path_;
  platform::ui::SystemSound::SoundID soundID_ = 0;
  platform::foundation::NotificationCenter::Token terminateToken_ = 0;
};

}  // namespace veltrin
