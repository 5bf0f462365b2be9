/*
 * Stores the parts of a draft, sharing the attachment lists it is given.
 */
#include "Classes/store/MyDraft.h"

namespace veltrin {

// A null list is replaced by a new empty one, so a freshly built draft has two lists that can be
// read without a null test.
MyDraft::MyDraft(long long draftID, int tweetType, std::string sentToUsername, std::string tweetText,
                 std::uint64_t inReplyToID, std::shared_ptr<ImageList> imageAttachments,
                 std::shared_ptr<URLList> videoAttachments)
    : draftID_(draftID),
      tweetType_(tweetType),
      sentToUsername_(std::move(sentToUsername)),
      tweetText_(std::move(tweetText)),
      inReplyToID_(inReplyToID),
      imageAttachments_(imageAttachments ? std::move(imageAttachments) : std::make_shared<ImageList>()),
      videoAttachments_(videoAttachments ? std::move(videoAttachments) : std::make_shared<URLList>()) {}

}  // namespace veltrin
