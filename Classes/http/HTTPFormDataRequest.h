#pragma once
// A request that sends an HTML form: named text fields and named data parts (bytes or a file), encoded
// as application/x-www-form-urlencoded or as multipart/form-data with the boundary "0xKhTmLbOuNdArY".
// Fields of one kind go out in the order they were first set. Any data part makes the form multipart,
// and its body is written to a temporary file and streamed from there.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "HTTPRequest.h"

namespace veltrin {

class HTTPFormDataRequest : public HTTPRequest {
 public:
  static constexpr const char* kBoundary = "0xKhTmLbOuNdArY";
  enum PostFormat : int { MultipartFormDataPostFormat = 0, URLEncodedPostFormat = 1 };

  struct Part {
    std::variant<Data, std::string> contents;  // bytes, or the path of a file
    std::string contentType;
    std::string fileName;
  };
  using TextFields = std::vector<std::pair<std::string, std::string>>;
  using DataParts = std::vector<std::pair<std::string, Part>>;

  explicit HTTPFormDataRequest(std::optional<URL> url);
  static std::shared_ptr<HTTPFormDataRequest> requestWithURL(std::optional<URL> url);

  // A value's text form under `key`; a null value removes the field.
  void setPostValue(const platform::foundation::Value& value, const std::string& key);
  void setPostValue(const std::string& value, const std::string& key);
  void setPostValue(const char* value, const std::string& key) { setPostValue(std::string(value), key); }
  void setFile(const std::string& path, const std::string& key);
  void setFile(const std::string& path, const std::optional<std::string>& fileName,
               const std::optional<std::string>& contentType, const std::string& key);
  void setData(const Data& data, const std::string& key);
  void setData(const Data& data, const std::optional<std::string>& fileName,
               const std::optional<std::string>& contentType, const std::string& key);

  void buildPostBody() override;
  void buildURLEncodedPostBody();
  void buildMultipartFormDataPostBody();
  void appendPostString(std::string_view text);
  std::string encodeURL(std::string_view text) const;

  std::optional<TextFields> postData() const;
  void setPostData(std::optional<TextFields> fields);
  std::optional<DataParts> fileData() const;
  void setFileData(std::optional<DataParts> parts);
  int postFormat() const { return postFormat_; }
  void setPostFormat(int format) { postFormat_ = format; }
  unsigned stringEncoding() const { return stringEncoding_; }
  void setStringEncoding(unsigned encoding) { stringEncoding_ = encoding; }

 protected:
  std::shared_ptr<HTTPRequest> makeRequestOfSameClass(std::optional<URL> url) const override;
  void copySettingsInto(HTTPRequest& target) const override;

 private:
  mutable std::mutex formMutex_;
  std::optional<TextFields> postData_;
  std::optional<DataParts> fileData_;
  std::atomic<int> postFormat_{URLEncodedPostFormat};
  std::atomic<unsigned> stringEncoding_{kUTF8StringEncoding};
};

}  // namespace veltrin
