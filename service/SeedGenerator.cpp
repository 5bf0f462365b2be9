/*
 * Fills a Store with an invented social network in one transaction: accounts first, then places,
 * follows, statuses, favourites, lists, messages and saved searches, because later steps pick from
 * what earlier ones left in users_, places_ and recent_. Chance comes from random_, started from
 * the seed, so adding, dropping or moving one draw can change what is generated after it. Screen
 * names, passwords and metadata stamps come from static methods that use only their arguments, so
 * they can be worked out again without the data. addLiveStatus stands apart from that run and adds
 * one plain status to a store that is already filled.
 */
#include "SeedGenerator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "AsciiCase.h"
#include "Crypto.h"
#include "Store.h"
#include "TextEntities.h"

namespace veltrin::service {
namespace {

const std::vector<std::string> kFirstNames = {
    "anna", "ben", "chloe", "dmitri", "elif", "farah", "goro", "hana", "ivan", "jonas", "kemal", "lena",
    "mateo", "nora", "oskar", "priya", "quinn", "rosa", "sven", "tariq", "uma", "viktor", "wen", "ximena",
    "yusuf"};
const std::vector<std::string> kSuffixes = {"_k", "codes", "_on_air", "writes", "_photo", "_dev", "travels", "_b"};
// Same length and order as kFirstNames, so a user's screen name and display name belong together:
// index 5 gives "dmitriwrites" and "Дмитрий Иванов". Change both lists together.
const std::vector<std::string> kDisplayNames = {
    "Anna Kowalski", "Ben Ortiz", "Chloé Martin", "Дмитрий Иванов", "Elif Yılmaz", "فرح حسن", "山田 吾郎",
    "佐藤 花", "Ivan Petrov", "Jonas Weiß", "Kemal Demir", "Lena Schmidt", "Mateo García", "Nora Lindqvist",
    "Oskar Nowak", "प्रिया शर्मा", "Quinn Murphy", "Rosa Álvarez", "Sven Berg", "Tariq Aziz", "Uma Rao",
    "Виктор Смирнов", "王 文", "Ximena Cruz", "Yusuf Kaya"};
const std::vector<std::string> kLocations = {
    "Berlin", "Tokyo", "São Paulo", "Москва", "Cairo", "Toronto", "Zürich", "Seoul", "", "Lisbon", "Nairobi"};
const std::vector<std::string> kBios = {
    "Coffee first. Code second.", "Photographer & traveller 📷", "Ich schreibe über Städte.",
    "東京在住。写真とラーメン。", "Reading everything about maps.", "", "Building small tools <3",
    "Music, trains & \"good\" food."};

const std::vector<std::string> kOpenings = {
    "Just finished", "Thinking about", "Can't stop reading about", "Loving", "Trying out", "Working on",
    "Anyone else into", "Quick note on", "Still amazed by", "Weekend plans:"};
const std::vector<std::string> kTopics = {
    "the new coffee place downtown", "a tiny tablet app", "night trains across Europe", "old maps",
    "sourdough experiments", "the rain in Tokyo", "a long walk by the river", "the city library",
    "jazz on vinyl", "street photography", "a great book on typography", "the morning market"};
const std::vector<std::string> kForeign = {
    "今日はとても良い天気です", "Guten Morgen aus Berlin!", "Привет из Москвы", "¡Qué día tan bonito!",
    "مرحبا بالعالم", "Bonne journée à tous", "오늘도 화이팅", "Dzień dobry"};
const std::vector<std::string> kTags = {"#veltrin", "#coffee", "#東京", "#café", "#Москва", "#photo",
                                        "#maps", "#naïve", "#travel", "#music", "#books", "#weekend"};
const std::vector<std::string> kEmoji = {"☕", "🎉", "🚀", "😀", "📷", "🌧", "❤️", "🍜"};
const std::vector<std::string> kPhotoHosts = {"twitpic", "yfrog", "imgly", "tweetphoto", "twitgoo", "moby"};
const std::vector<std::string> kClients = {
    "web", "<a href=\"http://veltrin.example/\" rel=\"nofollow\">Veltrin</a>",
    "<a href=\"http://phone.example/\" rel=\"nofollow\">Pocket Client</a>",
    "<a href=\"http://desk.example/\" rel=\"nofollow\">Desk & Bird</a>"};

const std::vector<PlaceRecord> kPlaces = {
    {"b1f0a7c3d2e4f5a6", "Mitte", "Mitte, Berlin", "Germany", "DE", "neighborhood", 52.5200, 13.4050},
    {"c2e1b8d4e3f5a6b7", "Shibuya", "Shibuya, Tokyo", "Japan", "JP", "neighborhood", 35.6595, 139.7005},
    {"d3f2c9e5f4a6b7c8", "São Paulo", "São Paulo, Brasil", "Brazil", "BR", "city", -23.5505, -46.6333},
    {"e4a3d0f6a5b7c8d9", "Zürich", "Zürich, Schweiz", "Switzerland", "CH", "city", 47.3769, 8.5417},
    {"f5b4e1a7b6c8d9e0", "Toronto", "Toronto, ON", "Canada", "CA", "city", 43.6532, -79.3832},
    {"a6c5f2b8c7d9e0f1", "Cairo", "Cairo, Egypt", "Egypt", "EG", "city", 30.0444, 31.2357}};

// Writes the low 32 bits as eight digits, lowest digit first, so 0x1234abcd becomes "dcba4321".
// The high half of the value is ignored.
std::string hex8(uint64_t v) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 8; ++i) out.push_back(kHex[(v >> (i * 4)) & 15]);
  return out;
}

// Cuts at a whole word so the status stays within 140 characters.
std::string fit(std::string text) {
  // The limit counts code points, not bytes, so a Japanese text may take far more than 140 bytes.
  // Each pass drops the last word and measures again.
  while (TextEntities::codePointLength(text) > 140) {
    size_t space = text.rfind(' ');
    // Without a space to cut at, or with only a leading one, cutting there would fail or leave
    // nothing, so the text is shortened from its end instead.
    if (space == std::string::npos || space == 0) {
      // A multi-byte character at the end must go as a whole, or the text would stop being valid
      // UTF-8. For "花" (E8 8A B1) this line drops B1, the loop below drops 8A and the last check
      // drops the lead byte E8.
      text.resize(text.size() - 1);
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
      if (!text.empty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.pop_back();
    } else {
      text.resize(space);
    }
  }
  return text;
}

}  // namespace

SeedGenerator::SeedGenerator(uint64_t seed, int64_t now, std::vector<std::string> displayNames)
    : seed_(seed), now_(now), displayNames_(std::move(displayNames)), random_(seed) {}

// The first two indexes are the demo accounts; the rest combine 25 first names with eight
// suffixes. Index 2 gives "anna_k". Index 27 is i = 25, which is "anna" again with suffix (1 + 25)
// % 8 = 2, so "anna_on_air". Index 102 comes back to "anna_k" and is numbered "anna_k2".
std::string SeedGenerator::screenNameAt(int index) {
  if (index == 0) return "veltrin_demo";
  if (index == 1) return "veltrin_friend";
  int i = index - 2;
  std::string name = kFirstNames[static_cast<size_t>(i) % kFirstNames.size()] +
                     kSuffixes[(static_cast<size_t>(i) / kFirstNames.size() + static_cast<size_t>(i)) % kSuffixes.size()];
  // The pairs repeat every hundred users; larger seeds (--users) number the later rounds.
  if (i >= 100) name += std::to_string(i / 100 + 1);
  return name;
}

// Puts the seed and each display name on a line of its own, so seed 7 with names A and B gives
// "7\nA\nB". The order of the names counts, as it decides which user gets which name.
std::string SeedGenerator::seedIdentity(uint64_t seed, const std::vector<std::string>& displayNames) {
  std::string identity = std::to_string(seed);
  for (const auto& name : displayNames) identity += "\n" + name;
  return identity;
}

// The result is compared as a whole string with the stored stamp, so a change to this wording
// makes databases stamped earlier count as different.
std::string SeedGenerator::seedCounts(int users, int statuses) {
  return std::to_string(users) + " users, " + std::to_string(statuses) + " statuses";
}

// Takes the first ten hex digits of a SHA-1 over "seed:screenName". generate hashes this same
// value for the user's record and demoAccounts returns it in the clear, so both have to go through
// this method.
std::string SeedGenerator::passwordFor(uint64_t seed, const std::string& screenName) {
  return "demo-" + Crypto::sha1Hex(std::to_string(seed) + ":" + screenName).substr(0, 10);
}

// Needs neither the store nor a finished generate. Name, password and id are worked out again by
// the rules generate uses, so the id step of 7919 must stay the same in both places.
std::vector<SeedGenerator::DemoAccount> SeedGenerator::demoAccounts() const {
  std::vector<DemoAccount> out;
  for (int i = 0; i < 2; ++i) {
    std::string name = screenNameAt(i);
    out.push_back({name, passwordFor(seed_, name), kFirstUserId + i * 7919});
  }
  return out;
}

// Builds a text from independent draws: about one in five is a foreign sentence, the others an
// opening and a topic, followed by optional extras. Ids of the users it names are appended to
// `mentioned`, which the caller may already have begun to fill.
std::string SeedGenerator::makeText(Store& store, const UserRecord& author, std::vector<int64_t>* mentioned) {
  (void)store;
  std::string text;
  int kind = static_cast<int>(random_.below(10));
  if (kind < 2) {
    text = random_.pick(kForeign);
  } else {
    text = random_.pick(kOpenings) + " " + random_.pick(kTopics);
    if (random_.chance(30)) text += random_.chance(50) ? " & more" : " <3";
  }
  if (random_.chance(25) && users_.size() > 1) {
    const UserRecord& other = users_[random_.below(users_.size())];
    // An author who draws themselves gets no mention; the draw is not repeated.
    if (other.id != author.id) {
      text += (random_.chance(50) ? " with @" : " cc @") + other.screenName;
      mentioned->push_back(other.id);
    }
  }
  if (random_.chance(45)) text += " " + random_.pick(kTags);
  if (random_.chance(20)) text += " " + random_.pick(kTags);
  if (random_.chance(30)) text += " " + random_.pick(kEmoji);
  // The second chance is drawn only when the first one fails, so about 18% of the texts get a page
  // link and 0.82 * 12, or about 10%, a photo link. A text never gets both. The marker stands in
  // place of a host name, so the stored text does not depend on a port.
  if (random_.chance(18)) {
    text += " http://" + std::string(kHostMarker) + "/pages/" + std::to_string(random_.below(500));
  } else if (random_.chance(12)) {
    text += " http://" + std::string(kHostMarker) + "/" + random_.pick(kPhotoHosts) + "/" + hex8(random_.next()).substr(0, 6);
  }
  return fit(text);
}

// Remembers a status only after the store has taken it, so replies and retweets never point at a
// refused one. The window holds the newest 60, oldest at the front. Changing it invalidates
// references into recent_, so callers must be done with theirs by the time this is called.
bool SeedGenerator::insertStatus(Store& store, StatusRecord status, const std::vector<int64_t>& mentioned) {
  if (!store.insertStatus(status, mentioned)) return false;
  recent_.push_back(status);
  if (recent_.size() > 60) recent_.erase(recent_.begin());
  return true;
}

bool SeedGenerator::generate(Store& store, int userCount, int statusCount) {
  if (!store.begin()) return false;
  // Comes after begin, so the clearing belongs to the same transaction as the inserts that follow.
  store.clearAll();
  bool ok = true;

  // Users.
  users_.clear();
  for (int i = 0; i < userCount; ++i) {
    UserRecord u;
    // Must match the id rule in demoAccounts, which reports ids without reading the store.
    u.id = kFirstUserId + i * 7919;
    u.screenName = screenNameAt(i);
    // Names given by the caller apply to the demo accounts too and start over when they run out:
    // with three names, user 3 gets the first one again.
    u.name = !displayNames_.empty() ? displayNames_[static_cast<size_t>(i) % displayNames_.size()]
             : i == 0             ? "Veltrin Demo"
             : i == 1             ? "Veltrin Friend"
                                  : kDisplayNames[static_cast<size_t>(i - 2) % kDisplayNames.size()];
    u.location = random_.pick(kLocations);
    u.description = random_.pick(kBios);
    u.url = random_.chance(50) ? "http://" + u.screenName + ".example.com/" : "";
    // Accounts are at least 60 days old, so they exist before the follows, which begin 40 days
    // back, and the statuses, which begin 30 days back.
    u.createdAt = now_ - 86400 * random_.between(60, 1500);
    u.verified = i > 1 && random_.chance(10);
    u.geoEnabled = i < 2 || random_.chance(60);
    u.avatarVersion = 0;
    u.avatarType = "png";
    u.passwordSalt = hex8(random_.next()) + hex8(random_.next());
    u.passwordHash = Crypto::passwordHash(passwordFor(seed_, u.screenName), u.passwordSalt);
    // Once an insert has failed, the short circuit skips the later ones that are chained this way.
    // The failure is dealt with at the end by the rollback.
    ok = ok && store.insertUser(u);
    users_.push_back(u);
  }
  // The program's own account, which its follow prompt offers. Nobody signs in with it, and it is made
  // without drawing from the generator so the rest of the data stays as it was.
  UserRecord own;
  // Takes the next id after the last seeded user. The account is not added to users_, so the steps
  // below never make it post, follow, join a list or write a message.
  own.id = kFirstUserId + static_cast<int64_t>(userCount) * 7919;
  own.screenName = kProgramAccount;
  own.name = "Veltrin";
  own.description = "News and updates about Veltrin";
  own.createdAt = now_ - 86400 * 400;
  own.verified = true;
  own.passwordSalt = Crypto::sha1Hex("own-salt:" + std::to_string(seed_)).substr(0, 16);
  own.passwordHash = Crypto::passwordHash(Crypto::sha1Hex("own-password:" + std::to_string(seed_)), own.passwordSalt);
  ok = ok && store.insertUser(own);
  for (const auto& place : kPlaces) ok = ok && store.insertPlace(place);
  places_ = kPlaces;

  // Follows: the demo account follows most people; everyone follows a handful.
  int64_t followTime = now_ - 86400 * 40;
  // Goes through every ordered pair, so following is one-way unless both directions are drawn. The
  // two demo accounts always follow each other, without a draw. With 50 users the first one
  // follows the second and about 70% of the other 48, some 35 in all.
  for (size_t i = 0; i < users_.size(); ++i) {
    for (size_t j = 0; j < users_.size(); ++j) {
      if (i == j) continue;
      int percent = i == 0 ? 70 : j == 0 ? 60 : 25;
      if ((i <= 1 && j <= 1) || random_.chance(percent)) {
        // Falls between 40 and 31 days back, before the first status.
        ok = ok && store.follow(users_[i].id, users_[j].id, followTime + random_.between(0, 86400 * 9));
      }
    }
  }

  // Statuses over the last 30 days, oldest first so that ids grow with time.
  const int64_t start = now_ - 30 * 86400;
  for (int n = 0; n < statusCount && ok; ++n) {
    // Spreads the statuses evenly and adds up to a minute of jitter. With 5000 of them the step is
    // about 518 seconds, wider than the jitter, so times rise along with ids. The 120 seconds
    // taken off keep the last one at least a minute before now_.
    int64_t when = start + static_cast<int64_t>((30.0 * 86400 - 120) * n / std::max(1, statusCount)) +
                   random_.between(0, 60);
    // The demo accounts post a bit more often than the rest.
    size_t authorIndex = random_.chance(8) ? random_.below(2) : random_.below(users_.size());
    const UserRecord& author = users_[authorIndex];
    StatusRecord status;
    // Each id is 1000 to 1999 above the one before, so ids are unique and strictly rising.
    nextStatusId_ += 1000 + random_.below(1000);
    status.id = nextStatusId_;
    status.userId = author.id;
    status.createdAt = when;
    status.source = random_.pick(kClients);
    std::vector<int64_t> mentioned;
    // One roll picks the kind: 0 to 7 a retweet, 8 to 22 a reply, the rest a plain status. A
    // retweet or reply whose conditions fail falls through to a plain status, so the loop still
    // writes one.
    int roll = static_cast<int>(random_.below(100));
    if (roll < 8 && recent_.size() > 5) {
      // A retweet of a recent original status by someone else.
      const StatusRecord& original = recent_[random_.below(recent_.size())];
      const StatusRecord* inner = &original;
      // Has to live as long as `inner`, which may point into it. When the drawn status is itself a
      // retweet, the status behind it is looked up and retweeted instead of the retweet.
      std::optional<StatusRecord> lookedUp;
      if (original.retweetedStatusId) {
        lookedUp = store.statusById(original.retweetedStatusId);
        if (lookedUp) inner = &*lookedUp;
      }
      // Nobody retweets their own status, or the same status twice.
      if (inner->userId != author.id && !store.retweetBy(author.id, inner->id)) {
        // The result is used without a check because authors are only ever taken from users_, so
        // the search finds one.
        auto innerAuthor = std::find_if(users_.begin(), users_.end(), [&](const UserRecord& u) { return u.id == inner->userId; });
        status.retweetedStatusId = inner->id;
        status.text = fit("RT @" + innerAuthor->screenName + ": " + inner->text);
        // A plain assignment loses no earlier failure, since the loop only runs while ok is true.
        // A refused status ends the loop.
        ok = insertStatus(store, status, {});
        continue;
      }
    }
    if (roll >= 8 && roll < 23 && !recent_.empty()) {
      // A reply, which may continue a chain.
      const StatusRecord& target = recent_[recent_.size() - 1 - random_.below(std::min<size_t>(recent_.size(), 12))];
      if (target.userId != author.id && target.retweetedStatusId == 0) {
        auto targetAuthor = std::find_if(users_.begin(), users_.end(), [&](const UserRecord& u) { return u.id == target.userId; });
        status.inReplyToStatusId = target.id;
        status.inReplyToUserId = target.userId;
        status.inReplyToScreenName = targetAuthor->screenName;
        mentioned.push_back(target.userId);
        // makeText already keeps to 140 characters, but the name in front can push the text over
        // again, so it is fitted a second time. The cut takes words from the end and leaves the
        // leading @name.
        status.text = fit("@" + targetAuthor->screenName + " " + makeText(store, author, &mentioned));
        ok = insertStatus(store, status, mentioned);
        continue;
      }
    }
    status.text = makeText(store, author, &mentioned);
    if (author.geoEnabled && random_.chance(20)) {
      const PlaceRecord& place = random_.pick(places_);
      // Moves the point by at most 0.01 degrees each way and rounds it to six decimals, so a
      // status in Mitte lies between latitude 52.51 and 52.53.
      status.latitude = std::round((place.latitude + (random_.unit() - 0.5) * 0.02) * 1e6) / 1e6;
      status.longitude = std::round((place.longitude + (random_.unit() - 0.5) * 0.02) * 1e6) / 1e6;
      status.placeId = place.id;
    }
    ok = insertStatus(store, status, mentioned);
  }

  // Favourites.
  uint64_t maxId = store.maxStatusId();
  for (size_t i = 0; i < users_.size() && ok; ++i) {
    int count = i == 0 ? 60 : static_cast<int>(random_.between(5, 30));
    for (int k = 0; k < count; ++k) {
      // Ids have gaps of a thousand or more, so a random number rarely is one. Asking the timeline
      // for a single status with the guess as its upper bound turns it into a real one. The same
      // status can come up twice, so `count` is the number of tries, not of favourites.
      uint64_t guess = kFirstStatusId + random_.below(maxId - kFirstStatusId + 1);
      Paging paging;
      paging.maxId = guess;
      paging.count = 1;
      auto found = store.publicTimeline(paging);
      if (!found.empty()) store.addFavorite(users_[i].id, found[0].id, found[0].createdAt + 600);
    }
  }

  // Lists: three of the demo account's own, and a dozen by others.
  const std::vector<std::pair<std::string, std::string>> kListNames = {
      {"Friends", "People I know in real life"}, {"Tech news", "Tools, apps & code"}, {"Tokyo", "東京の人たち"},
      {"Photographers", "Good eyes"}, {"Travel", "Trains, planes and maps"}, {"Music", "Vinyl & live shows"},
      {"Readers", "Book people"}, {"Food", "Ramen, bread, coffee"}};
  int64_t listId = kFirstListId;
  for (int n = 0; n < 15 && ok; ++n) {
    // The first three lists belong to the demo account and take the first three names in order.
    // Later owners are drawn from index 1 up, so never the demo account.
    const UserRecord& owner = n < 3 ? users_[0] : users_[1 + random_.below(users_.size() - 1)];
    const auto& [name, description] = kListNames[n < 3 ? static_cast<size_t>(n) : random_.below(kListNames.size())];
    ListRecord list;
    list.id = listId;
    listId += 131;
    list.ownerId = owner.id;
    list.name = name;
    list.slug = asciiLowercase(name);
    std::replace(list.slug.begin(), list.slug.end(), ' ', '-');
    // "Tech news" has the slug "tech-news", and one owner cannot have it twice. A repeated draw is
    // skipped, so there may be fewer than 15 lists; its id is used up all the same.
    if (store.listBySlug(owner.id, list.slug)) continue;
    list.description = description;
    list.mode = random_.chance(85) ? "public" : "private";
    list.createdAt = now_ - 86400 * random_.between(31, 300);
    ok = ok && store.insertList(list);
    int members = static_cast<int>(random_.between(4, 15));
    for (int m = 0; m < members; ++m) store.addListMember(list.id, users_[random_.below(users_.size())].id, list.createdAt + m);
    // This is the first list owned by somebody else, so it cannot have been skipped as a
    // duplicate, and the demo account is sure to be in a list it does not own.
    if (n == 3) store.addListMember(list.id, users_[0].id, list.createdAt);
    int subscribers = static_cast<int>(random_.between(1, 8));
    for (int s = 0; s < subscribers; ++s) {
      int64_t subscriber = users_[random_.below(users_.size())].id;
      if (subscriber != owner.id) store.subscribeList(list.id, subscriber, list.createdAt + s);
    }
    if (n >= 3 && n < 5 && owner.id != users_[0].id) store.subscribeList(list.id, users_[0].id, list.createdAt);
  }

  // Direct messages: conversations of the demo account and a few between others.
  uint64_t messageId = kFirstMessageId;
  const std::vector<std::string> kLines = {
      "Are we still on for tomorrow?", "Sure! 10am at the café ☕", "Did you see the photos?",
      "Sent you the link, check it out", "ありがとう!", "Can you look at my draft?", "On my way 🚀",
      "Let's talk later <3", "Спасибо!", "The train is late again & I'm bored"};
  for (int conversation = 0; conversation < 14 && ok; ++conversation) {
    // The first nine conversations belong to the demo account. The other side is never user 0, so
    // only the later, fully random pairs can draw the same user twice and be skipped.
    int64_t a = conversation < 9 ? users_[0].id : users_[random_.below(users_.size())].id;
    int64_t b = users_[1 + random_.below(users_.size() - 1)].id;
    if (a == b) continue;
    int64_t when = now_ - 86400 * random_.between(1, 25);
    int count = static_cast<int>(random_.between(3, 12));
    for (int k = 0; k < count; ++k) {
      MessageRecord m;
      messageId += 1000 + random_.below(1000);
      m.id = messageId;
      bool forward = random_.chance(50);
      m.senderId = forward ? a : b;
      m.recipientId = forward ? b : a;
      m.text = random_.pick(kLines);
      when += random_.between(60, 7200);
      // A conversation can run past the present: begun a day ago, twelve messages two hours apart
      // end exactly at now_. Such times are held at one minute before it, while the ids go on
      // rising and keep the order.
      m.createdAt = std::min(when, now_ - 60);
      ok = ok && store.insertMessage(m);
    }
  }

  // Saved searches of the demo accounts.
  uint64_t searchId = kFirstSavedSearchId;
  for (const char* query : {"#veltrin", "coffee", "from:veltrin_friend", "東京"}) {
    ok = ok && store.insertSavedSearch({searchId, users_[0].id, query, now_ - 86400 * 3});
    searchId += 17;
  }
  // The loop has already moved searchId on, so the second demo account's search gets an id of its
  // own.
  ok = ok && store.insertSavedSearch({searchId, users_[1].id, "#photo", now_ - 86400 * 2});

  // Written inside the transaction, so the stamps and the data they describe are kept or dropped
  // together. Server reads them at start to decide whether the data can be used.
  store.setMeta("seed", seedIdentity(seed_, displayNames_));
  store.setMeta("seed_counts", seedCounts(userCount, statusCount));
  store.setMeta("generated_at", std::to_string(now_));
  if (!ok) {
    store.rollback();
    return false;
  }
  return store.commit();
}

// Meant for a generator that never ran generate: the users are read from the store on the first
// call and kept for later ones. Without users nothing is written.
bool SeedGenerator::addLiveStatus(Store& store, int64_t now) {
  if (users_.empty()) users_ = store.allUsers();
  if (places_.empty()) places_ = store.allPlaces();
  if (users_.empty()) return false;
  const UserRecord& author = users_[1 + random_.below(users_.size() - 1)];
  StatusRecord status;
  // Builds on the highest stored id rather than nextStatusId_, which a fresh generator has at its
  // starting value, so the new status gets an id above every stored one.
  status.id = store.maxStatusId() + 1000 + random_.below(1000);
  status.userId = author.id;
  status.createdAt = now;
  status.source = random_.pick(kClients);
  std::vector<int64_t> mentioned;
  status.text = makeText(store, author, &mentioned);
  return store.insertStatus(status, mentioned);
}

}  // namespace veltrin::service
