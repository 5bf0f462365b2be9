/*
 * Wraps a NearByStatus in the SearchResultItem interface without copying it: the getters read the
 * shared status at the moment they are called.
 */
#pragma once
// A nearby tweet as the tweet detail screen takes a search result.
#include <memory>

#include "Classes/detail/SearchResultItem.h"
#include "Classes/store/NearByStatus.h"

namespace veltrin {

class NearbyResult : public SearchResultItem {
 public:
  // The status must not be null, since the getters other than status() dereference it untested.
  explicit NearbyResult(std::shared_ptr<NearByStatus> status) : status_(std::move(status)) {}
  std::uint64_t ID() const override { return status_->ID(); }
  std::string screenname() const override { return status_->screenname().text(); }
  std::string pImageURL() const override { return status_->pImageURL().text(); }
  std::string tweetText() const override { return status_->tweetText().text(); }
  std::string webText() const override { return status_->webText(); }
  const std::shared_ptr<NearByStatus>& status() const { return status_; }

 private:
  std::shared_ptr<NearByStatus> status_;
};

}  // namespace veltrin
