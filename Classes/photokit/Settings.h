/*
 * Holds one account's settings as plain values, each with a getter and a setter and no checks
 * between them. The flags and the pin sit in atomics, so a load never sees a half-written value.
 * The optional texts have no such guard, and callers must keep writers of those apart from
 * readers.
 */
#pragma once
// The account settings. Fields start at zero or absent; scalar fields are read and written whole from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

class Settings {
 public:
  Settings() = default;
  // Not copyable, so a record is handed around by pointer or reference.
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // The debug text.
  std::string description() const;

  bool doNotTweetFavoritePhoto() const { return doNotTweetFavoritePhoto_.load(); }
  void setDoNotTweetFavoritePhoto(bool value) { doNotTweetFavoritePhoto_.store(value); }
  // The reference points into this record; copy the text if it must outlast a later setEmail.
  const std::optional<std::string>& email() const { return email_; }
  void setEmail(std::optional<std::string> value) { email_ = std::move(value); }
  bool hideViewingPatterns() const { return hideViewingPatterns_.load(); }
  void setHideViewingPatterns(bool value) { hideViewingPatterns_.store(value); }
  bool hideVotes() const { return hideVotes_.load(); }
  void setHideVotes(bool value) { hideVotes_.store(value); }
  const std::optional<std::string>& mapType() const { return mapType_; }
  void setMapType(std::optional<std::string> value) { mapType_ = std::move(value); }
  std::int64_t pin() const { return pin_.load(); }
  void setPin(std::int64_t value) { pin_.store(value); }
  bool shortenUrl() const { return shortenUrl_.load(); }
  void setShortenUrl(bool value) { shortenUrl_.store(value); }

 private:
  std::atomic<bool> doNotTweetFavoritePhoto_{0};
  std::optional<std::string> email_;
  std::atomic<bool> hideViewingPatterns_{0};
  std::atomic<bool> hideVotes_{0};
  std::optional<std::string> mapType_;
  std::atomic<std::int64_t> pin_{0};
  std::atomic<bool> shortenUrl_{0};
};

}  // namespace veltrin
