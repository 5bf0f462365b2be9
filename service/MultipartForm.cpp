/*
 * Cuts a form body into named parts by scanning for boundary lines. The caller takes the boundary
 * from the Content-Type with boundaryOf and hands it to parse, which fills the parts and the
 * closed flag that the accessors read. One position moves through the body: each turn of the main
 * loop starts on a delimiter, reads the part's headers and takes content up to the next delimiter
 * line. Parsing again clears the parts, so pointers from find do not survive it.
 */
#include "MultipartForm.h"

#include <algorithm>

#include "AsciiCase.h"

namespace veltrin::service {
namespace {

std::string trim(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// Splits "a; b=\"c;d\"; e=f" at the semicolons outside quotes.
std::vector<std::string> splitParameters(const std::string& text) {
  std::vector<std::string> pieces(1);
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // An escaped character is copied together with its backslash, so an escaped quote does not end
    // the quoted text; unquote removes the backslash later.
    if (quoted && c == '\\' && i + 1 < text.size()) {
      pieces.back() += c;
      pieces.back() += text[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      pieces.emplace_back();
      continue;
    }
    pieces.back() += c;
  }
  return pieces;
}

// A parameter value, its quotes and backslash escapes removed.
std::string unquote(const std::string& value) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
  std::string out;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    // The bound keeps a backslash that stands right before the closing quote as a plain character
    // instead of skipping onto the quote.
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

bool readDisposition(const std::string& value, MultipartForm::Part* part) {
  auto pieces = splitParameters(value);
  // splitParameters returns at least one piece, so the first can be read even for an empty value.
  if (asciiLowercase(trim(pieces[0])) != "form-data") return false;
  for (size_t i = 1; i < pieces.size(); ++i) {
    std::string piece = trim(pieces[i]);
    size_t eq = piece.find('=');
    if (eq == std::string::npos) continue;
    std::string key = asciiLowercase(trim(piece.substr(0, eq)));
    std::string text = unquote(trim(piece.substr(eq + 1)));
    if (key == "name") part->name = text;
    if (key == "filename") part->filename = text;
  }
  // A part without a name, or with an empty one, is refused; a missing filename is accepted.
  return !part->name.empty();
}

// The next "\n--boundary" from pos that is a delimiter line: followed by "--", blanks or a line end.
// A run of the same bytes inside a file's content is left alone.
size_t findDelimiter(const std::string& body, const std::string& lineDelimiter, size_t pos) {
  while (true) {
    size_t at = body.find(lineDelimiter, pos);
    if (at == std::string::npos) return at;
    size_t after = at + lineDelimiter.size();
    // With boundary "abc", "\n--abc--" counts as a delimiter but "\n--abcd" does not. The end of
    // the body counts too, and testing it first keeps the later reads in range.
    if (after >= body.size() || body.compare(after, 2, "--") == 0 || body[after] == '\r' || body[after] == '\n' ||
        body[after] == ' ' || body[after] == '\t') {
      return at;
    }
    pos = at + 1;
  }
}

}  // namespace

bool MultipartForm::isMultipart(const std::string& contentType) {
  return asciiLowercase(trim(contentType)).rfind("multipart/form-data", 0) == 0;
}

std::string MultipartForm::boundaryOf(const std::string& contentType) {
  if (!isMultipart(contentType)) return {};
  auto pieces = splitParameters(contentType);
  for (size_t i = 1; i < pieces.size(); ++i) {
    std::string piece = trim(pieces[i]);
    size_t eq = piece.find('=');
    if (eq == std::string::npos || asciiLowercase(trim(piece.substr(0, eq))) != "boundary") continue;
    std::string boundary = unquote(trim(piece.substr(eq + 1)));
    bool printable = std::all_of(boundary.begin(), boundary.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; });
    // A boundary that is empty, over 70 characters or contains blanks or control characters ends
    // the search; a later boundary parameter is not tried.
    if (boundary.empty() || boundary.size() > 70 || !printable) return {};
    return boundary;
  }
  return {};
}

// When several parts share a name the first one wins; parts() gives access to the rest.
const MultipartForm::Part* MultipartForm::find(const std::string& name) const {
  for (const auto& part : parts_) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

bool MultipartForm::parse(const std::string& body, const std::string& boundary, std::string* error) {
  parts_.clear();
  closed_ = false;
  auto fail = [error](const char* reason) {
    if (error) *error = reason;
    return false;
  };
  if (boundary.empty()) return fail("The multipart body has no boundary.");
  const std::string delimiter = "--" + boundary;
  // Starting with a bare line feed lets one search serve both line-end styles; a CR before it is
  // taken off the content separately.
  const std::string lineDelimiter = "\n" + delimiter;

  size_t pos = 0;
  if (body.compare(0, delimiter.size(), delimiter) != 0) {
    size_t first = findDelimiter(body, lineDelimiter, 0);
    if (first == std::string::npos) return fail("The multipart body has no opening boundary.");
    // Skips any text before the first delimiter, and the line feed too, so that pos rests on the
    // dashes as the loop expects.
    pos = first + 1;
  }
  while (true) {
    // On entry pos is at a complete delimiter, so this step cannot pass the end of the body. That
    // matters because compare throws when its start lies beyond the end.
    pos += delimiter.size();
    if (body.compare(pos, 2, "--") == 0) {
      // Whatever follows the closing delimiter is ignored.
      closed_ = true;
      break;
    }
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
    if (body.compare(pos, 2, "\r\n") == 0) {
      pos += 2;
    } else if (pos < body.size() && body[pos] == '\n') {
      pos += 1;
    } else {
      return fail("A multipart boundary line is malformed.");
    }
    // Tested before a part is read, so 64 parts are accepted and the start of a 65th fails.
    if (parts_.size() == kMaxParts) return fail("The multipart body has too many parts.");

    Part part;
    bool disposition = false;
    size_t headerStart = pos;
    while (true) {
      size_t end = body.find('\n', pos);
      // Measured from the first header, so the limit covers all of a part's headers together, not
      // each line.
      if (end == std::string::npos || end - headerStart > kMaxHeaderBytes) {
        return fail("A multipart part's headers do not end.");
      }
      std::string line = body.substr(pos, end - pos);
      pos = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The blank line ends the headers and leaves pos on the first content byte.
      if (line.empty()) break;
      size_t colon = line.find(':');
      if (colon == std::string::npos) return fail("A multipart part has a malformed header.");
      std::string name = asciiLowercase(trim(line.substr(0, colon)));
      std::string value = trim(line.substr(colon + 1));
      if (name == "content-disposition") {
        if (!readDisposition(value, &part)) return fail("A multipart part has no form-data name.");
        disposition = true;
      } else if (name == "content-type") {
        part.contentType = value;
      }
    }
    if (!disposition) return fail("A multipart part has no Content-Disposition.");

    // The line feed before this delimiter was already used up by the blank line, so findDelimiter
    // would miss it and take the next part as content. pos stays on the delimiter for the next
    // turn.
    if (body.compare(pos, delimiter.size(), delimiter) == 0) {  // empty content without its line break
      parts_.push_back(std::move(part));
      continue;
    }
    size_t next = findDelimiter(body, lineDelimiter, pos);
    if (next == std::string::npos) {
      // No closing delimiter: the content runs to the end, less its final line break.
      size_t end = body.size();
      // Only one line break is removed, so breaks that belong to the content stay. closed_ remains
      // false on this path.
      if (end > pos && body[end - 1] == '\n') --end;
      if (end > pos && body[end - 1] == '\r') --end;
      part.content = body.substr(pos, end - pos);
      parts_.push_back(std::move(part));
      break;
    }
    size_t end = next;
    // The CR belongs to the delimiter's line break: "hi\r\n--abc" yields "hi". The guard keeps
    // empty content from reaching back into the headers.
    if (end > pos && body[end - 1] == '\r') --end;
    part.content = body.substr(pos, end - pos);
    parts_.push_back(std::move(part));
    pos = next + 1;
  }
  // A body that consists only of a closing delimiter ends up here.
  if (parts_.empty()) return fail("The multipart body has no parts.");
  return true;
}

}  // namespace veltrin::service
