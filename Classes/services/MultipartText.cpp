/*
 * Joins the fields in the order given, without escaping names or values, so neither may contain
 * text that would read as a boundary line. No fields give an empty string.
 */
#include "MultipartText.h"

#include "Classes/api/ServiceContentTypes.h"

namespace veltrin {

std::string multipartText(const MultipartFields& fields) {
  std::string text;
  for (const auto& [name, value] : fields) {
    text.append("--").append(ServiceMultipartBoundary).append("\n");
    text.append("Content-Disposition: form-data; name=\"").append(name).append("\"\n\n");
    text.append(value).append("\n");
  }
  return text;
}

std::string multipartClosingLine() { return std::string("\n--") + ServiceMultipartBoundary + "--\n"; }

}  // namespace veltrin
