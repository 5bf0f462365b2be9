#pragma once
// The long-text service: posts a text longer than a tweet (the service answers with the shortened form
// to tweet) and reads the full text behind one of its links. A success performs the action with the
// client and the reply text; anything else reaches the target's TwitLongerClientDidFail.
#include <cstdint>
#include <string>

#include "ActionServiceClient.h"
#include "MultipartText.h"

namespace veltrin {

class TwitLongerClient : public ActionServiceClient<TwitLongerClient> {
 public:
  using ActionServiceClient::ActionServiceClient;

  // Percent-escaped as UTF-8, with !*'();:@&=+$,/?%#[] escaped as well.
  static std::string urlEncodeValue(const std::string& text);
  // The reply-to id and the direct-message flag are not sent: the service takes neither.
  void postToTwitLonger(const std::string& text, std::int64_t rID, int isDM);
  // The message id goes into the address as given.
  void getFullText(const std::string& messageId);
  void callBackWith(const std::string& text, std::int64_t tId);
  static std::string nameValString(const MultipartFields& fields) { return multipartText(fields); }

  std::string statusTitle(int statusCode) const override;
  std::string statusDetail() const override { return "TwitLonger Error"; }
  void fail(const std::string& error, const std::string& detail) override;
};

}  // namespace veltrin
