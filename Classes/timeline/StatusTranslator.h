#pragma once
// Translation of a status text through the outside web translation API, on the run loop: one request
// at a time, answered once with the translated text or with nothing (no reply, a time-out of 10 s on the
// clock, or a reply without a translated text). Cancelling means no answer at all.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Timer.h"
#include "platform/net/URLConnection.h"

namespace veltrin {

class StatusTranslator : public std::enable_shared_from_this<StatusTranslator> {
 public:
  static constexpr const char* kHostKey = "TranslationHost";
  static constexpr double kTimeout = 10.0;

  using Completion = std::function<void(std::optional<std::string> translated)>;

  // Starts the request of `text` from `source` ("" lets the service detect it) into `target`.
  static std::shared_ptr<StatusTranslator> translateText(const std::string& text, const std::string& source,
                                                         const std::string& target, Completion completion);
  ~StatusTranslator();
  void cancel();
  bool isRunning() const { return running_; }

  // The address of a request; the text goes in as a URI component.
  static std::string requestAddress(std::string_view text, std::string_view source, std::string_view target);
  // "host[:port]/prefix" of the translation service: the setting, else the stand-in's on the API host.
  static std::string translationHost();
  // The first of the user's preferred languages, else the locale's (LANG), else "en".
  static std::string targetLanguage();
  // The text with its decimal character references ("&#39;") replaced by the characters they name.
  static std::string translateCharacters(std::string_view text);
  // The translated text of a reply body, nullopt when the reply carries none.
  static std::optional<std::string> translatedTextOf(std::string_view body);

 private:
  class Receiver;
  StatusTranslator() = default;
  void finish(std::optional<std::string> translated);

  Completion completion_;
  std::shared_ptr<platform::net::URLConnection> connection_;
  std::shared_ptr<platform::foundation::Timer> timeout_;
  std::string body_;
  bool running_ = false;
};

}  // namespace veltrin
