/*
 * One player shared by all callers, built on first use.
 */
#include "platform/ui/MusicPlayerController.h"

namespace platform::ui {

MusicPlayerController& MusicPlayerController::iPodMusicPlayer() {
  static MusicPlayerController player;
  return player;
}

}  // namespace platform::ui
