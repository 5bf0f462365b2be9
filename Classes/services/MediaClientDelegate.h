#pragma once
// The target of the photo and video host clients, the render-service and blog video clients and the
// long-text client: a DidPost callback with the link or media id, a DidFail callback with an error title
// and a detail. Each operation is optional (the default does nothing); the composer implements those of
// the clients it uses.
#include <string>

namespace veltrin {

class TwitPicClient;
class YFrogClient;
class Posterous;
class RealTwitVidClient;
class MobyClient;
class TwitGoo;
class TwitVidClient;
class PosterousVideo;
class TwitLongerClient;

class MediaClientDelegate {
 public:
  virtual ~MediaClientDelegate() = default;

  virtual void twitPicClientDidPost(TwitPicClient&, const std::string& /*mediaId*/) {}
  virtual void twitPicClientDidFail(TwitPicClient&, const std::string& /*error*/, const std::string& /*detail*/) {}
  virtual void YFrogClientDidPost(YFrogClient&, const std::string& /*mediaId*/) {}
  virtual void YFrogClientDidFail(YFrogClient&, const std::string& /*error*/, const std::string& /*detail*/) {}
  virtual void YFrogVideoClientDidPost(YFrogClient&, const std::string& /*link*/) {}
  virtual void YFrogVideoClientDidFail(YFrogClient&, const std::string& /*error*/, const std::string& /*detail*/) {}
  virtual void PosterousDidPost(Posterous&, const std::string& /*link*/) {}
  virtual void PosterousDidFail(Posterous&, const std::string& /*error*/, const std::string& /*detail*/) {}
  virtual void PosterousVideoDidPost(Posterous&, const std::string& /*link*/) {}
  virtual void PosterousVideoDidFail(Posterous&, const std::string& /*error*/, const std::string& /*detail*/) {}
  virtual void RealTwitVidClientDidPost(RealTwitVidClient&, const std::string& /*link*/) {}
  virtual void RealTwitVidClientDidFail(RealTwitVidClient&, const std::string& /*error*/, const std::string& /*detail*/) {}
  virtual void mobyClientDidPost(MobyClient&, const std::string& /*link*/) {}
  virtual void mobyClientDidFail(MobyClient&, const std::string& /*error*/, const std::string& /*detail*/) {}
  virtual void mobyClientVideoDidPost(MobyClient&, const std::string& /*link*/) {}
  virtual void mobyClientVideoDidFail(MobyClient&, const std::string& /*error*/, const std::string& /*detail*/) {}
  virtual void TwitGooClientDidPost(TwitGoo&, const std::string& /*mediaId*/) {}
  virtual void TwitGooClientDidFail(TwitGoo&, const std::string& /*error*/, const std::string& /*detail*/) {}

  virtual void TwitVidClientDidPost(TwitVidClient&, const std::string& /*link*/) {}
  virtual void TwitVidClientDidFail(TwitVidClient&, const std::string& /*error*/, const std::string& /*detail*/) {}
  virtual void PosterousVideoDidPost(PosterousVideo&, const std::string& /*link*/) {}
  virtual void PosterousVideoDidFail(PosterousVideo&, const std::string& /*error*/, const std::string& /*detail*/) {}
  virtual void TwitLongerClientDidFail(TwitLongerClient&, const std::string& /*error*/, const std::string& /*detail*/) {}
};

}  // namespace veltrin
