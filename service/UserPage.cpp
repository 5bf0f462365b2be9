/*
 * Renders fetched ids as a JSON page of users and adds the cursors.
 */
#include "UserPage.h"

#include "ApiCall.h"
#include "CursorPage.h"
#include "JsonRenderer.h"
#include "ServiceContext.h"
#include "Store.h"

namespace veltrin::service {

nlohmann::json UserPage::render(ServiceContext& c, const ApiCall& call, std::vector<int64_t> fetched,
                                const CursorPage& page) {
  bool more = static_cast<int64_t>(fetched.size()) > page.size();
  // The surplus id only shows that more follow: 101 ids for a page of 100 leave 100.
  if (more) fetched.pop_back();
  nlohmann::json users = nlohmann::json::array();
  for (int64_t id : fetched) {
    // Ids without a stored user are left out.
    if (auto u = c.store.userById(id)) users.push_back(c.renderer.user(*u, call.viewerId(), true));
  }
  nlohmann::json reply = {{"users", users}};
  page.describe(reply, more);
  return reply;
}

}  // namespace veltrin::service
