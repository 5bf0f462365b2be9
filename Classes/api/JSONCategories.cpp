/*
 * Gives the client free functions over KWJSON: each call sets up its own reader or writer, applies
 * the options found in a dictionary and hands back only the optional result.
 */
#include "JSONCategories.h"

#include "KWJSON.h"

namespace veltrin {

using platform::foundation::Dictionary;
using platform::foundation::Value;

namespace {

KWJSON readerWithOptions(const Dictionary* options) {
  KWJSON json;
  if (options) {
    // Without the key, KWJSON keeps its own default. A limit of 0 or one above the ceiling ends up
    // as the ceiling when the text is read.
    if (const Value* maxDepth = options->get("MaxDepth")) json.setMaxDepth(static_cast<unsigned>(maxDepth->intValue()));
  }
  return json;
}

}  // namespace

std::optional<Value> JSONValueWithOptions(std::optional<std::string_view> text, const Dictionary* options) {
  // An absent text has to stop here, because dereferencing an empty optional is undefined.
  if (!text) return std::nullopt;
  return readerWithOptions(options).objectWithString(*text);
}

std::optional<Value> JSONFragmentValueWithOptions(std::optional<std::string_view> text, const Dictionary* options) {
  if (!text) return std::nullopt;
  return readerWithOptions(options).fragmentWithString(*text);
}

std::optional<Value> JSONValue(std::optional<std::string_view> text) { return JSONValueWithOptions(text, nullptr); }
std::optional<Value> JSONFragmentValue(std::optional<std::string_view> text) {
  return JSONFragmentValueWithOptions(text, nullptr);
}

std::optional<std::string> JSONFragment(const Value& value) { return KWJSON().stringWithFragment(value); }
std::optional<std::string> JSONRepresentation(const Value& value) { return KWJSON().stringWithObject(value); }

std::optional<std::string> JSONRepresentationWithOptions(const Value& value, const Dictionary& options) {
  KWJSON json;
  // The keys are applied in this order and each overwrites the one before: HumanReadable true with
  // Pretty false gives compact text.
  for (const char* key : {"HumanReadable", "MultiLine", "Pretty"}) {
    if (const Value* flag = options.get(key)) json.setHumanReadable(flag->boolValue());
  }
  return json.stringWithObject(value);
}

}  // namespace veltrin
