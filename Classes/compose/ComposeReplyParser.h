#pragma once
// Reads a long-text or video-link reply as a stream of element starts, character runs and element ends.
// The reader stops at the first malformed byte; what was heard before stays heard.
#include <functional>
#include <map>
#include <string>

namespace veltrin {

class ComposeReplyParser {
 public:
  using Attributes = std::map<std::string, std::string>;

  std::function<void(const std::string& name, const Attributes& attributes)> didStartElement;
  std::function<void(const std::string& characters)> foundCharacters;
  std::function<void(const std::string& name)> didEndElement;

  // Stops the events of the parse in progress.
  void abort() { aborted_ = true; }
  // Parses the text; false when it is not well-formed XML.
  bool parse(const std::string& text);

 private:
  bool aborted_ = false;
};

}  // namespace veltrin
