#pragma once
// Writes JSON text straight into a string, for the replies that carry many objects (a page of
// statuses is a few hundred kilobytes): building a tree and dumping it costs several times more.
// Members are written in the order given; callers give them in byte order of their names, as the
// tree form writes them, so both forms of a reply are the same text.
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrin::service {

class JsonWriter {
 public:
  std::string& text() { return text_; }

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
  JsonWriter& value(int64_t number);
  JsonWriter& value(uint64_t number);
  JsonWriter& value(int number) { return value(static_cast<int64_t>(number)); }
  JsonWriter& value(double number);
  JsonWriter& value(bool flag);
  JsonWriter& null();
  // Text that is already JSON.
  JsonWriter& raw(std::string_view json);

  // A JSON string literal of the text: control characters escaped, broken UTF-8 replaced by U+FFFD.
  static void appendString(std::string& out, std::string_view text);

 private:
  void separate();
  template <typename Integer>
  JsonWriter& integer(Integer number);

  std::string text_;
  bool first_ = true;  // nothing written yet in the current object or array
};

}  // namespace veltrin::service
