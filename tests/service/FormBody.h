#pragma once
// Multipart bodies as the outside services' clients write them: CR LF or bare line feeds, with or
// without the closing delimiter.
#include <string>
#include <vector>

namespace veltrin::service::testing {

struct FormPart {
  std::string name;
  std::string value;
  std::string filename;  // empty: a plain field
  std::string type;      // Content-Type of a file part
};

inline std::string formBody(const std::string& boundary, const std::vector<FormPart>& parts, const std::string& eol = "\r\n",
                            bool closing = true) {
  std::string body;
  for (const auto& part : parts) {
    body += "--" + boundary + eol + "Content-Disposition: form-data; name=\"" + part.name + "\"";
    if (!part.filename.empty()) body += "; filename=\"" + part.filename + "\"";
    body += eol;
    if (!part.type.empty()) body += "Content-Type: " + part.type + eol;
    body += eol + part.value + eol;
  }
  if (closing) body += "--" + boundary + "--" + eol;
  return body;
}

// Enough of a JPEG and of a QuickTime movie for the hosts' checks of what a file is.
inline std::string jpegBytes(size_t size = 600) {
  std::string bytes = "\xFF\xD8\xFF\xE0";
  bytes += std::string(8, '\0') + "JFIF";
  for (size_t i = bytes.size(); i < size; ++i) bytes += static_cast<char>(i * 7 % 251);
  return bytes;
}

inline std::string movieBytes(size_t size = 900) {
  std::string bytes("\x00\x00\x00\x14" "ftypqt  \x00\x00\x02\x00" "qt  ", 20);
  for (size_t i = bytes.size(); i < size; ++i) bytes += static_cast<char>(i * 13 % 253);
  return bytes;
}

}  // namespace veltrin::service::testing
