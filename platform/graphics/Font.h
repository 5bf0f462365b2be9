#pragma once
// A font: the platform's name and a size in points. Names resolve through the program's fontconfig setup
// (resources/fonts/fonts.conf): Helvetica, HelveticaNeue and the system font are Liberation Sans, their
// bold forms Liberation Sans Bold, and any other name falls back to Liberation Sans.
#include <string>

namespace platform::graphics {

class Font {
 public:
  static constexpr const char* kSystemFontName = "System";
  static constexpr const char* kBoldSystemFontName = "System-Bold";

  Font() : Font(kSystemFontName, 12) {}
  Font(std::string name, double pointSize);

  static Font systemFont(double size) { return Font(kSystemFontName, size); }
  static Font boldSystemFont(double size) { return Font(kBoldSystemFontName, size); }

  const std::string& fontName() const { return name_; }
  double pointSize() const { return size_; }
  Font withSize(double pointSize) const { return Font(name_, pointSize); }

  // Metrics of the font the name resolves to, in points: ascender above the baseline (positive),
  // descender below it (negative, as the platform reports it), the line gap, and their total line height.
  double ascender() const;
  double descender() const;
  double leading() const;
  double lineHeight() const;
  // The family the name resolved to ("Liberation Sans") and whether that face is bold.
  std::string resolvedFamily() const;
  bool resolvesToBold() const;

  bool operator==(const Font&) const = default;

 private:
  std::string name_;
  double size_ = 12;
};

}  // namespace platform::graphics
