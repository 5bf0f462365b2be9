#pragma once
// A parsed absolute or relative URL (RFC 3986), with the platform's accessors.
#include <optional>
#include <string>
#include <string_view>

namespace platform::foundation {

class URL {
 public:
  // nullopt when the text is not a URL (empty, spaces or other characters the platform refuses unescaped,
  // a bad port, a malformed percent escape).
  static std::optional<URL> parse(std::string_view text);
  // Resolves `relative` against `base` (RFC 3986 section 5); nullopt when it does not parse.
  static std::optional<URL> resolve(std::string_view relative, const URL& base);

  const std::string& absoluteString() const { return text_; }
  std::string scheme() const;    // as written, e.g. "https"
  std::string host() const;      // without brackets for IPv6 literals; "" when absent
  int port() const;              // the explicit port, or -1 when none is written
  int effectivePort() const;     // explicit port, else 80 for http, 443 for https, -1 otherwise
  std::string path() const;      // percent escapes kept; "" when absent
  std::string query() const;     // without "?"; "" when absent
  bool hasQuery() const;
  std::string fragment() const;
  std::string user() const;
  std::string password() const;
  // Path and query as sent in an HTTP request line ("/" when the path is empty).
  std::string requestTarget() const;
  bool operator==(const URL& other) const { return text_ == other.text_; }

 private:
  std::string text_;
  // Component offsets into text_, filled by parse(). `authority_` spans user, password, host and port.
  struct Part {
    std::size_t start = 0, length = 0;
    bool present = false;
  };
  Part scheme_, authority_, user_, password_, host_, port_, path_, query_, fragment_;
  int portNumber_ = -1;
  std::string part(const Part& p) const { return p.present ? text_.substr(p.start, p.length) : std::string(); }
  static std::optional<URL> parseReference(std::string_view text);
};

}  // namespace platform::foundation
