#pragma once
// One unsent tweet, reply or direct message with its attachments, as the drafts store hands it back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"

namespace veltrin {

class MyDraft {
 public:
  using ImageList = std::vector<platform::graphics::Image>;
  using URLList = std::vector<platform::foundation::URL>;

  // Draft ID, type (0 tweet, 1 reply, 2 direct message), recipient, text, the status replied to, and the
  // attachment lists, which the draft shares with whoever gave them.
  MyDraft(long long draftID, int tweetType, std::string sentToUsername, std::string tweetText,
          std::uint64_t inReplyToID, std::shared_ptr<ImageList> imageAttachments,
          std::shared_ptr<URLList> videoAttachments);

  long long draftID() const { return draftID_; }
  int tweetType() const { return tweetType_; }
  const std::string& sentToUsername() const { return sentToUsername_; }
  const std::string& tweetText() const { return tweetText_; }
  std::uint64_t inReplyToID() const { return inReplyToID_; }
  const std::shared_ptr<ImageList>& imageAttachments() const { return imageAttachments_; }
  const std::shared_ptr<URLList>& videoAttachments() const { return videoAttachments_; }

 private:
  long long draftID_ = 0;
  int tweetType_ = 0;
  std::string sentToUsername_;
  std::string tweetText_;
  std::uint64_t inReplyToID_ = 0;
  std::shared_ptr<ImageList> imageAttachments_;
  std::shared_ptr<URLList> videoAttachments_;
};

}  // namespace veltrin
