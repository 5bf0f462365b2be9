#pragma once
// The drafts as the program's files hold them, read by the parent between runs: each draft row of the
// accounts file with the attachment rows of the cache file that carry its ID, and the attachment rows no
// draft owns.
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace veltrin::endtoend {

struct StoredDraft {
  long long id = 0;
  int type = 0;
  std::string text;
  std::string account;
  std::vector<platform::graphics::Image> images;  // null where a row does not decode
  int videos = 0;
};

std::vector<StoredDraft> storedDrafts(const std::string& accountsPath, const std::string& cachePath);
// IDs of attachment rows (images and videos) whose draft row does not exist.
std::vector<long long> orphanAttachmentIDs(const std::string& accountsPath, const std::string& cachePath);

// A GET of `url` by the platform's own loader; the body, empty with `status` 0 when none came.
std::string fetch(const std::string& url, int* status = nullptr);

}  // namespace veltrin::endtoend
