/*
 * Collects form fields and data parts, then turns them into a request body with a matching
 * Content-Type header. The setters store entries under formMutex_; buildPostBody later takes
 * copies, picks an encoding and appends the pieces through the base class. Text passes through the
 * chosen string encoding on its way into the body, whereas file contents and raw data are appended
 * as they are. The entries have to be set before the body is built, since a finished body is not
 * built again.
 */
#include "HTTPFormDataRequest.h"

#include <sys/stat.h>

#include "HTTPRequestError.h"
#include "StringEncoding.h"

namespace veltrin {

namespace {

// Overwrites in place, so a field keeps its first position: setting a=1, b=2, a=3 gives a=3, b=2.
// If the list holds duplicate names, just the first is changed.
template <typename Entries, typename Value>
void setEntry(Entries& entries, const std::string& key, Value value) {
  for (auto& [name, existing] : entries) {
    if (name == key) {
      existing = std::move(value);
      return;
    }
  }
  entries.emplace_back(key, std::move(value));
}

// Compares plain ASCII ranges, so the result does not depend on the locale. Everything else gets
// escaped, including "~" and the space.
bool isUnreservedByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_';
}

}  // namespace

HTTPFormDataRequest::HTTPFormDataRequest(std::optional<URL> url) : HTTPRequest(std::move(url)) {}

std::shared_ptr<HTTPFormDataRequest> HTTPFormDataRequest::requestWithURL(std::optional<URL> url) {
  return std::make_shared<HTTPFormDataRequest>(std::move(url));
}

// Lets code that knows only the base class create a request that can still hold form data;
// copySettingsInto then fills it.
std::shared_ptr<HTTPRequest> HTTPFormDataRequest::makeRequestOfSameClass(std::optional<URL> url) const {
  return std::make_shared<HTTPFormDataRequest>(std::move(url));
}

void HTTPFormDataRequest::copySettingsInto(HTTPRequest& target) const {
  HTTPRequest::copySettingsInto(target);
  auto* form = dynamic_cast<HTTPFormDataRequest*>(&target);
  if (!form) return;
  // Locks both forms together, so two threads copying in opposite directions cannot deadlock. The
  // target must be a different object, or the same mutex would be locked twice.
  std::scoped_lock lock(formMutex_, form->formMutex_);
  form->postData_ = postData_;
  form->fileData_ = fileData_;
  form->postFormat_ = postFormat_.load();
  form->stringEncoding_ = stringEncoding_.load();
  form->setRequestMethod(requestMethod());
}

void HTTPFormDataRequest::setPostValue(const platform::foundation::Value& value, const std::string& key) {
  if (value.isNull()) {
    std::lock_guard lock(formMutex_);
    // Removing a field still leaves a list, possibly an empty one, so buildPostBody treats the
    // request as a form and sets its Content-Type.
    if (!postData_) postData_.emplace();
    std::erase_if(*postData_, [&key](const auto& field) { return field.first == key; });
    return;
  }
  // Runs without the lock, because the string overload takes formMutex_ itself.
  setPostValue(value.isString() ? value.asString()->str() : value.stringValue(), key);
}

void HTTPFormDataRequest::setPostValue(const std::string& value, const std::string& key) {
  std::lock_guard lock(formMutex_);
  if (!postData_) postData_.emplace();
  setEntry(*postData_, key, value);
}

void HTTPFormDataRequest::setFile(const std::string& path, const std::string& key) {
  setFile(path, std::nullopt, std::nullopt, key);
}

void HTTPFormDataRequest::setFile(const std::string& path, const std::optional<std::string>& fileName,
                                  const std::optional<std::string>& contentType, const std::string& key) {
  struct stat info {};
  // A missing path or a directory fails the request here, when the file is added, instead of later
  // while the body is being built.
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    failWithError(HTTPRequestError::make(HTTPRequestError::InternalErrorWhileBuildingRequest, "No file exists at " + path));
  }
  // "/tmp/a.png" gives "a.png". Without a slash the search returns npos, and adding 1 wraps to 0,
  // so the whole path becomes the name.
  std::string name = fileName.value_or(path.substr(path.find_last_of('/') + 1));
  std::string type = contentType.value_or(mimeTypeForFileAtPath(path));
  std::lock_guard lock(formMutex_);
  if (!fileData_) fileData_.emplace();
  setEntry(*fileData_, key, Part{path, type, name});
}

void HTTPFormDataRequest::setData(const Data& data, const std::string& key) {
  setData(data, std::string("file"), std::nullopt, key);
}

void HTTPFormDataRequest::setData(const Data& data, const std::optional<std::string>& fileName,
                                  const std::optional<std::string>& contentType, const std::string& key) {
  std::lock_guard lock(formMutex_);
  if (!fileData_) fileData_.emplace();
  setEntry(*fileData_, key, Part{data, contentType.value_or("application/octet-stream"), fileName.value_or("file")});
}

std::optional<HTTPFormDataRequest::TextFields> HTTPFormDataRequest::postData() const {
  std::lock_guard lock(formMutex_);
  return postData_;
}

// Replaces the whole list without merging names, so duplicates in it are kept and sent. Passing
// nullopt makes the request count as having no text fields.
void HTTPFormDataRequest::setPostData(std::optional<TextFields> fields) {
  std::lock_guard lock(formMutex_);
  postData_ = std::move(fields);
}

std::optional<HTTPFormDataRequest::DataParts> HTTPFormDataRequest::fileData() const {
  std::lock_guard lock(formMutex_);
  return fileData_;
}

void HTTPFormDataRequest::setFileData(std::optional<DataParts> parts) {
  std::lock_guard lock(formMutex_);
  fileData_ = std::move(parts);
}

void HTTPFormDataRequest::buildPostBody() {
  // Building twice would append the form to the body a second time.
  if (haveBuiltPostBody()) return;
  // A form needs a body, so methods other than PUT become POST.
  if (requestMethod() != "PUT") setRequestMethod("POST");
  auto fields = postData();
  auto parts = fileData();
  if (!fields && !parts) {
    HTTPRequest::buildPostBody();
    return;
  }
  // Has to come before the encoders run, because they append the parts that are meant to go to
  // disk.
  if (parts && !parts->empty()) setShouldStreamPostDataFromDisk(true);
  if (postFormat_ == URLEncodedPostFormat) {
    buildURLEncodedPostBody();
  } else {
    buildMultipartFormDataPostBody();
  }
  // The base class finishes the body, so it runs after the last piece has been appended.
  HTTPRequest::buildPostBody();
}

void HTTPFormDataRequest::buildURLEncodedPostBody() {
  auto parts = fileData();
  if (parts && !parts->empty()) {
    // The URL encoding has no place for file parts, so the form switches to multipart. The change
    // is stored, and postFormat() reports it from then on.
    postFormat_ = MultipartFormDataPostFormat;
    buildMultipartFormDataPostBody();
    return;
  }
  addRequestHeader("Content-Type",
                   "application/x-www-form-urlencoded; charset=" + StringEncoding::IANACharSetName(stringEncoding_));
  auto fields = postData().value_or(TextFields{});
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // The fields "a b"="1&2" and "c"="" become "a%20b=1%262&c=". The ampersand goes between pairs,
    // with none after the last.
    appendPostString(encodeURL(fields[i].first) + "=" + encodeURL(fields[i].second) + (i + 1 < fields.size() ? "&" : ""));
  }
}

void HTTPFormDataRequest::buildMultipartFormDataPostBody() {
  const std::string boundary = kBoundary;
  const std::string charset = StringEncoding::IANACharSetName(stringEncoding_);
  addRequestHeader("Content-Type", "multipart/form-data; charset=" + charset + "; boundary=" + boundary);
  auto fields = postData().value_or(TextFields{});
  auto parts = fileData().value_or(DataParts{});
  // The leading line break ends the preceding content, and for that reason the very first boundary
  // is written without it.
  const std::string separator = "\r\n--" + boundary + "\r\n";
  appendPostString("--" + boundary + "\r\n");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    appendPostString("Content-Disposition: form-data; name=\"" + fields[i].first + "\"\r\n\r\n");
    appendPostString(fields[i].second);
    // The last text field gets a separator only if data parts follow. With one field and one file
    // the order is opening boundary, field, separator, file, closing boundary; an extra separator
    // would announce a part that does not exist.
    if (i + 1 < fields.size() || !parts.empty()) appendPostString(separator);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto& [name, part] = parts[i];
    appendPostString("Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + part.fileName + "\"\r\n");
    appendPostString("Content-Type: " + part.contentType + "; charset=" + charset + "\r\n\r\n");
    // A string holds a path whose file contents are appended; the other alternative holds the
    // bytes themselves.
    if (const auto* path = std::get_if<std::string>(&part.contents)) {
      appendPostDataFromFile(*path);
    } else {
      appendPostData(std::get<Data>(part.contents));
    }
    if (i + 1 < parts.size()) appendPostString(separator);
  }
  appendPostString("\r\n--" + boundary + "--\r\n");
}

void HTTPFormDataRequest::appendPostString(std::string_view text) {
  // Text that cannot be converted to the chosen encoding adds nothing to the body.
  if (auto bytes = StringEncoding::fromUTF8(text, stringEncoding_)) appendPostData(*bytes);
}

// Escapes the bytes of the converted text, not its characters, so the output depends on the
// encoding: "é" in UTF-8 is the bytes C3 A9 and becomes "%C3%A9". A failed conversion gives an
// empty string.
std::string HTTPFormDataRequest::encodeURL(std::string_view text) const {
  auto bytes = StringEncoding::fromUTF8(text, stringEncoding_);
  if (!bytes) return std::string();
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  // Three characters per byte is the worst case, when every byte is escaped.
  escaped.reserve(bytes->size() * 3);
  for (std::uint8_t byte : *bytes) {
    if (isUnreservedByte(byte)) {
      escaped += static_cast<char>(byte);
    } else {
      escaped += '%';
      // The high four bits come first: byte 0x2F gives "2" and then "F", so a slash becomes "%2F".
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    }
  }
  return escaped;
}

}  // namespace veltrin
