#pragma once
// The long-text service's reply to a full-text read: an XML document whose "content" element holds the
// text. Read without network, document type or entities; a reply that is cut off, declares a document
// type or refers to an entity gives nothing.
#include <optional>
#include <string>
#include <string_view>

namespace veltrin {

class LongTextReply {
 public:
  // The text gathered when the last element ended while "content" was the element last started, as the
  // page is rebuilt from; nullopt when the reply has no content or is refused.
  static std::optional<std::string> fullText(std::string_view reply);
};

}  // namespace veltrin
