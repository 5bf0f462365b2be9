#pragma once
// Fills an empty store with the demo data set, the same for the same seed: users, statuses with links,
// @names, #tags, photos, places, replies and retweets, follows, favourites, lists, direct messages and
// saved searches. Also makes the statuses that --tick adds.
#include <cstdint>
#include <string>
#include <vector>

#include "DeterministicRandom.h"
#include "Records.h"

namespace veltrin::service {

class Store;

class SeedGenerator {
 public:
  // Stands for the service's own address inside stored texts; replaced when a status is written out,
  // so links keep working whatever port the service runs on.
  static constexpr const char* kHostMarker = "\x01";

  // The program's own account on the service.
  static constexpr const char* kProgramAccount = "veltrin";
  static constexpr int64_t kFirstUserId = 9007199254740993LL;            // 2^53 + 1
  static constexpr uint64_t kFirstStatusId = 450359962737049600ULL;      // 50 * 2^53
  static constexpr uint64_t kFirstMessageId = 540431955284459520ULL;     // 60 * 2^53
  static constexpr int64_t kFirstListId = 9007199254841993LL;
  static constexpr uint64_t kFirstSavedSearchId = 630503947831869440ULL;  // 70 * 2^53

  struct DemoAccount {
    std::string screenName;
    std::string password;
    int64_t userId = 0;
  };

  // `displayNames`, when given, name the seeded users in turn instead of the demo names.
  SeedGenerator(uint64_t seed, int64_t now, std::vector<std::string> displayNames = {});

  // Writes the whole data set in one transaction; false when the store refused a write.
  bool generate(Store& store, int users = 50, int statuses = 5000);
  // The accounts printed at start (the first two seeded users).
  std::vector<DemoAccount> demoAccounts() const;
  // Password of a seeded user, derived from the seed.
  static std::string passwordFor(uint64_t seed, const std::string& screenName);
  // One new status by a seeded user, for the --tick option.
  bool addLiveStatus(Store& store, int64_t now);

  static std::string screenNameAt(int index);
  // What the store keeps of the seed and the names it was generated with, to tell whether it is that data.
  static std::string seedIdentity(uint64_t seed, const std::vector<std::string>& displayNames);
  // What the store keeps of how many users and statuses the seed made (kept beside the identity, which
  // data seeded before it was kept does not hold).
  static std::string seedCounts(int users, int statuses);

 private:
  std::string makeText(Store& store, const UserRecord& author, std::vector<int64_t>* mentioned);
  bool insertStatus(Store& store, StatusRecord status, const std::vector<int64_t>& mentioned);

  uint64_t seed_;
  int64_t now_;
  std::vector<std::string> displayNames_;
  DeterministicRandom random_;
  std::vector<UserRecord> users_;
  std::vector<PlaceRecord> places_;
  std::vector<StatusRecord> recent_;  // the last statuses, for replies and retweets
  uint64_t nextStatusId_ = kFirstStatusId;
};

}  // namespace veltrin::service
