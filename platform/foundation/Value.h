#pragma once
// The one dynamic value of the system: JSON trees, property lists, user defaults and the direct
// messages kept as dictionaries are all Values. Values have value semantics: a copy behaves as a deep copy.
// Dictionaries share their members between copies until one of them changes, so copying a tree costs a
// count per dictionary rather than all its strings.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/foundation/Decimal.h"
#include "platform/foundation/DictionaryKey.h"

namespace platform::foundation {

class Value;
using Array = std::vector<Value>;
using Data = std::vector<std::uint8_t>;


// Calendar fields of a point in time in UTC (proleptic Gregorian calendar).
struct UTCFields {
  long long year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  double second = 0;  // 0 <= second < 60, fraction included
};

// A point in time: seconds since 1970-01-01T00:00:00Z.
struct DateValue {
  double seconds = 0;
  bool operator==(const DateValue&) const = default;

  UTCFields utcFields() const;
  // Fields out of their range carry over (month 13 is January of the next year).
  static DateValue fromUTCFields(const UTCFields& fields);
};

// A dictionary that keeps its keys in insertion order; setting an existing key replaces the value in place.
// Copies share one storage until one of them changes; a storage whose member was handed out for writing
// (the non-const get()) is never shared again, since the caller may still write through that pointer.
// The members and their index live in one block, so a dictionary costs one allocation.
class Dictionary {
 public:
  using Entry = std::pair<DictionaryKey, Value>;

  Dictionary();
  Dictionary(std::initializer_list<Entry> entries);
  Dictionary(const Dictionary&);
  Dictionary(Dictionary&&) noexcept;
  // Assigning into a dictionary whose storage is its own copies member by member into that storage,
  // reusing what it holds; otherwise the two share.
  Dictionary& operator=(const Dictionary&);
  Dictionary& operator=(Dictionary&&) noexcept;
  ~Dictionary();

  void set(DictionaryKey key, Value value);
  // Adds at the end without looking for the key first: for builders that know their keys are new.
  // Adding a key that is already present keeps the first entry visible to get().
  void append(DictionaryKey key, Value value);
  void reserve(std::size_t count);
  // The dictionary that set() of each entry in order makes (a repeated key keeps its first place and takes
  // its last value), built in one pass: for readers that collect an object's members before making it.
  static Dictionary fromEntries(std::vector<Entry> entries);
  // The same from keys and values side by side (the shorter one sets the count); both are moved from.
  static Dictionary fromMembers(std::span<DictionaryKey> keys, std::span<Value> values);
  // nullptr when the key is absent.
  const Value* get(std::string_view key) const;
  Value* get(std::string_view key);
  bool contains(std::string_view key) const;
  bool remove(std::string_view key);
  void clear();
  std::size_t size() const;
  bool empty() const;
  std::vector<std::string> keys() const;

  const Entry* begin() const;
  const Entry* end() const;

  bool operator==(const Dictionary& other) const;  // same keys with equal values; order is ignored

 private:
  struct Storage;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t find(std::string_view key) const;
  // This dictionary's own storage, copied first when another dictionary shares it.
  Storage& writable();
  void release() noexcept;

  // Null for an empty dictionary that never had storage.
  Storage* storage_ = nullptr;
};

class Value {
 public:
  enum class Type { Null, Bool, Int, UInt, Real, Decimal, String, Data, Date, Array, Dictionary };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(unsigned u) : v_(static_cast<std::uint64_t>(u)) {}
  Value(unsigned long u) : v_(static_cast<std::uint64_t>(u)) {}
  Value(unsigned long long u) : v_(static_cast<std::uint64_t>(u)) {}
  Value(double d) : v_(d) {}
  Value(foundation::Decimal d) : v_(std::move(d)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(foundation::Data d) : v_(std::move(d)) {}
  Value(DateValue d) : v_(d) {}
  Value(foundation::Array a) : v_(std::move(a)) {}
  Value(foundation::Dictionary d) : v_(std::move(d)) {}

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isNumber() const;  // Bool, Int, UInt, Real or Decimal
  bool isString() const { return type() == Type::String; }
  bool isArray() const { return type() == Type::Array; }
  bool isDictionary() const { return type() == Type::Dictionary; }

  // Typed access; nullptr when the value is of another type.
  const std::string* asString() const { return std::get_if<std::string>(&v_); }
  const foundation::Array* asArray() const { return std::get_if<foundation::Array>(&v_); }
  foundation::Array* asArray() { return std::get_if<foundation::Array>(&v_); }
  const foundation::Dictionary* asDictionary() const { return std::get_if<foundation::Dictionary>(&v_); }
  foundation::Dictionary* asDictionary() { return std::get_if<foundation::Dictionary>(&v_); }
  const foundation::Data* asData() const { return std::get_if<foundation::Data>(&v_); }
  const DateValue* asDate() const { return std::get_if<DateValue>(&v_); }
  const foundation::Decimal* asDecimal() const { return std::get_if<foundation::Decimal>(&v_); }

  // Views with the platform's conversions: a number converts; a string is parsed as the platform's
  // string number views do (leading whitespace, optional sign, digits, stop at the first other
  // character, 0 when nothing parses, saturating on overflow); anything else is 0 / false / "".
  long long longLongValue() const;
  unsigned long long unsignedLongLongValue() const;
  int intValue() const;
  double doubleValue() const;
  bool boolValue() const;
  // Text form: strings as they are, numbers as the platform prints them ("12", "1.5", "1"/"0" for booleans),
  // Decimal as its text, null as "", containers as their description().
  std::string stringValue() const;

  // Dictionary shortcut: the member's value or a shared null Value when absent or not a dictionary.
  const Value& operator[](std::string_view key) const;
  // Array shortcut: the element or a shared null Value when out of range or not an array.
  const Value& operator[](std::size_t index) const;
  std::size_t count() const;  // elements of an array, entries of a dictionary, else 0

  bool operator==(const Value& other) const;  // deep; numbers of different kinds compare by value
  std::string description() const;            // debug text in the platform's description style

 private:
  std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, foundation::Decimal, std::string,
               foundation::Data, DateValue, foundation::Array, foundation::Dictionary>
      v_;
};

}  // namespace platform::foundation
