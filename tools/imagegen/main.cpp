// Draws every image of the bundle's manifest into the build's resources folder:
//   imagegen --manifest resources/manifest.tsv --out build/resources [--fonts fonts.conf]
//            [--contact-sheet sheet.png] [--stamp file]
// A bad manifest line stops it with the line's number, so the build stops too.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ContactSheet.h"
#include "ImagePainter.h"
#include "ImageRecipe.h"
#include "ResourceManifest.h"

namespace {

using veltrin::tools::ContactSheet;
using veltrin::tools::ImagePainter;
using veltrin::tools::ImageRecipe;
using veltrin::tools::ResourceManifest;

int usage() {
  std::fprintf(stderr,
               "usage: imagegen --manifest FILE --out DIR [--fonts FONTS.CONF] [--contact-sheet FILE] [--stamp FILE]\n");
  return 2;
}

bool sameBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return old == bytes;
}

// Writes beside the target and renames, so a reader never sees half a file; an unchanged file is left
// alone so what depends on it is not rebuilt.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  if (sameBytes(path, bytes)) return true;
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
  if (argc % 2 == 0 || !args.contains("--manifest") || !args.contains("--out")) return usage();
  for (const auto& [flag, value] : args)
    if (flag != "--manifest" && flag != "--out" && flag != "--fonts" && flag != "--contact-sheet" && flag != "--stamp")
      return usage();
  // Text is set in the bundled fonts only, so the badge looks the same on every machine.
  // fontconfig reads a relative name against its own folder, so the name is made absolute.
  if (args.contains("--fonts"))
    ::setenv("FONTCONFIG_FILE", std::filesystem::absolute(args["--fonts"]).string().c_str(), 1);

  std::string error;
  auto manifest = ResourceManifest::readFile(args["--manifest"], &error);
  if (!manifest) {
    std::fprintf(stderr, "imagegen: %s\n", error.c_str());
    return 1;
  }
  const std::string out = args["--out"];
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "imagegen: %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  ContactSheet sheet;
  for (const auto& entry : manifest->entries()) {
    if (!entry.isImage()) continue;
    auto recipe = ImageRecipe::parse(entry.recipe);
    cairo_surface_t* image = ImagePainter::draw(entry, *recipe);
    const bool written = writeFile(out + "/" + entry.name, ImagePainter::encodePNG(image));
    sheet.add(entry, image);
    cairo_surface_destroy(image);
    if (!written) {
      std::fprintf(stderr, "imagegen: %s/%s cannot be written\n", out.c_str(), entry.name.c_str());
      return 1;
    }
  }
  if (args.contains("--contact-sheet") && !sheet.write(args["--contact-sheet"], &error)) {
    std::fprintf(stderr, "imagegen: %s\n", error.c_str());
    return 1;
  }
  if (args.contains("--stamp")) std::ofstream(args["--stamp"], std::ios::trunc) << "drawn\n";
  return 0;
}
