/*
 * Runs the HTTP exchanges of the photo service client and holds its text and date helpers. A
 * headed call gathers header fields and passes them to send(), which makes the request, blocks
 * until it ends and records the status and header fields in the object. plainFetch() makes a bare
 * request and leaves that record alone. The next headed call overwrites the record, so read it
 * before making another.
 */
#include "TweetPhoto.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>

#include "Base64EncodeBytes.h"
#include "PhotoServiceHosts.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/Text.h"
#include "platform/net/URLConnection.h"

namespace veltrin {

using platform::foundation::Date;
using platform::foundation::DateFormatter;
using platform::foundation::TimeZone;
using platform::net::URLConnection;
using platform::net::URLRequest;

TweetPhoto::TweetPhoto() : serviceRoot_(PhotoServiceHosts::current().photoServiceBase) {}

// The default constructor runs first and fills in the service root; the setters then only add the
// credentials.
TweetPhoto::TweetPhoto(Text identityToken, Text identitySecret, Text apiKey, Text serviceName, bool isoAuth)
    : TweetPhoto() {
  setIdentityToken(std::move(identityToken));
  setIdentitySecret(std::move(identitySecret));
  setApiKey(std::move(apiKey));
  setServiceName(std::move(serviceName));
  setIsoAuth(isoAuth);
}

// An absent token or secret counts as empty, so the colon between them is present in every case.
std::string TweetPhoto::basicAuthorization() const {
  std::string credentials = identityToken_.value_or("") + ":" + identitySecret_.value_or("");
  return "Basic " + base64EncodedText(credentials);
}

// Built anew at each call, so a credential changed by a setter shows in the next request.
std::vector<TweetPhoto::Field> TweetPhoto::commonFields() const {
  return {{"TPSERVICE", serviceName_.value_or("")},
          {"TPISOAUTH", isoAuth_ ? "True" : "False"},
          {"TPAPIKEY", apiKey_.value_or("")},
          {"Authorization", basicAuthorization()}};
}

std::optional<TweetPhoto::Data> TweetPhoto::headed(const std::string& path, const std::string& method,
                                                   const std::vector<Field>& ownFields, const std::optional<Data>& body,
                                                   bool commonFieldsFirst) {
  std::vector<Field> fields;
  // When false, the common fields are left out altogether, not moved to the end; ownFields must
  // then hold whatever the request needs.
  if (commonFieldsFirst) fields = commonFields();
  fields.insert(fields.end(), ownFields.begin(), ownFields.end());
  return send(path, method, fields, body);
}

std::optional<TweetPhoto::Data> TweetPhoto::send(const std::string& path, const std::string& method,
                                                 const std::vector<Field>& fields, const std::optional<Data>& body) {
  auto request = URLRequest::create(serviceRoot_ + path);
  if (!request) {
    // Status 0 and absent header fields mark an exchange that never happened, so values from an
    // earlier call cannot be taken for this one's.
    statusCode_ = 0;
    headerFields_.reset();
    return std::nullopt;
  }
  request->setTimeoutInterval(kRequestTimeout);
  request->setHTTPMethod(method);
  for (const Field& field : fields) request->addValueForHTTPHeaderField(field.value, field.name);
  if (body) request->setHTTPBody(*body);
  std::optional<platform::net::HTTPURLResponse> response;
  std::optional<platform::foundation::Error> error;
  std::optional<Data> reply = URLConnection::sendSynchronousRequest(*request, &response, &error);
  if (!response) {
    statusCode_ = 0;
    headerFields_.reset();
    return std::nullopt;
  }
  statusCode_ = response->statusCode();
  headerFields_ = response->allHeaderFields();
  // A response without a body becomes empty data, which keeps an absent result for the case where
  // no response came at all.
  return reply ? reply : std::optional<Data>(Data());
}

std::optional<TweetPhoto::Data> TweetPhoto::plainFetch(const std::string& path) {
  // No timeout, method or header field is set, so the request's defaults hold and the credentials
  // are not sent.
  auto request = URLRequest::create(serviceRoot_ + path);
  if (!request) return std::nullopt;
  std::optional<platform::net::HTTPURLResponse> response;
  std::optional<platform::foundation::Error> error;
  std::optional<Data> reply = URLConnection::sendSynchronousRequest(*request, &response, &error);
  if (!response) return std::nullopt;
  return reply ? reply : std::optional<Data>(Data());
}

TweetPhoto::Text TweetPhoto::replyText(const std::optional<Data>& body) {
  if (!body) return std::nullopt;
  std::string text(body->begin(), body->end());
  if (!platform::foundation::text::isValidUtf8(text)) return std::nullopt;
  return text;
}

std::string TweetPhoto::xmlDecode(std::string_view text) {
  std::string result(text);
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&apos;", "'"}, {"&quot;", "\""}};
  // One pass per entity. The search resumes after the entity just replaced, so a pass does not
  // decode its own output: "&amp;amp;" becomes "&amp;" and stays so.
  for (const auto& [entity, replacement] : kEntities) {
    std::string out;
    std::string_view entityText(entity);
    size_t start = 0;
    for (size_t found; (found = result.find(entityText, start)) != std::string::npos; start = found + entityText.size()) {
      out.append(result, start, found - start);
      out += replacement;
    }
    out.append(result, start, std::string::npos);
    result = std::move(out);
  }
  return result;
}

std::optional<Date> TweetPhoto::dateFromISO8601(const Text& text) {
  if (!text) return Date::now();
  // Drop the last two characters (code points), as the service's texts end in a zone mark.
  size_t end = text->size();
  // A text of 21 ASCII characters keeps 19, the length of a date and time in the pattern below. A
  // text of fewer than two characters gives nothing.
  for (int dropped = 0; dropped < 2; ++dropped) {
    if (end == 0) return std::nullopt;
    // UTF-8 continuation bytes have the top bits 10, so the loop after this steps back to the lead
    // byte and a character of several bytes counts once.
    --end;
    while (end > 0 && (static_cast<unsigned char>((*text)[end]) & 0xC0) == 0x80) --end;
  }
  // One formatter for the process, made once; its use is serialised since a formatter is not reentrant.
  static std::mutex mutex;
  // The format is set inside the initialiser, which the language runs once even when threads race
  // here, so no caller sees a formatter without it.
  static DateFormatter& formatter = [] () -> DateFormatter& {
    static DateFormatter shared;
    shared.setDateFormat("yyyy-MM-dd'T'HH:mm:ss");
    return shared;
  }();
  std::lock_guard<std::mutex> lock(mutex);
  return formatter.dateFromString(std::string_view(*text).substr(0, end));
}

std::string TweetPhoto::describeEventTimeStamp(Date date) {
  Date now = Date::now();
  double offset = TimeZone::defaultZone().secondsFromGMT(now);
  // Adding the zone offset treats the date as a GMT time that was read in the default zone. With
  // an offset of 3600, a text saying 12:00 was read as 11:00 GMT, and the sum puts it back at
  // 12:00.
  double seconds = std::trunc(now.timeIntervalSince1970() - (date.timeIntervalSince1970() + offset));
  long age;
  // Converting NaN or a value beyond the 32-bit range to an integer is undefined, so these cases
  // are settled before the cast.
  if (std::isnan(seconds)) {
    age = 0;
  } else if (seconds > std::numeric_limits<std::int32_t>::max()) {
    age = std::numeric_limits<std::int32_t>::max();
  } else if (seconds < std::numeric_limits<std::int32_t>::min()) {
    age = std::numeric_limits<std::int32_t>::min();
  } else {
    age = static_cast<std::int32_t>(seconds);
  }
  auto counted = [](long number, const char* unit) {
    return std::to_string(number) + " " + unit + (number == 1 ? "" : "s") + " ago";
  };
  if (age == 1) return "just now.";
  // Also covers 0 and negative ages, which come from a date ahead of now.
  if (age < 10) return "a few seconds ago";
  if (age < 60) return std::to_string(age) + " seconds ago";
  if (age < 3600) return counted(age / 60, "minute");
  if (age < 7200) return "1 hour ago";
  if (age < 86400) return counted(age / 3600, "hour");
  if (age < 2592000) {
    // Five full days still read "5 days ago"; six give (6 + 1) / 7 = 1 week, and 13 give 14 / 7 =
    // 2 weeks. The 30-day limit above keeps the count at 4 or less.
    if (age / 86400 + 1 > 6) return counted((age / 86400 + 1) / 7, "week");
    return counted(age / 86400, "day");
  }
  // One formatter per thread: making one per call cost more than the rest of a reply's packaging.
  thread_local DateFormatter formatter = [] {
    DateFormatter made;
    made.setDateFormat("MM/dd/yyyy");
    return made;
  }();
  // The date is printed without the offset that was added for the age.
  return "on " + formatter.stringFromDate(date);
}

}  // namespace veltrin
