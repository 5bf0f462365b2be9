#pragma once
// The hand-built multipart text of the long-text and render-service posts: for each field "--", the
// shared boundary, a line feed, "Content-Disposition: form-data; name=" with the name in double quotes,
// two line feeds, the value and a line feed. Line feeds only, and no closing line.
#include <string>
#include <utility>
#include <vector>

namespace veltrin {

using MultipartFields = std::vector<std::pair<std::string, std::string>>;

std::string multipartText(const MultipartFields& fields);
// The closing line "\n--<boundary>--\n".
std::string multipartClosingLine();

}  // namespace veltrin
