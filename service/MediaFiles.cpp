/*
 * Tells file types from their leading bytes, not from a name, and moves whole files to and from
 * disk. The type strings double as file extensions, and mimeType covers the five that the two
 * detectors can return.
 */
#include "MediaFiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace veltrin::service {

std::string MediaFiles::imageType(const std::string& bytes) {
  if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8 &&
      static_cast<unsigned char>(bytes[2]) == 0xFF) {
    return "jpg";
  }
  // Searching backwards from position 0 is a prefix test that also copes with input shorter than
  // the signature.
  if (bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0) return "png";
  if (bytes.rfind("GIF87a", 0) == 0 || bytes.rfind("GIF89a", 0) == 0) return "gif";
  return {};
}

std::string MediaFiles::videoType(const std::string& bytes) {
  // An ISO media file starts with a box whose type is "ftyp" (or, in older QuickTime files, "moov",
  // "mdat", "wide" or "free").
  if (bytes.size() < 12) return {};
  std::string type = bytes.substr(4, 4);
  // The brand follows the box type: "ftypqt" gives "mov", while "ftypisom" gives "mp4".
  if (type == "ftyp") return bytes.compare(8, 2, "qt") == 0 ? "mov" : "mp4";
  if (type == "moov" || type == "mdat" || type == "wide" || type == "free") return "mov";
  return {};
}

std::string MediaFiles::mimeType(const std::string& extension) {
  if (extension == "jpg") return "image/jpeg";
  if (extension == "png") return "image/png";
  if (extension == "gif") return "image/gif";
  if (extension == "mov") return "video/quicktime";
  if (extension == "mp4") return "video/mp4";
  return "application/octet-stream";
}

bool MediaFiles::store(const std::string& folder, const std::string& name, const std::string& bytes) {
  struct stat st {};
  // Only the last folder level is made, so its parent must exist already.
  if (::stat(folder.c_str(), &st) != 0 && ::mkdir(folder.c_str(), 0700) != 0) return false;
  std::string path = folder + "/" + name;
  std::string partial = path + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::remove(partial.c_str());
      return false;
    }
  }
  // The inner block has closed the stream by now. Renaming within the folder puts the file in
  // place in one step, so a reader does not meet a half-written one under the final name.
  return std::rename(partial.c_str(), path.c_str()) == 0;
}

std::optional<std::string> MediaFiles::read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Only a file that cannot be opened gives nullopt; an empty file gives an empty string.
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace veltrin::service
