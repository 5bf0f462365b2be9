/*
 * Checks a path with stat, which follows links, then opens it briefly to prove it is readable.
 */
#include "VideoFile.h"

#include <sys/stat.h>

#include <fstream>

namespace veltrin {

bool isReadableVideoFile(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream file(path, std::ios::binary);
  return file.good();
}

}  // namespace veltrin
