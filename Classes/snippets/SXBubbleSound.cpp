/*
 * Writes the built-in sound to a temporary file, registers that file with the system-sound service
 * and plays it on request. The constructor acquires file, sound ID and termination observer, and
 * the destructor gives all three back. The shared instance is held in a function-local static that
 * the termination notice empties.
 */
#include "SXBubbleSound.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "SXBubbleSoundData.h"
#include "SXEngine.h"
#include "SXLogging.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"

namespace veltrin {

using platform::foundation::NotificationCenter;
using platform::ui::SystemSound;

namespace {

std::shared_ptr<SXBubbleSound>& shared() {
  static std::shared_ptr<SXBubbleSound> instance;
  return instance;
}

// write() may take fewer bytes than asked, so the loop moves on by n until none are left. A signal
// that interrupts it (EINTR) is retried; another error ends it with errno set for the caller's log
// line.
bool writeAll(int fd, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= std::size_t(n);
  }
  return true;
}

}  // namespace

std::shared_ptr<SXBubbleSound> SXBubbleSound::bubbleSound() {
  auto& instance = shared();
  if (!instance) instance = std::make_shared<SXBubbleSound>();
  return instance;
}

// mkstemp makes the file with a name no one can predict and mode 0600, in the program's own tmp folder.
SXBubbleSound::SXBubbleSound() {
  std::string pattern = platform::foundation::Paths::temporaryDirectory() + "/" + sx::kTemporaryFilePrefix + ".XXXXXXXX";
  // mkstemp replaces the X's in pattern itself, so path_ can only be taken from it afterwards. On
  // failure path_ stays empty and the destructor has no file to delete.
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    SXLog(std::string("Error creating bubble sound file: ") + std::strerror(errno));
  } else {
    path_ = pattern;
    if (!writeAll(fd, kSXBubbleSoundBytes, kSXBubbleSoundSize))
      SXLog(std::string("Error writing bubble sound file: ") + std::strerror(errno));
    ::close(fd);
  }
  int status = SystemSound::createSystemSoundID(path_, soundID_);
  if (status != SystemSound::kNoError) {
    // Zero marks "no sound": bloop() then does nothing and the destructor disposes of nothing.
    soundID_ = 0;
    SXLog(platform::foundation::text::format("AudioServicesCreateSystemSoundID error: %d", status));
  }
  terminateToken_ = NotificationCenter::defaultCenter().addObserver(
      this, platform::ui::Application::kWillTerminateNotification, nullptr,
      [](const platform::foundation::Notification&) { SXBubbleSound::appWillTerminate(); });
}

SXBubbleSound::~SXBubbleSound() {
  NotificationCenter::defaultCenter().removeObserver(terminateToken_);
  if (!path_.empty() && ::unlink(path_.c_str()) != 0)
    SXLog(std::string("Error deleting bubble sound file: ") + std::strerror(errno));
  if (soundID_) SystemSound::disposeSystemSoundID(soundID_);
}

void SXBubbleSound::bloop() {
  if (soundID_) SystemSound::playSystemSound(soundID_);
}

// The object and its file go only when the last holder of a pointer from bubbleSound() lets go.
void SXBubbleSound::appWillTerminate() { shared().reset(); }

}  // namespace veltrin
