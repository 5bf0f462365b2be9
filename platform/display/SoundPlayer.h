#pragma once
// Makes system sounds heard: the file is decoded by us (PcmSound) and its samples played by GStreamer
// (appsrc → audioconvert → audioresample → the desktop's audio sink, or another sink such as fakesink
// in tests). Each sound plays in a pipeline of its own, torn down at its end or error; a file that does
// not decode plays nothing. Bus messages arrive through GLib's main context, which the window host turns.
#include <functional>
#include <string>

namespace platform::display {

class SoundPlayer {
 public:
  // Makes SystemSound's plays heard (main thread). False when GStreamer cannot start.
  static bool install();
  // The same without starting GStreamer, which starts with the first sound instead: reading its plugin
  // registry would otherwise cost every start of the program, most of which play nothing at first.
  static void installDeferred();
  static void uninstall();
  // The sink element's factory name ("autoaudiosink" unless changed).
  static void setSink(const std::string& factoryName);
  // Plays `path`; false when it does not decode or the pipeline cannot be built.
  static bool play(const std::string& path, std::string* error = nullptr);
  // Told on the main run loop when a sound ends: whether it played to its end (tests).
  static void setFinishedHandler(std::function<void(const std::string& path, bool played)> handler);
  // Sounds still playing.
  static int playingCount();
  // More at once than this are dropped: a burst of notices should not stack up pipelines.
  static constexpr int kMaxPlaying = 8;
};

}  // namespace platform::display
