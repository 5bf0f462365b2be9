#pragma once
// The settings store: one flat map from key to a property-list value, kept in an XML property list
// ("Preferences.plist" in the data home for the shared store). Absent keys read as 0, false or empty.
// Registered defaults answer for absent keys and are never written out. synchronize() writes atomically
// (temporary file of mode 0600 in the same folder, flushed, renamed over the old one). A file that cannot be
// read is kept aside as "<name>.corrupt-<timestamp>" and the store starts empty, so nothing is overwritten.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace platform::foundation {

class UserDefaults {
 public:
  static constexpr const char* kFileName = "Preferences.plist";

  // The shared store: one handed in, else the data home's file, opened on first use and kept for the process.
  static UserDefaults& standardUserDefaults();
  // Makes `store` the shared store in place of the data home's own (a test hands in its own home's); whoever
  // hands it in keeps it alive while anything may use it. Null gives back the data home's own.
  static void setStandardUserDefaults(UserDefaults* store);

  // A store kept in the file at `path`.
  explicit UserDefaults(std::string path);
  // Writes out changes not yet synchronised.
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The stored value, else the registered default, else null.
  Value objectForKey(std::string_view key) const;
  std::string stringForKey(std::string_view key) const;  // a number reads as its text
  long long integerForKey(std::string_view key) const;
  float floatForKey(std::string_view key) const;
  double doubleForKey(std::string_view key) const;
  bool boolForKey(std::string_view key) const;            // numbers non-zero; text "YES", "true", "1"...
  Array arrayForKey(std::string_view key) const;            // empty unless an array is stored
  Dictionary dictionaryForKey(std::string_view key) const;  // empty unless a dictionary is stored
  Data dataForKey(std::string_view key) const;              // empty unless data is stored

  // Stores a copy under `key`; null removes the key. A value a property list cannot hold (null inside a
  // container, text that is not valid UTF-8 or holds characters XML forbids) is refused: false, and the store
  // keeps what it had.
  bool setObject(Value value, std::string key);
  void setInteger(long long value, std::string key);
  void setFloat(float value, std::string key);
  void setDouble(double value, std::string key);
  void setBool(bool value, std::string key);
  void removeObjectForKey(std::string_view key);

  // Values answered for absent keys; merged with earlier registrations, not persisted.
  void registerDefaults(const Dictionary& defaults);
  // Registered defaults overlaid with the stored values.
  Dictionary dictionaryRepresentation() const;

  // Writes the store to its file when it has changed; false when the file could not be written.
  bool synchronize();
  const std::string& path() const { return path_; }

 private:
  void load();
  void keepAside() const;
  bool synchronizeLocked();

  mutable std::mutex mutex_;
  std::string path_;
  Dictionary values_;
  Dictionary registered_;
  bool dirty_ = false;
};

}  // namespace platform::foundation
