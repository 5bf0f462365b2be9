/*
 * Keeps a registry that maps sound IDs to file paths, along with a log of plays and the installed
 * player. Creating a sound only checks that its file opens and stores the path; playing looks the
 * path up, logs it and hands it to the player.
 */
#include "platform/ui/SystemSound.h"

#include <fstream>
#include <map>
#include <mutex>

namespace platform::ui {

namespace {
struct Registry {
  std::mutex mutex;
  std::map<SystemSound::SoundID, std::string> sounds;
  SystemSound::SoundID nextID = 4096;
  std::vector<std::string> played;
  SystemSound::Player player;
};

Registry& registry() {
  // Never destroyed: sounds held by objects that live to the program's end are disposed after statics go.
  static Registry* instance = new Registry;
  return *instance;
}
}  // namespace

int SystemSound::createSystemSoundID(const std::string& path, SoundID& id) {
  std::ifstream file(path, std::ios::binary);
  // A failure leaves the caller's id untouched.
  if (path.empty() || !file.good()) return kFileNotFound;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  id = r.nextID++;
  r.sounds[id] = path;
  return kNoError;
}

void SystemSound::playSystemSound(SoundID id) {
  auto& r = registry();
  std::string path;
  Player player;
  {
    std::lock_guard lock(r.mutex);
    auto it = r.sounds.find(id);
    if (it == r.sounds.end()) return;
    r.played.push_back(it->second);
    path = it->second;
    player = r.player;
  }
  if (player) player(path);
}

void SystemSound::setPlayer(Player player) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.player = std::move(player);
}

int SystemSound::disposeSystemSoundID(SoundID id) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // Disposing of an ID a second time finds nothing to erase and answers kFileNotFound.
  return r.sounds.erase(id) ? kNoError : kFileNotFound;
}

bool SystemSound::exists(SoundID id) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.sounds.count(id) != 0;
}

const std::vector<std::string>& SystemSound::playedSounds() { return registry().played; }

void SystemSound::clearPlayedSounds() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.played.clear();
}

}  // namespace platform::ui
