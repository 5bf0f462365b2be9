// The link-first video flow: each video's public link and upload address come first, the links join
// the text, the post goes out and the shell uploads the files to those addresses afterwards.
#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/services/TwitVidClient.h"
#include "ComposeAppServices.h"
#include "ComposeReplyParser.h"
#include "ComposeView.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

namespace veltrin {

void ComposeView::getVideoLinks() {
  if (twvclient_) return;
  twvclient_ = TwitVidClient::create(self(), &ComposeView::didGetLink);
  twvclient_->startVideoUpload();
}

void ComposeView::didGetLink(TwitVidClient&, const std::optional<std::string>& text) {
  twvclient_.reset();
  readVideoLinks(text);
}

void ComposeView::getTVVideoLinks() {
  if (tvLinkClient_) return;
  tvLinkClient_ = TwitVidClient::create(self(), &ComposeView::didGetTVLink);
  tvLinkClient_->startVideoUpload();
}

void ComposeView::didGetTVLink(TwitVidClient&, const std::optional<std::string>& text) {
  tvLinkClient_.reset();
  readVideoLinks(text);
}

void ComposeView::readVideoLinks(const std::optional<std::string>& text) {
  ComposeAppServices* app = ComposeAppServices::getDelegate();
  if (!app) return;
  ComposeReplyParser parser;
  std::string elementLookingFor;
  bool gotLink = false;
  bool finished = false;
  auto linkTaken = [&](const std::string& link, const std::string& target) {
    gotLink = true;
    appendLink(link);
    putUrls_.push_back(target);
    ++parseCount_;
    showAttachmentNumber(static_cast<int>(photoCount() + videoCount()) - parseCount_);
  };
  parser.didStartElement = [&](const std::string& name, const ComposeReplyParser::Attributes& attributes) {
    if (name != "uploadInfo") {
      elementLookingFor = name;
      return;
    }
    auto link = attributes.find("link");
    auto target = attributes.find("putURL");
    if (link == attributes.end() || target == attributes.end()) return;
    linkTaken(link->second, target->second);
    if (parseCount_ < static_cast<int>(videoCount())) {
      getVideoLinks();
    } else {
      app->uploadVideoData(app->attachedMovies(), putUrls_);
      finished = true;
    }
    parser.abort();
  };
  parser.foundCharacters = [&](const std::string& characters) {
    if (elementLookingFor != "media_id") return;
    // The link carries the id without the blanks and line breaks around it.
    const std::string id = platform::foundation::text::trimWhitespaceAndNewlines(characters);
    if (id.empty()) return;
    linkTaken(OutsideServiceHosts::address(OutsideServiceHosts::TwitVid) + "/" + id, id);
    if (parseCount_ < static_cast<int>(videoCount())) {
      getTVVideoLinks();
    } else {
      app->uploadTVVideoData(app->attachedMovies(), putUrls_, plainTweetText_);
      finished = true;
    }
    parser.abort();
  };
  parser.didEndElement = [&](const std::string&) { elementLookingFor.clear(); };
  if (text) parser.parse(*text);
  if (finished) {
    sendTweetAfterUpload();
  } else if (!gotLink) {
    // A reply that names no video: the send stops here and may be tried again.
    hostFailed("TwitVid Error");
  }
}

}  // namespace veltrin
