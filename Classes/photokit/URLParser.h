#pragma once
// Loads a URL and feeds the text to a markup parser block by block as the bytes arrive, so the element tree
// grows, and element callbacks run, while the page loads. The response's content type picks HTML or XML and
// the text encoding; bytes of a character cut between two blocks wait for the next block.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "MarkupParser.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLConnectionDelegate.h"

namespace veltrin {

class URLParser : public platform::net::URLConnectionDelegate, public std::enable_shared_from_this<URLParser> {
 public:
  // `callbackDelegate` is the object whose element callbacks run; it is not kept alive by the parser.
  explicit URLParser(std::weak_ptr<void> callbackDelegate);
  ~URLParser() override;

  void parseURL(const platform::foundation::URL& url);
  void performSelector(ElementCallback callback, std::string_view selectorText);
  void cancelLoading();

  // The connection's events; each is passed on to the connection delegate after the parser's own work.
  void didReceiveResponse(platform::net::URLConnection& connection, const platform::net::HTTPURLResponse& response) override;
  void didReceiveData(platform::net::URLConnection& connection, const platform::foundation::Data& data) override;
  void didFailWithError(platform::net::URLConnection& connection, const platform::foundation::Error& error) override;
  void didFinishLoading(platform::net::URLConnection& connection) override;

  MarkupParser& parser() { return *parser_; }
  const std::shared_ptr<platform::net::URLConnection>& connection() const { return connection_; }
  const std::optional<platform::foundation::Error>& lastError() const { return lastError_; }
  void setLastError(std::optional<platform::foundation::Error> error) { lastError_ = std::move(error); }
  const std::optional<std::string>& contentType() const { return contentType_; }
  void setContentType(std::optional<std::string> contentType) { contentType_ = std::move(contentType); }
  unsigned encoding() const { return encoding_; }
  void setEncoding(unsigned encoding) { encoding_ = encoding; }
  const std::shared_ptr<platform::net::URLConnectionDelegate>& connectionDelegate() const { return connectionDelegate_; }
  void setConnectionDelegate(std::shared_ptr<platform::net::URLConnectionDelegate> delegate) {
    connectionDelegate_ = std::move(delegate);
  }
  const std::optional<platform::foundation::Data>& partialStringData() const { return partialStringData_; }
  void setPartialStringData(std::optional<platform::foundation::Data> data) { partialStringData_ = std::move(data); }

  // Decodes bytes in one of the encodings the parser knows; nullopt when they do not decode.
  static std::optional<std::u16string> decode(const std::uint8_t* bytes, std::size_t length, unsigned encoding);
  // Latin-1 or Windows-1252 bytes, each byte the code page leaves undefined replaced by U+FFFD.
  static std::u16string decodeSingleByte(const std::uint8_t* bytes, std::size_t length, unsigned encoding);

 private:
  platform::net::URLConnection& connectionFor(platform::net::URLConnection& fallback) const {
    return connection_ ? *connection_ : fallback;
  }

  std::optional<platform::foundation::Error> lastError_;
  std::shared_ptr<platform::net::URLConnection> connection_;
  std::unique_ptr<MarkupParser> parser_;
  std::optional<std::string> contentType_;
  unsigned encoding_;
  std::shared_ptr<platform::net::URLConnectionDelegate> connectionDelegate_;
  std::optional<platform::foundation::Data> partialStringData_;
};

}  // namespace veltrin
