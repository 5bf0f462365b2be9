// What a search query finds: words anywhere in a status, a quoted phrase only as written, and emoji.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "HarnessSuite.h"

namespace veltrin::service::testing {
namespace {

using nlohmann::json;

class SearchQueryTest : public HarnessSuite {
 protected:
  // Posts `text` as the first demo account; the new status's id.
  std::string post(const std::string& text) {
    Reply posted = h().post(h().demoSigner(0), "/1/statuses/update.json", {{"status", text}});
    EXPECT_EQ(posted.status, 200) << posted.body;
    json status = posted.json();
    return status.is_object() && status.contains("id_str") ? status["id_str"].get<std::string>() : std::string();
  }
  // The ids of every result of `q`, asked as the client asks, in a form body.
  std::set<std::string> found(const std::string& q) {
    Reply reply = h().post(h().demoSigner(0), "/search.json", {{"q", q}, {"rpp", "200"}});
    EXPECT_EQ(reply.status, 200) << reply.body;
    std::set<std::string> ids;
    json j = reply.json();
    if (j.is_object() && j["results"].is_array())
      for (const auto& r : j["results"]) ids.insert(r["id_str"].get<std::string>());
    return ids;
  }
};

TEST_F(SearchQueryTest, QuotedPhrasesAndEmojiFindWhatTheyName) {
  std::map<std::string, std::string> ids;
  for (const char* text : {"the new coffee place downtown", "a place that serves coffee", "the Coffee  Place by the river",
                           "brewing ☕ before work", "ramen 🍜 tonight", "thumbs 👍🏽 up", "love it ❤️",
                           "no drinks here"})
    ids[text] = post(text);
  for (const auto& [text, id] : ids) ASSERT_FALSE(id.empty()) << text;

  struct Case {
    const char* q;
    std::vector<const char*> finds, misses;
  };
  const Case cases[] = {
      {"\"coffee place\"", {"the new coffee place downtown", "the Coffee  Place by the river"}, {"a place that serves coffee"}},
      {"\"COFFEE PLACE\" downtown", {"the new coffee place downtown"}, {"the Coffee  Place by the river", "a place that serves coffee"}},
      {"coffee place", {"the new coffee place downtown", "a place that serves coffee", "the Coffee  Place by the river"}, {}},
      {"\"place coffee\"", {}, {"the new coffee place downtown", "a place that serves coffee"}},
      {"\"coffee place", {"the new coffee place downtown"}, {"a place that serves coffee"}},  // no closing quote
      {"☕", {"brewing ☕ before work"}, {"ramen 🍜 tonight", "no drinks here"}},
      {"🍜", {"ramen 🍜 tonight"}, {"brewing ☕ before work"}},
      {"👍🏽", {"thumbs 👍🏽 up"}, {"ramen 🍜 tonight"}},
      // A keyboard may add or leave out the emoji presentation mark: the emoji is the same.
      {"☕\uFE0F", {"brewing ☕ before work"}, {"no drinks here"}},
      {"❤", {"love it ❤️"}, {"no drinks here"}},
      {"\"ramen 🍜\"", {"ramen 🍜 tonight"}, {"brewing ☕ before work"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.q);
    const auto results = found(c.q);
    for (const char* text : c.finds) EXPECT_TRUE(results.count(ids[text])) << "missed: " << text;
    for (const char* text : c.misses) EXPECT_FALSE(results.count(ids[text])) << "found: " << text;
  }
}

TEST_F(SearchQueryTest, AQueryThatNamesNothingFindsNothing) {
  const std::string id = post("quotes \"around\" nothing \uFE0F here");
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(found("nothing").count(id));
  // Quotes, blanks and presentation marks fold away to no term at all.
  for (const char* q : {"\"\"", "\"", "\"\" \"\"", " \" \" ", "\uFE0F", "\uFE0E", "\uFE0F \"\uFE0E\"", "from:", "to: \"\""}) {
    SCOPED_TRACE(q);
    EXPECT_EQ(found(q), std::set<std::string>{});
  }
}

}  // namespace
}  // namespace veltrin::service::testing
