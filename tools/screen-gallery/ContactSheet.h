#pragma once
// One picture of many: the gallery's screens as small pictures in rows, each with its name under it.
#include <string>
#include <vector>

namespace veltrin::gallery {

class ContactSheet {
 public:
  static constexpr int kColumns = 6;
  static constexpr double kScale = 0.25;

  // False with the reason when a picture cannot be read or the sheet cannot be written.
  static bool write(const std::vector<std::string>& pictures, const std::string& path, std::string* error);
};

}  // namespace veltrin::gallery
