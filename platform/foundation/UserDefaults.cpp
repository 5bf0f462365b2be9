/*
 * Holds settings in two dictionaries, stored values and registered defaults, and answers reads
 * from the first and then the second. The constructor loads the file, setters change memory and
 * raise dirty_, and synchronize() or the destructor writes the file when dirty_ is set. The typed
 * getters go through objectForKey(), which returns a copy made under the instance's mutex. The
 * shared store is chosen under a separate global mutex.
 */
#include "platform/foundation/UserDefaults.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

namespace platform::foundation {
namespace {

// Guards the handed-in pointer and the creation of the own store; each store's contents have their
// own mutex.
std::mutex gSharedMutex;
UserDefaults* gHandedStore = nullptr;

std::unique_ptr<UserDefaults>& ownStore() {
  // Destroyed at exit, which writes out what was set but not yet synchronised.
  static std::unique_ptr<UserDefaults> store;
  return store;
}

// "20260101-000000" in UTC, for the name of a file kept aside.
std::string timestamp() {
  UTCFields f = DateValue{std::floor(Clock::now())}.utcFields();
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04lld%02d%02d-%02d%02d%02d", f.year, f.month, f.day, f.hour, f.minute,
                static_cast<int>(f.second));
  return buffer;
}

}  // namespace

UserDefaults& UserDefaults::standardUserDefaults() {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  // A handed-in store wins, but the own store, if already created, stays alive and is returned
  // again after a null is handed in.
  if (gHandedStore) return *gHandedStore;
  std::unique_ptr<UserDefaults>& store = ownStore();
  if (!store) store = std::make_unique<UserDefaults>(Paths::dataHome() + "/" + kFileName);
  return *store;
}

void UserDefaults::setStandardUserDefaults(UserDefaults* store) {
  std::lock_guard<std::mutex> lock(gSharedMutex);
  gHandedStore = store;
}

UserDefaults::UserDefaults(std::string path) : path_(std::move(path)) { load(); }

UserDefaults::~UserDefaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (dirty_) synchronizeLocked();
}

void UserDefaults::load() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file(path_);
  // A temporary file left by a write that never reached its rename is never the store itself.
  std::string leftoverPrefix = file.filename().string() + ".tmp-";
  fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // When the folder cannot be opened, `ec` is set and the loop is skipped, leaving the read below
  // to decide.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind(leftoverPrefix, 0) == 0) fs::remove(it->path(), ec);
  }

  Error error;
  std::optional<Value> stored = PropertyList::readFile(path_, &error);
  if (stored && stored->isDictionary()) {
    values_ = std::move(*stored->asDictionary());
    return;
  }
  // When nothing could be read from the path there is no content to keep aside, so the store
  // simply starts empty. Content that does not parse, or whose root is not a dictionary, goes on
  // to keepAside().
  if (!stored && error.domain == PropertyList::kErrorDomain && error.code == PropertyList::kFileReadError) return;
  keepAside();
}

void UserDefaults::keepAside() const {
  std::string base = path_ + ".corrupt-" + timestamp();
  std::string aside = base;
  struct stat st {};
  // The timestamp counts whole seconds, so a second file in the same second gets "-2", the next
  // "-3". lstat also sees a dangling symbolic link, which rename would otherwise replace.
  for (int n = 2; ::lstat(aside.c_str(), &st) == 0; ++n) aside = base + "-" + std::to_string(n);
  if (std::rename(path_.c_str(), aside.c_str()) == 0) {
    log("The settings file could not be read; it was kept as " + aside + " and the settings start empty.");
  } else {
    log("The settings file could not be read nor kept aside; the settings start empty.");
  }
}

Value UserDefaults::objectForKey(std::string_view key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (const Value* v = values_.get(key)) return *v;
  if (const Value* v = registered_.get(key)) return *v;
  return Value();
}

std::string UserDefaults::stringForKey(std::string_view key) const {
  Value v = objectForKey(key);
  return v.isString() || v.isNumber() ? v.stringValue() : std::string();
}

long long UserDefaults::integerForKey(std::string_view key) const { return objectForKey(key).longLongValue(); }
float UserDefaults::floatForKey(std::string_view key) const { return static_cast<float>(doubleForKey(key)); }
double UserDefaults::doubleForKey(std::string_view key) const { return objectForKey(key).doubleValue(); }
bool UserDefaults::boolForKey(std::string_view key) const { return objectForKey(key).boolValue(); }

Array UserDefaults::arrayForKey(std::string_view key) const {
  Value v = objectForKey(key);
  // `v` is a local copy, so moving the array out of it leaves the store untouched.
  return v.isArray() ? std::move(*v.asArray()) : Array();
}

Dictionary UserDefaults::dictionaryForKey(std::string_view key) const {
  Value v = objectForKey(key);
  return v.isDictionary() ? std::move(*v.asDictionary()) : Dictionary();
}

Data UserDefaults::dataForKey(std::string_view key) const {
  Value v = objectForKey(key);
  const Data* data = v.asData();
  return data ? *data : Data();
}

bool UserDefaults::setObject(Value value, std::string key) {
  if (value.isNull()) {
    // Called before this method takes mutex_: removeObjectForKey() locks it itself, and std::mutex
    // cannot be locked twice by one thread.
    removeObjectForKey(key);
    return true;
  }
  // Refused here rather than at the next synchronize, where it would stop every other setting being saved.
  Error error;
  // A trial run: the written text is discarded and only success matters. It happens outside the
  // lock, so other threads are not held up by it.
  if (!PropertyList::write(value, &error)) {
    log("Refused to store the setting \"" + key + "\": " + error.localizedDescription());
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  values_.set(std::move(key), std::move(value));
  dirty_ = true;
  return true;
}

void UserDefaults::setInteger(long long value, std::string key) { setObject(Value(value), std::move(key)); }
void UserDefaults::setFloat(float value, std::string key) { setObject(Value(static_cast<double>(value)), std::move(key)); }
void UserDefaults::setDouble(double value, std::string key) { setObject(Value(value), std::move(key)); }
void UserDefaults::setBool(bool value, std::string key) { setObject(Value(value), std::move(key)); }

void UserDefaults::removeObjectForKey(std::string_view key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Removing an absent key leaves dirty_ alone, so no needless write follows. A registered default
  // for the key shows through again.
  if (values_.remove(key)) dirty_ = true;
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
  std::lock_guard<std::mutex> lock(mutex_);
  // dirty_ stays as it is because defaults are not part of the file.
  for (const Dictionary::Entry& entry : defaults) registered_.set(entry.first, entry.second);
}

Dictionary UserDefaults::dictionaryRepresentation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Dictionary merged = registered_;
  // Stored values are laid over the defaults, the same precedence as in objectForKey().
  for (const Dictionary::Entry& entry : values_) merged.set(entry.first, entry.second);
  return merged;
}

bool UserDefaults::synchronize() {
  std::lock_guard<std::mutex> lock(mutex_);
  return synchronizeLocked();
}

// The caller must hold mutex_; the destructor and synchronize() both take it first.
bool UserDefaults::synchronizeLocked() {
  if (!dirty_) return true;
  Error error;
  if (!PropertyList::writeFile(path_, Value(values_), true, &error)) {
    log("The settings could not be saved: " + error.localizedDescription());
    return false;
  }
  // Cleared only after a successful write, so a failed one is tried again at the next
  // synchronize() or in the destructor.
  dirty_ = false;
  return true;
}

}  // namespace platform::foundation
