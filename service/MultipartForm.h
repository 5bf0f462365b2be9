#pragma once
// A multipart/form-data body, read leniently: the clients of the outside services write their own
// bodies, with bare line feeds instead of CR LF and sometimes without the closing delimiter.
#include <optional>
#include <string>
#include <vector>

namespace veltrin::service {

class MultipartForm {
 public:
  static constexpr size_t kMaxParts = 64;
  static constexpr size_t kMaxHeaderBytes = 8 * 1024;

  struct Part {
    std::string name;
    std::optional<std::string> filename;  // present when the part names a file (even an empty name)
    std::string contentType;
    std::string content;
  };

  // The boundary parameter of a multipart Content-Type; empty when there is none or it is malformed.
  static std::string boundaryOf(const std::string& contentType);
  static bool isMultipart(const std::string& contentType);

  // Reads the body; false with a reason when it is not a readable multipart body.
  bool parse(const std::string& body, const std::string& boundary, std::string* error);

  const std::vector<Part>& parts() const { return parts_; }
  const Part* find(const std::string& name) const;
  // True when the body ended with its closing delimiter.
  bool closed() const { return closed_; }

 private:
  std::vector<Part> parts_;
  bool closed_ = false;
};

}  // namespace veltrin::service
