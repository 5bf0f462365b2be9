#pragma once
// The one dynamic value of the system: JSON trees, property lists, user defaults and the direct
// messages kept as dictionaries are all Values. Values have value semantics: a copy behaves as a deep copy.
// Dictionaries share their members between copies until one of them changes, so copying a tree costs a
// count per dictionary rather than all its strings.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Decimal.h"
#include "platform/foundation/DictionaryKey.h"
#include "platform/foundation/PackedText.h"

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
  // Assigning shares the other's storage, as a copy does.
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
  friend class Value;  // to ask for the storage ahead of a release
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
  enum class Type : std::uint8_t { Null, Bool, Int, UInt, Real, Decimal, String, Data, Date, Array, Dictionary };

  // A null value's bytes are zeroed too, so copying any value copies defined bytes.
  Value() noexcept { std::memset(storage_, 0, 8); }
  Value(std::nullptr_t) noexcept : Value() {}
  Value(bool b) { make<bool>(Type::Bool, b); }
  Value(int i) { make<std::int64_t>(Type::Int, i); }
  Value(long i) { make<std::int64_t>(Type::Int, i); }
  Value(long long i) { make<std::int64_t>(Type::Int, i); }
  Value(unsigned u) { make<std::uint64_t>(Type::UInt, u); }
  Value(unsigned long u) { make<std::uint64_t>(Type::UInt, u); }
  Value(unsigned long long u) { make<std::uint64_t>(Type::UInt, u); }
  Value(double d) { make<double>(Type::Real, d); }
  Value(foundation::Decimal d) { make<foundation::Decimal>(Type::Decimal, std::move(d)); }
  Value(const char* s) { make<PackedText>(Type::String, std::string_view(s)); }
  Value(const std::string& s) { make<PackedText>(Type::String, std::string_view(s)); }
  Value(std::string_view s) { make<PackedText>(Type::String, s); }
  Value(PackedText s) { make<PackedText>(Type::String, std::move(s)); }
  Value(foundation::Data d) { make<foundation::Data>(Type::Data, std::move(d)); }
  Value(DateValue d) { make<DateValue>(Type::Date, d); }
  Value(foundation::Array a) { make<foundation::Array>(Type::Array, std::move(a)); }
  Value(foundation::Dictionary d) { make<foundation::Dictionary>(Type::Dictionary, std::move(d)); }
  Value(const Value& other);
  // A moved-from value is null.
  Value(Value&& other) noexcept { takeFrom(other); }
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() {
    if (holdsBlock()) release();
  }

  Type type() const { return type_; }
  bool isNull() const { return type() == Type::Null; }
  bool isNumber() const;  // Bool, Int, UInt, Real or Decimal
  bool isString() const { return type() == Type::String; }
  bool isArray() const { return type() == Type::Array; }
  bool isDictionary() const { return type() == Type::Dictionary; }

  // Typed access; nullptr when the value is of another type.
  const PackedText* asString() const { return held<PackedText>(Type::String); }
  const foundation::Array* asArray() const { return held<foundation::Array>(Type::Array); }
  foundation::Array* asArray() { return held<foundation::Array>(Type::Array); }
  const foundation::Dictionary* asDictionary() const { return held<foundation::Dictionary>(Type::Dictionary); }
  foundation::Dictionary* asDictionary() { return held<foundation::Dictionary>(Type::Dictionary); }
  const foundation::Data* asData() const { return held<foundation::Data>(Type::Data); }
  const DateValue* asDate() const { return held<DateValue>(Type::Date); }
  const foundation::Decimal* asDecimal() const { return held<foundation::Decimal>(Type::Decimal); }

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
  friend class Dictionary;

  // The value lives in the first 31 bytes and its type in the last, so a value is 32 bytes.
  template <typename T, typename... Args>
  void make(Type type, Args&&... args) {
    static_assert(sizeof(T) <= sizeof storage_ && alignof(T) <= 8);
    new (storage_) T(std::forward<Args>(args)...);
    type_ = type;
  }
  template <typename T>
  T* payload() noexcept {
    return std::launder(reinterpret_cast<T*>(storage_));
  }
  template <typename T>
  const T* payload() const noexcept {
    return std::launder(reinterpret_cast<const T*>(storage_));
  }
  template <typename T>
  const T* held(Type type) const noexcept {
    return type_ == type ? payload<T>() : nullptr;
  }
  template <typename T>
  T* held(Type type) noexcept {
    return type_ == type ? payload<T>() : nullptr;
  }
  // Strings, decimals, data, arrays and dictionaries may own memory; the other kinds are plain bytes.
  bool holdsBlock() const {
    constexpr unsigned kOwners = 1u << static_cast<unsigned>(Type::Decimal) | 1u << static_cast<unsigned>(Type::String) |
                                 1u << static_cast<unsigned>(Type::Data) | 1u << static_cast<unsigned>(Type::Array) |
                                 1u << static_cast<unsigned>(Type::Dictionary);
    return (kOwners >> static_cast<unsigned>(type_)) & 1u;
  }
  // Moves `other`'s value into this one, which holds nothing; `other` becomes null.
  void takeFrom(Value& other) noexcept;
  // Destroys what this value holds (it holds a block) and leaves it null.
  void release() noexcept;
  // Asks the processor for the block this value holds (a dictionary's members, an array's elements, a
  // long string's text) ahead of releasing it: a large tree then waits for many blocks at once rather
  // than for one after another.
  void prefetchHeld() const noexcept;

  alignas(8) unsigned char storage_[31];
  Type type_ = Type::Null;
};

inline void Value::takeFrom(Value& other) noexcept {
  switch (other.type_) {
    case Type::Decimal: new (storage_) foundation::Decimal(std::move(*other.payload<foundation::Decimal>())); break;
    case Type::String: new (storage_) PackedText(std::move(*other.payload<PackedText>())); break;
    case Type::Data:
      new (storage_) foundation::Data(std::move(*other.payload<foundation::Data>()));
      other.payload<foundation::Data>()->~Data();
      break;
    case Type::Array:
      new (storage_) foundation::Array(std::move(*other.payload<foundation::Array>()));
      other.payload<foundation::Array>()->~Array();
      break;
    case Type::Dictionary: new (storage_) foundation::Dictionary(std::move(*other.payload<foundation::Dictionary>())); break;
    default: std::memcpy(storage_, other.storage_, 8); break;  // null, booleans, numbers and dates
  }
  type_ = other.type_;
  other.type_ = Type::Null;
}

static_assert(sizeof(Value) == 32);

}  // namespace platform::foundation
