/*
 * Turns the events of one connection into calls on the markup parser. The response must settle the
 * mode and encoding before the first data block; each block is then joined to any bytes held back,
 * decoded to UTF-16 and fed on, and the end of loading closes the parse. The held bytes and the
 * encoding are the state that links one event to the next. The connection delegate hears of each
 * event last, so it finds the parser already up to date.
 */
#include "URLParser.h"

#include <algorithm>

#include "HTMLString.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/net/URLRequest.h"

namespace veltrin {

namespace text = platform::foundation::text;

namespace {

// Windows code page 1252 in 0x80-0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char16_t kCP1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// No Latin-1 byte and no entry of the table above yields this value, so decode() can take its
// presence as proof of an undefined byte.
constexpr char16_t kReplacementCharacter = 0xFFFD;

// How many bytes at the end of the block begin a UTF-8 character that the next block may complete.
std::size_t incompleteUtf8Tail(const std::uint8_t* bytes, std::size_t length) {
  // A UTF-8 character has at most four bytes, so a cut one leaves at most three.
  for (std::size_t k = 1; k <= 3 && k <= length; ++k) {
    std::uint8_t lead = bytes[length - k];
    if ((lead & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    // For a block ending in E2 82, k=1 skips the continuation byte 82 and k=2 finds E2, which
    // needs 3 bytes, so 2 are held back. For C3 A9 the lead needs 2 and has 2, so nothing is held.
    std::size_t needed = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    return needed > k ? k : 0;
  }
  return 0;
}

}  // namespace

URLParser::URLParser(std::weak_ptr<void> callbackDelegate)
    : parser_(std::make_unique<MarkupParser>()), encoding_(kISOLatin1StringEncoding) {
  parser_->setDelegate(std::move(callbackDelegate));
}

URLParser::~URLParser() {
  if (connection_) connection_->cancel();
}

void URLParser::parseURL(const platform::foundation::URL& url) {
  // The parse is ready before the connection starts, so no event can find it unprepared.
  parser_->beginParsing();
  // shared_from_this() requires that a shared_ptr already owns this object, so a parser on the
  // stack cannot load.
  connection_ = platform::net::URLConnection::create(platform::net::URLRequest(url), shared_from_this());
}

void URLParser::performSelector(ElementCallback callback, std::string_view selectorText) {
  parser_->performSelector(std::move(callback), selectorText);
}

void URLParser::cancelLoading() {
  if (connection_) connection_->cancel();
}

std::optional<std::u16string> URLParser::decode(const std::uint8_t* bytes, std::size_t length, unsigned encoding) {
  if (encoding == kUTF8StringEncoding) {
    std::string_view view(reinterpret_cast<const char*>(bytes), length);
    // Strict on purpose of the caller: one bad or cut byte rejects the whole range, which lets
    // didReceiveData() retry with a shorter one.
    if (!text::isValidUtf8(view)) return std::nullopt;
    return text::toUtf16(view);
  }
  std::u16string decoded = decodeSingleByte(bytes, length, encoding);
  if (decoded.find(kReplacementCharacter) != std::u16string::npos) return std::nullopt;
  return decoded;
}

std::u16string URLParser::decodeSingleByte(const std::uint8_t* bytes, std::size_t length, unsigned encoding) {
  std::u16string decoded;
  decoded.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    std::uint8_t byte = bytes[i];
    // Outside 0x80-0x9F a byte's value is its code point in both encodings. In Windows-1252, 0x80
    // reads entry 0 and gives U+20AC, while 0x81 reads a 0 and gives U+FFFD.
    if (encoding == kWindowsCP1252StringEncoding && byte >= 0x80 && byte <= 0x9F) {
      char16_t unit = kCP1252High[byte - 0x80];
      decoded.push_back(unit == 0 ? kReplacementCharacter : unit);
    } else {
      decoded.push_back(byte);
    }
  }
  return decoded;
}

void URLParser::didReceiveResponse(platform::net::URLConnection& connection, const platform::net::HTTPURLResponse& response) {
  contentType_ = response.headers().get("Content-Type");
  encoding_ = encodingForContentType(contentType_);
  // A missing content type counts as HTML, and so does application/xhtml+xml, because it contains
  // "html".
  bool html = !contentType_ || text::contains(*contentType_, "html", text::CaseInsensitive);
  parser_->setMode(html ? MarkupParser::kModeHTML : MarkupParser::kModeXML);
  if (connectionDelegate_) connectionDelegate_->didReceiveResponse(connectionFor(connection), response);
}

void URLParser::didReceiveData(platform::net::URLConnection& connection, const platform::foundation::Data& data) {
  platform::foundation::Data block;
  // Held bytes go in front of the new ones, and the store is emptied so that they are not added
  // again to a later block.
  if (partialStringData_) {
    block = std::move(*partialStringData_);
    partialStringData_.reset();
  }
  block.insert(block.end(), data.begin(), data.end());

  std::optional<std::u16string> decoded;
  std::size_t leftOff = 0;
  // Drops 0 to 3 bytes from the end until the rest decodes. A block "caf" plus C3 fails whole,
  // then decodes as "caf" with leftOff 1, and C3 waits for its second byte.
  for (; leftOff <= 3 && leftOff <= block.size(); ++leftOff) {
    decoded = decode(block.data(), block.size() - leftOff, encoding_);
    if (decoded) break;
  }
  if (!decoded) {
    // Bad bytes inside the block: each becomes U+FFFD and everything valid around it is kept; only a
    // character cut at the end waits.
    if (encoding_ == kUTF8StringEncoding) {
      leftOff = incompleteUtf8Tail(block.data(), block.size());
      decoded = text::toUtf16(std::string_view(reinterpret_cast<const char*>(block.data()), block.size() - leftOff));
    } else {
      leftOff = 0;
      decoded = decodeSingleByte(block.data(), block.size(), encoding_);
    }
  }
  if (leftOff > 0) {
    // The byte is logged as signed, so C3 shows as -61.
    platform::foundation::log(text::format("Partial string received storing %i bytes, first char=%i",
                                           static_cast<int>(leftOff),
                                           static_cast<int>(static_cast<signed char>(block[block.size() - leftOff]))));
    partialStringData_ = platform::foundation::Data(block.end() - static_cast<std::ptrdiff_t>(leftOff), block.end());
  }
  parser_->continueParsingString(*decoded);
  // The delegate gets the block as it arrived, without the bytes carried over from before.
  if (connectionDelegate_) connectionDelegate_->didReceiveData(connectionFor(connection), data);
}

void URLParser::didFailWithError(platform::net::URLConnection& connection, const platform::foundation::Error& error) {
  // Stored before the delegate is told, so the delegate can already read it through lastError().
  lastError_ = error;
  if (connection_) connection_->cancel();
  if (connectionDelegate_) connectionDelegate_->didFailWithError(connectionFor(connection), error);
}

void URLParser::didFinishLoading(platform::net::URLConnection& connection) {
  parser_->finishParsing();
  if (connectionDelegate_) connectionDelegate_->didFinishLoading(connectionFor(connection));
}

}  // namespace veltrin
