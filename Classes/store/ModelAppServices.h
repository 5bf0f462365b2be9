#pragma once
// What the tweet, result and user objects and the status text view need of the application shell's
// shared state. The shell implements it and installs itself at launch; tests install a fake. Without an
// installed delegate, current() answers as a shell with no active account and the default settings.
// Used on the main thread (and by the loaders of an account switch, which only build tweets).
#include <optional>
#include <string>

#include "platform/graphics/Color.h"

namespace veltrin {

class ModelAppServices {
 public:
  static constexpr int kDefaultFontSize = 18;

  virtual ~ModelAppServices() = default;

  // The installed delegate, or nullptr.
  static ModelAppServices* getDelegate();
  // Installs (or, with nullptr, removes) the delegate. The caller keeps it alive while installed.
  static void setDelegate(ModelAppServices* delegate);
  // The installed delegate, else a built-in one with no account and default settings.
  static ModelAppServices& current();

  // Screen name of the active account; nullopt before an account is active.
  virtual std::optional<std::string> activeUsername() const { return std::nullopt; }
  // "@" and the active screen name; nullopt while no account is active.
  virtual std::optional<std::string> myMentionString() const { return std::nullopt; }
  // Tweet text size in whole points.
  virtual int fontSize() const { return kDefaultFontSize; }
  // 1 for the light look, anything else for the dark one.
  virtual int theTheme() const { return 0; }
  // Colour of tweet text in the current theme.
  virtual platform::graphics::Color CellFontColor2() const;
  // 0 in portrait, 1 in landscape.
  virtual int getCurrentOrientation() const { return 0; }
  // Routes a tapped run of a tweet's text: 0 a web link, 1 an "@" name, 2 a tag.
  virtual void showURL(const std::string& text, int type);
};

}  // namespace veltrin
