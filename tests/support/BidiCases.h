#pragma once
// Statuses in both directions that the tests of rows, pages, the composer and fields set alike: wholly
// Arabic, wholly Hebrew, Arabic with a Latin link and tags, Latin with an Arabic tag, punctuation at both
// ends. Each names its tags, mentions and links (what reads as an isolated run where a status's entities
// are marked) and the direction its paragraph reads in.
#include <string>
#include <vector>

namespace veltrin::testing {

struct BidiCase {
  const char* name;
  std::string text;
  std::vector<std::string> entities;  // in text order; a tag from its "#"
  bool rightToLeft;                   // with the entities isolated
};

inline const std::vector<BidiCase>& bidiCases() {
  static const std::vector<BidiCase> cases = {
      {"wholly Arabic", "مرحبا بالعالم، كيف حالكم اليوم؟", {}, true},
      {"wholly Hebrew", "שלום עולם, מה שלומכם היום?", {}, true},
      {"Arabic with a Latin link and tags", "مرحبا بالعالم #naïve http://127.0.0.1:8080/pages/195 #مصر",
       {"#naïve", "http://127.0.0.1:8080/pages/195", "#مصر"}, true},
      {"Latin with an Arabic tag", "Visiting Cairo with @farah #مصر today", {"@farah", "#مصر"}, false},
      {"punctuation at both ends, right to left", "(مرحبا بالعالم!)", {}, true},
      {"punctuation at both ends, left to right", "\"Hello, world!\"", {}, false},
  };
  return cases;
}

}  // namespace veltrin::testing
