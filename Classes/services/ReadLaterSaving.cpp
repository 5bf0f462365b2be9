#include "ReadLaterSaving.h"

#include "InstaPaperClient.h"
#include "ReadItLaterClient.h"

namespace veltrin {
namespace {

ReadLaterSaving::Starter& installed() {
  static ReadLaterSaving::Starter starter;
  return starter;
}

// The read-later clients themselves, when no other starter is installed.
ReadLaterSave startWithClients(ReadLaterSaving::Service service, std::weak_ptr<ReadLaterClientDelegate> delegate,
                               const std::string& url, const std::string& title) {
  if (service == ReadLaterSaving::InstaPaper) {
    auto client = InstaPaperClient::create(std::move(delegate));
    client->saveLink(url);
    return {client, [client] { client->cancel(); }};
  }
  auto client = ReadItLaterClient::create(std::move(delegate));
  client->saveLink(url, title);
  return {client, [client] { client->cancel(); }};
}

}  // namespace

void ReadLaterSaving::setStarter(Starter starter) { installed() = std::move(starter); }

ReadLaterSave ReadLaterSaving::start(Service service, std::weak_ptr<ReadLaterClientDelegate> delegate,
                                     const std::string& url, const std::string& title) {
  if (!installed()) return startWithClients(service, std::move(delegate), url, title);
  return installed()(service, std::move(delegate), url, title);
}

}  // namespace veltrin
