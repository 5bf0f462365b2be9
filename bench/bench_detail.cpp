// Grouping 2,000 direct messages of 200 correspondents (bare, and carrying their sender and recipient as
// the service's do), against the floor of parsing their 2,000 time stamps once; and 1,000 fast rows rasterised with Cairo through the cell, against drawing the same
// texts and images directly.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "Classes/detail/MessageGrouping.h"
#include "Classes/views/BundleImages.h"
#include "platform/foundation/ServiceTime.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/StringDrawing.h"
#include "support/env/BuildFolders.h"

namespace {

using platform::foundation::Dictionary;
using platform::foundation::ServiceTime;
using platform::foundation::Value;
using platform::graphics::GraphicsContext;
using platform::graphics::Rect;

// Fixed instead of read from the clock, so the messages have the same ages on every run. They go
// back 37 seconds apiece, so the last is 1999 * 37 = 73,963 seconds old, about 20.5 hours.
constexpr double kNow = 1'800'000'000;
constexpr int kMessages = 2000;
// Must stay the number of distinct names the mailbox deals out, since BM_GroupMessages checks its
// result against it. 2,000 messages over 200 names give each correspondent ten.
constexpr int kCorrespondents = 200;

// A user as the service describes one inside a message.
Value user(const std::string& name, int id) {
  // The counts are computed from the id, so one id gives the same user in every message: id 3 has
  // 21 followers, 9 friends and 33 statuses.
  Dictionary u;
  u.set("id", Value(id));
  u.set("id_str", Value(std::to_string(id)));
  u.set("name", Value("The account of " + name));
  u.set("screen_name", Value(name));
  u.set("location", Value("Somewhere, Elsewhere"));
  u.set("description", Value("A few words about " + name + " and what they write about"));
  u.set("url", Value("http://example.org/~" + name));
  u.set("profile_image_url", Value("http://127.0.0.1:8080/avatars/" + name + "_normal.png"));
  u.set("protected", Value(false));
  u.set("followers_count", Value(id * 7 % 10000));
  u.set("friends_count", Value(id * 3 % 500));
  u.set("created_at", Value("Tue Mar 02 09:15:27 +0000 2010"));
  u.set("favourites_count", Value(id % 300));
  u.set("utc_offset", Value(3600));
  u.set("time_zone", Value("Berlin"));
  u.set("verified", Value(false));
  u.set("statuses_count", Value(id * 11 % 40000));
  u.set("lang", Value("en"));
  u.set("profile_background_color", Value("C0DEED"));
  u.set("profile_text_color", Value("333333"));
  u.set("profile_link_color", Value("0084B4"));
  u.set("following", Value());
  return Value(std::move(u));
}

// `withUsers`: each message also carries its sender and recipient, as the service's messages do.
struct Mailbox {
  // Both lists run from newest to oldest, because they are filled in the order of i while the time
  // and the id fall.
  std::vector<Value> received, sent;
  std::vector<int> flags;
  explicit Mailbox(bool withUsers) {
    for (int i = 0; i < kMessages; ++i) {
      std::string other = "user" + std::to_string(i % kCorrespondents);
      // Every third message is sent by "me". As 3 does not divide 200, each correspondent's ten
      // messages include both kinds: user0 has 0, 600, 1200 and 1800 sent to it and the other six
      // received from it.
      bool mine = i % 3 == 0;
      Dictionary d;
      d.set("id_str", Value(std::to_string(900000 - i)));
      d.set("text", Value("message number " + std::to_string(i)));
      d.set("created_at", Value(ServiceTime::formatCreatedAt(kNow - 37.0 * i)));
      d.set("sender_screen_name", Value(mine ? "me" : other));
      d.set("recipient_screen_name", Value(mine ? other : "me"));
      if (withUsers) {
        // "me" has id 1 and the correspondents have 2 to 201, so the ids never collide. Message
        // 201 comes out as a sent one, from "me" to user1 with id 3.
        d.set("sender", user(mine ? "me" : other, mine ? 1 : 2 + i % kCorrespondents));
        d.set("recipient", user(mine ? other : "me", mine ? 2 + i % kCorrespondents : 1));
      }
      (mine ? sent : received).push_back(Value(std::move(d)));
    }
    // One flag per message, the received ones first and then the sent: 1,333 ones followed by 667
    // zeros. The positions match the lists only in that order.
    flags.assign(received.size(), 1);
    flags.resize(received.size() + sent.size(), 0);
  }
};

// Made on first use, so a run filtered to one shape does not make the other.
const Mailbox& mailbox(bool withUsers) {
  if (withUsers) {
    static const Mailbox box(true);
    return box;
  }
  static const Mailbox box(false);
  return box;
}

// Argument 1: the messages carry their sender and recipient.
void BM_GroupMessages(benchmark::State& state) {
  const Mailbox& box = mailbox(state.range(0) != 0);
  // Kept across iterations, so every pass after the first groups into an object that already holds
  // a result.
  veltrin::MessageGrouping grouping;
  for (auto _ : state) {
    grouping.group(box.received, box.sent, box.flags, "me", kNow);
    benchmark::DoNotOptimize(grouping.sortedHeaders().data());
  }
  // Checked after the timed loop, so it costs nothing there. "me" must not be counted as a
  // correspondent, or the size would be 201.
  if (grouping.senders().size() != kCorrespondents) state.SkipWithError("wrong grouping");
}
BENCHMARK(BM_GroupMessages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: every time stamp parsed once.
void BM_ParseTimeStampsOnce(benchmark::State& state) {
  // The time stamps are the same with and without users, so the smaller mailbox serves for the
  // floor.
  const Mailbox& box = mailbox(false);
  for (auto _ : state) {
    double sum = 0;
    for (const auto* list : {&box.received, &box.sent})
      for (const Value& m : *list) sum += ServiceTime::parseCreatedAt(*m["created_at"].asString()).value_or(0);
    // The sum uses every parsed value, which keeps the compiler from dropping the parsing. A stamp
    // that fails to parse would add 0.
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ParseTimeStampsOnce)->Unit(benchmark::kMillisecond);

constexpr double kWidth = 540;
constexpr double kHeight = 92;

// Row 0 shows all three marks, and their combination repeats every 30 rows.
// BM_FastRowsDrawnDirectly repeats these texts and conditions by hand, so a change here has to be
// made there too.
void fill(veltrin::FirstLastExampleTableViewCell& cell, int row, const platform::graphics::Image& avatar) {
  cell.setFirstText("Author " + std::to_string(row));
  cell.setLastText("A tweet of row " + std::to_string(row) + " that wraps onto a second line in the narrow list");
  cell.setIsUnread(row % 2 == 0);
  cell.setHasAttachments(row % 3 == 0);
  cell.setIsReply(row % 5 == 0);
  cell.setPi(avatar);
  cell.setTimePosted(std::to_string(row % 60) + " m");
}

void BM_FastRowsThroughTheCell(benchmark::State& state) {
  // The final 0 leaves a value already set in the environment alone. This comes before the cell is
  // made, so that its resources are looked up in the right folder.
  setenv("VELTRIN_RESOURCES", veltrin::testing::buildResources().c_str(), 0);
  auto avatar = platform::graphics::Image::create(72, 72);
  veltrin::FirstLastExampleTableViewCell cell(Rect(), "row");
  cell.setFrame(Rect(0, 0, kWidth, kHeight + 1));
  int row = 0;
  for (auto _ : state) {
    fill(cell, row++, avatar);
    // A new context for each row, as in the direct version, so that both pay for it. The cell is
    // given no context and draws on the one pushed last, hence each push needs its pop.
    auto context = std::make_shared<GraphicsContext>(platform::graphics::Size{kWidth, kHeight});
    GraphicsContext::pushContext(context);
    cell.drawContentView(Rect(0, 0, kWidth, kHeight));
    GraphicsContext::popContext();
    benchmark::DoNotOptimize(context->makeImage());
  }
}
// A fixed count makes both benchmarks draw rows 0 to 999, the same mixture of marks.
BENCHMARK(BM_FastRowsThroughTheCell)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The same texts and images drawn straight onto a context.
void BM_FastRowsDrawnDirectly(benchmark::State& state) {
  setenv("VELTRIN_RESOURCES", veltrin::testing::buildResources().c_str(), 0);
  auto avatar = platform::graphics::Image::create(72, 72);
  // The cell's own images and fonts, so the two benchmarks differ only in how the drawing is
  // reached.
  const auto& look = veltrin::FirstLastExampleTableViewCell::look();
  int row = 0;
  for (auto _ : state) {
    std::string name = "Author " + std::to_string(row);
    std::string text = "A tweet of row " + std::to_string(row) + " that wraps onto a second line in the narrow list";
    std::string age = std::to_string(row % 60) + " m";
    // Not pushed as the current context, because each call below is handed it directly.
    GraphicsContext context(platform::graphics::Size{kWidth, kHeight});
    context.drawImage(look.background, Rect(0, 0, kWidth, kHeight));
    context.drawImage(look.background, Rect(0, 0, kWidth, kHeight));
    platform::graphics::StringDrawing::drawInRect(context, name, Rect(92, 10, kWidth - 92, 24), look.nameFont);
    platform::graphics::StringDrawing::drawInRect(context, text, Rect(92, 35, kWidth - 100, kHeight - 20), look.textFont);
    context.drawImage(avatar, Rect(10, 10, 72, 72));
    // Distance of the age from the right edge, 9 points more when the unread corner is shown. The
    // other marks are placed leftwards from it. Row 0 has them all: R is 55, the age starts at
    // 485, the attachment covers 460 to 483 and the reply 440 to 460. Row 5 has only the reply: R
    // is 46, the age starts at 494 and the reply covers 474 to 494.
    double R = row % 2 == 0 ? 55 : 46;
    if (row % 2 == 0) context.drawImage(look.unread, Rect(kWidth - 17, 0, 17, 17));
    platform::graphics::StringDrawing::drawInRect(context, age, Rect(kWidth - R, 0, 56, 22), look.ageFont);
    if (row % 3 == 0) context.drawImage(look.attachment, Rect(kWidth - (R + 25), 0, 23, 18));
    if (row % 5 == 0) context.drawImage(look.reply, Rect(kWidth - (row % 3 == 0 ? R + 45 : R + 20), 0, 20, 20));
    ++row;
    benchmark::DoNotOptimize(context.makeImage());
  }
}
BENCHMARK(BM_FastRowsDrawnDirectly)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
