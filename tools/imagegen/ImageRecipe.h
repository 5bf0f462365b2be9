#pragma once
// How an image of the bundle is drawn: "family:arg:arg+option+option=value", for instance
// "glyph:star+filled+ink=#f0a81c" or "gradient:#ffffff:#eceef1+edge=#d5d9de". Colours are #rrggbb or
// #rrggbbaa. A glyph's "shown=WxH" keeps its mark in the picture's top left W × H: the part of it that
// shows where its control's frame reaches past the row it stands in.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrin::tools {

struct RecipeColor {
  double r = 0, g = 0, b = 0, a = 1;
};

class ImageRecipe {
 public:
  enum class Family { Glyph, Gradient, Strip, Pane, Line, Shadow, Panel, Bubble, Frame, Grid, Button, Texture, Badge, AppIcon };

  // Null with the reason for an unknown family, shape, option, a wrong argument count or a bad colour.
  static std::optional<ImageRecipe> parse(std::string_view text, std::string* error = nullptr);
  static std::optional<RecipeColor> parseColor(std::string_view text);
  // "WxH", each a positive whole number.
  static std::optional<std::pair<int, int>> parseArea(std::string_view text);

  Family family() const { return family_; }
  // Glyphs, badges: drawn marks judged by their ink. Everything else is a background.
  bool isMark() const { return family_ == Family::Glyph || family_ == Family::Badge; }
  const std::vector<std::string>& arguments() const { return arguments_; }
  // The argument at `index` as a colour (checked by parse for the families that take colours).
  RecipeColor color(std::size_t index) const;
  bool has(const std::string& option) const { return options_.contains(option); }
  std::string option(const std::string& name) const;
  std::optional<RecipeColor> colorOption(const std::string& name) const;
  // The part of the picture a glyph is drawn in ("shown"), when it is not the whole.
  std::optional<std::pair<int, int>> shownArea() const;

 private:
  Family family_ = Family::Glyph;
  std::vector<std::string> arguments_;
  std::map<std::string, std::string> options_;
};

}  // namespace veltrin::tools
