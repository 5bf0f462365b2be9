/*
 * Keeps one process-wide starter function and passes each save request on to it.
 */
#include "ReadLaterSaving.h"

namespace veltrin {
namespace {

ReadLaterSaving::Starter& installed() {
  static ReadLaterSaving::Starter starter;
  return starter;
}

}  // namespace

void ReadLaterSaving::setStarter(Starter starter) { installed() = std::move(starter); }

ReadLaterSave ReadLaterSaving::start(Service service, std::weak_ptr<ReadLaterClientDelegate> delegate,
                                     const std::string& url, const std::string& title) {
  // Calling an empty std::function throws, so without a starter the caller gets an empty save
  // instead.
  if (!installed()) return {};
  return installed()(service, std::move(delegate), url, title);
}

}  // namespace veltrin
