#pragma once
// One picture of every image of the bundle with its name, on the backdrop of its look (a checkerboard
// for images of both looks), for checking the set by eye.
#include <string>
#include <vector>

#include "ResourceManifest.h"

typedef struct _cairo_surface cairo_surface_t;

namespace veltrin::tools {

class ContactSheet {
 public:
  ContactSheet() = default;
  ContactSheet(const ContactSheet&) = delete;
  ContactSheet& operator=(const ContactSheet&) = delete;
  ~ContactSheet();

  // Keeps a reference to the image until the sheet goes away.
  void add(const ManifestEntry& entry, cairo_surface_t* image);
  bool write(const std::string& path, std::string* error = nullptr) const;

 private:
  struct Item {
    std::string name;
    std::string look;
    cairo_surface_t* image;
  };
  std::vector<Item> items_;
};

}  // namespace veltrin::tools
