#include "OAuthResultsOnMain.h"

#include "platform/foundation/RunLoop.h"

namespace veltrin {

using platform::foundation::RunLoop;

OAuthResultsOnMain::OAuthResultsOnMain(std::weak_ptr<OAuthTwitterCallbacks> delegate, std::weak_ptr<OAuth> client)
    : delegate_(std::move(delegate)), client_(std::move(client)) {}

void OAuthResultsOnMain::requestTwitterTokenDidSucceed(OAuth&) { relay(&OAuthTwitterCallbacks::requestTwitterTokenDidSucceed); }
void OAuthResultsOnMain::requestTwitterTokenDidFail(OAuth&) { relay(&OAuthTwitterCallbacks::requestTwitterTokenDidFail); }
void OAuthResultsOnMain::authorizeTwitterTokenDidSucceed(OAuth&) {
  relay(&OAuthTwitterCallbacks::authorizeTwitterTokenDidSucceed);
}
void OAuthResultsOnMain::authorizeTwitterTokenDidFail(OAuth&) { relay(&OAuthTwitterCallbacks::authorizeTwitterTokenDidFail); }

void OAuthResultsOnMain::relay(Result result) {
  // Locked only on the main thread: the delegate and the client it reads are let go of there, if at all.
  auto deliver = [delegate = delegate_, client = client_, result] {
    auto target = delegate.lock();
    auto signIn = client.lock();
    if (target && signIn) ((*target).*result)(*signIn);
  };
  RunLoop::performOnMain(std::move(deliver), false);
}

}  // namespace veltrin
