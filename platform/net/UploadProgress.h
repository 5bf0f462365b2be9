#pragma once
// Progress of the large request bodies being sent, summed over every connection and stream in the
// process: the application shows a thin bar while any runs. Only bodies over kReportAbove take part;
// each has an entry from the moment it is sent until its load finishes, fails or is cancelled.
#include <cstdint>
#include <functional>

namespace platform::net {

class UploadProgress {
 public:
  static constexpr std::uint64_t kReportAbove = 256 * 1024;

  struct Totals {
    int uploads = 0;
    std::uint64_t sent = 0;
    std::uint64_t total = 0;
    double fraction() const { return total == 0 ? 0 : double(sent) / double(total); }
    bool operator==(const Totals&) const = default;
  };
  using Observer = std::function<void(const Totals& totals)>;

  // An entry for a body of `totalBytes`, or 0 (no entry) for a body of kReportAbove or less.
  static int begin(std::uint64_t totalBytes);
  // Bytes of the entry's body sent so far (capped at its total; never goes back). Entry 0 is ignored.
  static void update(int entry, std::uint64_t sentBytes);
  // Ends the entry; ending 0 or an ended entry does nothing.
  static void end(int entry);
  static Totals totals();
  static bool isActive() { return totals().uploads > 0; }
  // Observers are told on the main run loop, in order, with the totals after each change, from
  // whichever thread sends.
  static int addObserver(Observer observer);
  static void removeObserver(int id);
  // Drops every entry without telling observers (tests).
  static void reset();
};

}  // namespace platform::net
