#pragma once
// Short system sounds made from a sound file. Each play is recorded with the file it came from, so tests
// can see that a sound was played; the display installs a player that makes it heard.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

class SystemSound {
 public:
  using SoundID = std::uint32_t;
  // The status of create: 0 on success, the platform's file-not-found code when the file cannot be read.
  static constexpr int kNoError = 0;
  static constexpr int kFileNotFound = -43;

  // Makes a sound from the file at `path`; `id` receives its ID (never 0) on success.
  static int createSystemSoundID(const std::string& path, SoundID& id);
  // Plays it; an unknown or disposed ID plays nothing.
  static void playSystemSound(SoundID id);
  static int disposeSystemSoundID(SoundID id);
  static bool exists(SoundID id);

  // Hears each play after it is recorded (main thread); an empty one plays nothing.
  using Player = std::function<void(const std::string& path)>;
  static void setPlayer(Player player);

  // The files played, in order (tests).
  static const std::vector<std::string>& playedSounds();
  static void clearPlayedSounds();
};

}  // namespace platform::ui
