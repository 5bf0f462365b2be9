#pragma once
// Uploaded files under the data folder: what kind of image or video some bytes are, and storing and
// reading them back whole.
#include <optional>
#include <string>

namespace veltrin::service {

class MediaFiles {
 public:
  // "jpg", "png" or "gif" by the bytes' signature; empty for anything else.
  static std::string imageType(const std::string& bytes);
  // "mov" or "mp4" for an ISO media file (QuickTime or MPEG-4); empty for anything else.
  static std::string videoType(const std::string& bytes);
  // The MIME type of a file extension of the two above.
  static std::string mimeType(const std::string& extension);
  // Writes the bytes to folder/name through a temporary file (folder made when missing, mode 0700).
  static bool store(const std::string& folder, const std::string& name, const std::string& bytes);
  static std::optional<std::string> read(const std::string& path);
};

}  // namespace veltrin::service
