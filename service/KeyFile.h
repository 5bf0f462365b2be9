#pragma once
// The keys file (an XML property list with one dictionary of strings): the consumer key pair and the
// outside services' keys that this service accepts.
#include <map>
#include <optional>
#include <string>

namespace veltrin::service {

class KeyFile {
 public:
  // Reads the file; false with a reason when it cannot be read or holds no dictionary.
  bool load(const std::string& path, std::string* error);
  // Reads the same format from text.
  bool parse(const std::string& text, std::string* error);
  std::optional<std::string> value(const std::string& key) const;
  const std::map<std::string, std::string>& values() const { return values_; }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace veltrin::service
