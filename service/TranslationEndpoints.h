#pragma once
// The web translation API: a JSON reply with the translated text, which like the real service's
// carries apostrophes, quotes and markup characters as decimal character references. The stand-in
// translates word by word from a small glossary and leaves other words as they are.
#include <cstddef>
#include <string>

namespace veltrin::service {

class Router;
struct ServiceContext;

class TranslationEndpoints {
 public:
  static constexpr size_t kMaxTextBytes = 5000;

  static void add(Router& router, ServiceContext& context);
  // The text in the target language ("de", "fr", "es", "it", "ja", "en"; a region after "-" is
  // ignored); source empty means detect it. Nothing when a language is not offered.
  static bool translate(const std::string& text, const std::string& source, const std::string& target, std::string* result,
                        std::string* detected);
};

}  // namespace veltrin::service
