#pragma once
// The long-text service: posts a text longer than a tweet (the service answers with the shortened form
// to tweet) and reads the full text behind one of its links. A success (200, 201 or 202) performs the
// action with the client and the reply text; anything else reaches the target's
// TwitLongerClientDidFail. The client lives until its answer, then lets itself go.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/api/ServiceConnection.h"
#include "MediaClientDelegate.h"
#include "MultipartText.h"

namespace veltrin {

class TwitLongerClient : public ServiceConnection {
 public:
  // The reply text; nullopt when the body is not UTF-8.
  using Action = std::function<void(TwitLongerClient& client, const std::optional<std::string>& text)>;

  TwitLongerClient(std::weak_ptr<MediaClientDelegate> target, Action action);
  static std::shared_ptr<TwitLongerClient> create(std::weak_ptr<MediaClientDelegate> target, Action action) {
    return std::make_shared<TwitLongerClient>(std::move(target), std::move(action));
  }
  template <typename Target>
  static std::shared_ptr<TwitLongerClient> create(const std::shared_ptr<Target>& target,
                                                  void (Target::*method)(TwitLongerClient&, const std::optional<std::string>&)) {
    std::weak_ptr<Target> weak = target;
    return create(std::weak_ptr<MediaClientDelegate>(target),
                  [weak, method](TwitLongerClient& client, const std::optional<std::string>& text) {
                    if (auto strong = weak.lock()) ((*strong).*method)(client, text);
                  });
  }

  // Percent-escaped as UTF-8, with !*'();:@&=+$,/?%#[] escaped as well.
  static std::string urlEncodeValue(const std::string& text);
  // The reply-to id and the direct-message flag are not sent: the service takes neither.
  void postToTwitLonger(const std::string& text, std::int64_t rID, int isDM);
  // The message id goes into the address as given.
  void getFullText(const std::string& messageId);
  void callBackWith(const std::string& text, std::int64_t tId);
  static std::string nameValString(const MultipartFields& fields) { return multipartText(fields); }

  void ServiceConnectionDidFinishLoading(const std::optional<std::string>& text) override;
  void ServiceConnectionDidFailWithError(const platform::foundation::Error& error) override;

 private:
  void fail(const std::string& error, const std::string& detail);

  std::weak_ptr<MediaClientDelegate> target_;
  Action action_;
};

}  // namespace veltrin
