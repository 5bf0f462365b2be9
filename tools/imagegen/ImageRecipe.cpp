/*
 * Turns a recipe's text into a family, its arguments and its options, and gives the arguments and
 * options back as colours, strings and sizes. parse cuts the text at '+' and its first piece at
 * ':', looks the family up in one rule table, then runs the checks single families and options
 * need. The accessors read the stored strings again on each call, so they lean on parse having
 * accepted them.
 */
#include "ImageRecipe.h"

#include <set>

#include "GlyphPainter.h"

namespace veltrin::tools {

namespace {

struct FamilyRule {
  ImageRecipe::Family family;
  std::size_t colorArguments;  // arguments that are colours
  std::size_t otherArguments;  // arguments before the colours that are words
  std::set<std::string> options;
};

// Built on the first call and shared by later ones; a family missing here is refused by parse.
const std::map<std::string, FamilyRule>& rules() {
  using F = ImageRecipe::Family;
  static const std::map<std::string, FamilyRule> table = {
      {"glyph", {F::Glyph, 0, 1, {"filled", "ring", "faded", "plus", "ink", "accent", "shown"}}},
      {"gradient", {F::Gradient, 2, 0, {"line", "edge"}}},
      {"strip", {F::Strip, 2, 0, {"edge"}}},
      {"pane", {F::Pane, 2, 0, {}}},
      {"line", {F::Line, 1, 0, {}}},
      {"shadow", {F::Shadow, 0, 0, {}}},
      {"panel", {F::Panel, 1, 0, {}}},
      {"bubble", {F::Bubble, 2, 0, {"tail"}}},
      {"frame", {F::Frame, 2, 0, {}}},
      {"grid", {F::Grid, 3, 0, {}}},
      {"button", {F::Button, 3, 0, {}}},
      {"texture", {F::Texture, 1, 1, {}}},
      {"badge", {F::Badge, 0, 1, {"ink"}}},
      {"appicon", {F::AppIcon, 0, 0, {}}},
  };
  return table;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Empty parts are kept, so the result has at least one element even for empty text, and parse may
// read pieces[0] and head[0] unchecked.
std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    auto at = text.find(sep, start);
    parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

std::optional<RecipeColor> ImageRecipe::parseColor(std::string_view text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  // Alpha starts at 1, so #rrggbb is opaque. "#f0a81c" gives 240/255, 168/255 and 28/255.
  double channels[4] = {0, 0, 0, 1};
  for (std::size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
    int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[c] = (hi * 16 + lo) / 255.0;
  }
  return RecipeColor{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<ImageRecipe> ImageRecipe::parse(std::string_view text, std::string* error) {
  auto fail = [error](const std::string& why) -> std::optional<ImageRecipe> {
    if (error) *error = why;
    return std::nullopt;
  };
  auto pieces = split(text, '+');
  auto head = split(pieces[0], ':');
  auto rule = rules().find(head[0]);
  if (rule == rules().end()) return fail("no family \"" + head[0] + "\"");
  ImageRecipe recipe;
  recipe.family_ = rule->second.family;
  recipe.arguments_.assign(head.begin() + 1, head.end());
  const std::size_t expected = rule->second.colorArguments + rule->second.otherArguments;
  // The count is exact: "shadow:" fails, because the colon adds one empty argument where none is
  // taken.
  if (recipe.arguments_.size() != expected)
    return fail(head[0] + " takes " + std::to_string(expected) + " arguments");
  // Words come before colours, so a texture's colour is checked at index 1.
  for (std::size_t i = rule->second.otherArguments; i < expected; ++i)
    if (!parseColor(recipe.arguments_[i])) return fail("\"" + recipe.arguments_[i] + "\" is not a colour");
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    // Without '=' the whole piece is the name and the value is empty, which the checks for ink,
    // line, edge, tail, accent and shown refuse.
    auto eq = pieces[i].find('=');
    std::string name = pieces[i].substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : pieces[i].substr(eq + 1);
    if (!rule->second.options.contains(name)) return fail("no option \"" + name + "\" for " + head[0]);
    if ((name == "ink" || name == "line" || name == "edge") && !parseColor(value))
      return fail("\"" + value + "\" is not a colour");
    if (name == "tail" && value != "left" && value != "right") return fail("a tail is left or right");
    if (name == "accent" && value != "blue") return fail("the one accent is blue");
    if (name == "shown" && !parseArea(value)) return fail("\"" + value + "\" is not an area (WxH)");
    // An option given twice keeps its last value.
    recipe.options_[name] = value;
  }
  // Glyph, texture and badge each take one word, so the count check above ensures that
  // arguments_[0] exists here.
  if (recipe.family_ == Family::Glyph && !GlyphPainter::knows(recipe.arguments_[0]))
    return fail("no glyph \"" + recipe.arguments_[0] + "\"");
  if (recipe.family_ == Family::Texture && recipe.arguments_[0] != "linen" && recipe.arguments_[0] != "paper")
    return fail("textures are linen or paper");
  if (recipe.family_ == Family::Badge && recipe.arguments_[0].empty()) return fail("a badge needs its text");
  return recipe;
}

// An index out of range, or an argument that is a word, gives opaque black.
RecipeColor ImageRecipe::color(std::size_t index) const {
  if (index >= arguments_.size()) return {};
  return parseColor(arguments_[index]).value_or(RecipeColor{});
}

// An absent option and one without a value both give an empty string; has() tells them apart.
std::string ImageRecipe::option(const std::string& name) const {
  auto it = options_.find(name);
  return it == options_.end() ? std::string() : it->second;
}

std::optional<std::pair<int, int>> ImageRecipe::parseArea(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos || x == 0 || x + 1 == text.size()) return std::nullopt;
  auto number = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    for (char c : digits) {
      // The limit is tested before multiplying, so value stays at or below 10000 * 10 + 9 = 100009
      // and cannot overflow.
      if (c < '0' || c > '9' || value > 10000) return std::nullopt;
      value = value * 10 + (c - '0');
    }
    return value > 0 ? std::optional<int>(value) : std::nullopt;
  };
  auto w = number(text.substr(0, x)), h = number(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

std::optional<std::pair<int, int>> ImageRecipe::shownArea() const {
  if (!has("shown")) return std::nullopt;
  return parseArea(option("shown"));
}

// Null when the option is absent, and also when its value is not a colour.
std::optional<RecipeColor> ImageRecipe::colorOption(const std::string& name) const {
  auto it = options_.find(name);
  if (it == options_.end()) return std::nullopt;
  return parseColor(it->second);
}

}  // namespace veltrin::tools
