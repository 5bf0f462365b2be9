#pragma once
// The attributes of a stretch of attributed text: font, foreground colour and the program's own named
// string attributes (such as the markers of links in laid-out text).
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace platform::graphics {

struct TextAttributes {
  // A named attribute the layout itself honours: a stretch carrying it (any value) is not broken across
  // lines unless it is longer than a line.
  static constexpr const char* kKeepTogether = "keepTogether";
  // Another the layout honours: consecutive stretches carrying it with the same value read as one isolated
  // run (in the direction of its own first strong letter, ordered as one neutral character within its
  // paragraph, and passed over when the paragraph's direction is found), as a tag, a mention or a link is.
  static constexpr const char* kIsolate = "isolate";

  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::map<std::string, std::string, std::less<>> custom;

  // The value of a named attribute; nullptr when the stretch does not carry it.
  const std::string* value(std::string_view name) const {
    auto found = custom.find(name);
    return found == custom.end() ? nullptr : &found->second;
  }

  bool operator==(const TextAttributes&) const = default;
};

}  // namespace platform::graphics
