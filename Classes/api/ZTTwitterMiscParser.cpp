/*
 * Gathers the text of a reply's elements into one flat dictionary, built from parse events.
 */
#include "ZTTwitterMiscParser.h"

#include "platform/foundation/Text.h"

namespace veltrin {

using platform::foundation::Value;

void ZTTwitterMiscParser::didStartElement(const std::string& name) {
  if (!currentNode_) currentNode_ = appendNode();
  openTextElement(name);
}

void ZTTwitterMiscParser::didEndElement(const std::string& name) {
  ZTTwitterStatusesParser::didEndElement(name);
  if (name != "remaining_hits" || !currentNode_) return;
  Value* hits = currentNode_->values.get(name);
  // Converted only at the end tag, because text may come in pieces: "1" and "50" must be joined
  // before they are read as 150.
  if (hits != nullptr && hits->isString()) *hits = Value(platform::foundation::text::intValue(*hits->asString()));
}

}  // namespace veltrin
