#pragma once
// Statuses whose text holds mail addresses beside @names, and what each links: one rule for the rows and
// every page the text is shown in. Header only: the pages' and rows' tests read the same table.
#include <string>
#include <vector>

namespace veltrin::testing {

struct StatusLink {
  enum class Kind { Mail, Name };
  Kind kind;
  std::string shown;  // the text of the status the link stands on
  // A mail link's address as the status writes it; a name without its "@".
  std::string target;
  bool operator==(const StatusLink&) const = default;
};

struct StatusLinkCase {
  const char* name;
  std::string text;
  std::vector<StatusLink> links;  // in text order; the rest of the text is plain
};

inline std::vector<StatusLinkCase> statusLinkCases() {
  using K = StatusLink::Kind;
  return {
      {"mailto", "mail mailto:someone@example.com end",
       {{K::Mail, "mailto:someone@example.com", "mailto:someone@example.com"}}},
      {"MAILTO", "mail MAILTO:Someone@Example.com end",
       {{K::Mail, "MAILTO:Someone@Example.com", "MAILTO:Someone@Example.com"}}},
      {"a bare address", "write to someone@example.com or first.last+news@mail.example.org", {}},
      {"an @name beside a mail link", "@carol mailto:carol@example.com @dave",
       {{K::Name, "@carol", "carol"}, {K::Mail, "mailto:carol@example.com", "mailto:carol@example.com"},
        {K::Name, "@dave", "dave"}}},
      // Only what can end an address's part before its "@" (ASCII letters and digits, "_+-", a Latin letter
      // with its marks) keeps a name from starting there.
      {"an @name right after a word",
       "hi @erin, not hello@frank a_@frank c-@frank d+@frank 9@frank é@frank e\u0301@frank",
       {{K::Name, "@erin", "erin"}}},
      {".@ann at the start", ".@ann hi", {{K::Name, "@ann", "ann"}}},
      {".@ann after a space", "thanks .@ann", {{K::Name, "@ann", "ann"}}},
      {"b.@ann", "b.@ann", {{K::Name, "@ann", "ann"}}},
      {"an emoji and its variation selector", "\u2764\uFE0F@ann \u263A\uFE0F@bob",
       {{K::Name, "@ann", "ann"}, {K::Name, "@bob", "bob"}}},
      {"a keycap", "1\uFE0F\u20E3@ann", {{K::Name, "@ann", "ann"}}},
      {"a CJK word", "東京@ann", {{K::Name, "@ann", "ann"}}},
      {"a CJK word right after a name", "@ann東京 hi", {{K::Name, "@ann", "ann"}}},
      {"é@ann", "é@ann", {}},
      {"someone@example.com", "someone@example.com", {}},
      {"a_b@example.com", "a_b@example.com", {}},
      {"x+y@example.com", "x+y@example.com", {}},
      {"mailto:x@example.com", "mailto:x@example.com",
       {{K::Mail, "mailto:x@example.com", "mailto:x@example.com"}}},
  };
}

}  // namespace veltrin::testing
