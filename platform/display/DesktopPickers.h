#pragma once
// The desktop behind the platform's pickers and mail sheet. An image picker that appears opens a file
// chooser for images (and films when it takes them); the file is size-checked before it is read and
// decoded within the image limits, and anything that does not decode cancels the pick. A media picker
// opens a chooser of audio files whose tags (title, artist, album) GStreamer reads. A mail sheet hands
// its mail to the desktop as a mailto: address, or through xdg-email when it carries attachments, an HTML
// body as the text it reads as (MailBodyText), and
// closes as sent, or failed when a recipient is refused or nothing takes it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::display {

class DesktopPickers {
 public:
  enum class Kind { Image, ImageOrMovie, Audio };
  // Asks the person for a file of `kind`; `done` hears the path, or nothing when they cancel. The
  // desktop's chooser unless tests replace it.
  using Chooser = std::function<void(Kind kind, std::function<void(std::optional<std::string> path)> done)>;
  // Hands a mail over; false when nothing takes it. The desktop (GIO or xdg-email) unless replaced.
  using MailHandOver = std::function<bool(const std::string& mailto, const std::vector<std::string>& xdgEmailArguments)>;

  static void install();
  static void uninstall();
  static void setChooser(Chooser chooser);
  static void setMailHandOver(MailHandOver handOver);

  // Files bigger than this are not read as images.
  static constexpr std::size_t kMaxImageFileBytes = 20u << 20;
};

}  // namespace platform::display
