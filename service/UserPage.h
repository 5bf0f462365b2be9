#pragma once
// One page of a cursor-paged user collection (friends, followers, list members and subscribers):
// {"users": [...]} with the cursors, the users rendered as the viewer sees them.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

namespace veltrin::service {

class ApiCall;
class CursorPage;
struct ServiceContext;

class UserPage {
 public:
  // `fetched`: the ids the store gave for the page, one more than a page when more follow.
  static nlohmann::json render(ServiceContext& c, const ApiCall& call, std::vector<int64_t> fetched,
                               const CursorPage& page);
};

}  // namespace veltrin::service
