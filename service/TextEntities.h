#pragma once
// Finds the links, @names and #tags of a status text, with their positions counted in code points.
#include <string>
#include <vector>

namespace veltrin::service {

class TextEntities {
 public:
  struct Entity {
    std::string text;  // the link, the name without "@", the tag without "#"
    size_t start = 0;  // in code points, the "@"/"#" included
    size_t end = 0;
  };

  static std::vector<Entity> urls(const std::string& text);
  static std::vector<Entity> mentions(const std::string& text);
  static std::vector<Entity> hashtags(const std::string& text);
  static size_t codePointLength(const std::string& text);
  // Escapes &, < and > as the service writes status texts.
  static std::string escapeText(const std::string& text);
  // Escapes &, <, > and " for HTML attributes and text.
  static std::string escapeHtml(const std::string& text);
};

}  // namespace veltrin::service
