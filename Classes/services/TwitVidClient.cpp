/*
 * Uploads a video in two separate requests: one posts a form that describes it, the other puts the
 * file's bytes to a link the caller supplies. Problems with the file are reported through the same
 * failure call as the connection's errors, but from a later run loop turn.
 */
#include "TwitVidClient.h"

#include <fstream>
#include <iterator>

#include "Classes/api/OutsideServiceHosts.h"
#include "HostUploadClient.h"
#include "MediaAppServices.h"
#include "VideoFile.h"
#include "platform/foundation/RunLoop.h"

namespace veltrin {

void TwitVidClient::startVideoUpload() {
  MediaAppServices* shell = MediaAppServices::getDelegate();
  // The password field always carries a blank, as for an account signed in with OAuth: the device
  // never sends the account's password to a third party.
  const MultipartFields fields = {
      {"key", HostUploadClient::apiKey("RenderServiceKey").value_or("")},
      {"t_username", shell ? shell->activeUsername() : std::string()},
      {"t_password", " "},
      {"filename", "vid.mp4"},
      {"tags", "skarnvale, iphone"},
      {"source", "DoruDARazidadiza"},
  };
  // The closing line ends the multipart body and has to follow the last field.
  const std::string body = nameValString(fields) + multipartClosingLine();
  postIMAGE(OutsideServiceHosts::address(OutsideServiceHosts::RenderService) + "/renderapi/start",
            platform::foundation::Data(body.begin(), body.end()));
}

void TwitVidClient::uploadVideoData(const std::string& path, const std::string& toLink) {
  if (!isReadableVideoFile(path)) return failLater("Yfrog Error", "Can't find Video");
  std::ifstream file(path, std::ios::binary);
  // Reads the whole video into memory, so its size bounds what can be sent.
  platform::foundation::Data body{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return failLater("Yfrog Error", "Can't find Video");
  const std::string closing = multipartClosingLine();
  body.insert(body.end(), closing.begin(), closing.end());
  // The range's last index is inclusive and counts the closing line: a body of 1000 bytes gives 0
  // to 999.
  putIMAGE(toLink, body, 0, static_cast<int>(body.size()) - 1);
}

void TwitVidClient::fail(const std::string& error, const std::string& detail) {
  if (auto delegate = target().lock()) delegate->TwitVidClientDidFail(*this, error, detail);
}

void TwitVidClient::failLater(const std::string& error, const std::string& detail) {
  // The task uses a raw this, so it also holds a shared pointer in case the caller drops the
  // client first.
  std::shared_ptr<ServiceConnection> keepAlive = shared_from_this();
  platform::foundation::RunLoop::main().post([this, keepAlive, error, detail] { fail(error, detail); });
}

}  // namespace veltrin
