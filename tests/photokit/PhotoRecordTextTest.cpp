// The photo service records' debug texts and their ownership of what they hold.
#include <gtest/gtest.h>

#include "Comments.h"
#include "Favorite.h"
#include "Favorites.h"
#include "Location.h"
#include "Photo.h"
#include "Photos.h"
#include "Profile.h"
#include "Settings.h"
#include "TweetPhotoDate.h"
#include "VoteStatus.h"

namespace veltrin {
namespace {

TEST(PhotoRecordTextTest, DebugTextsMatchTheirGoldenForms) {
  auto settings = std::make_shared<Settings>();
  settings->setHideVotes(true);
  settings->setPin(-42);
  auto profile = std::make_shared<Profile>();
  // Larger than 32 bits can hold (4294967295 at most), so a narrowed id would show in the text.
  profile->setId(5000000000LL);
  profile->setDescription(std::string("a bio"));
  profile->setScreenName(std::string("ann"));
  auto location = std::make_shared<Location>();
  // Both coordinates are exact in binary, so the six printed decimals carry no rounding error.
  location->setLatitude(1.5f);
  location->setLongitude(-2.25f);
  auto date = std::make_shared<TweetPhotoDate>();
  date->setUploadDate(7);
  date->setUploadDateString(std::string("Uploaded just now."));
  auto vote = std::make_shared<VoteStatus>();
  vote->setPhotoId(1);
  vote->setUserId(2);
  vote->setStatus(std::string("thumbsup"));

  struct Case {
    const char* name;
    std::string text;
    const char* golden;
  };
  // Each text is made while this table is built, so the setters have to run before it. Unset
  // strings and records print as (null), unset numbers as 0 and flags as True or False. Rules and
  // line ends differ between records: settings and profile end in an extra \n, and location has no
  // line end at all.
  const std::vector<Case> cases = {
      {"new comments", Comments().description(), "\r\nComments\r\n___\r\ncount=0, list=(null), startIndex=0, photoId=0\r\n"},
      {"settings", settings->description(),
       "\r\nSettings\r\n---\r\ndoNotTweetFavoritePhoto=False, email=(null), hideViewingPatterns=False, hideVotes=True, "
       "mapType=(null), pin=-42, shortenURL=False\r\n\n"},
      {"profile", profile->description(),
       "\r\nProfile:\r\n---\r\nid=5000000000, serviceId=0, comments=(null), description=a bio, favorites=(null), "
       "firstName=(null), friends=(null), homepage=(null), mapTypeForProfile=(null), photos=(null), profileImage=(null), "
       "screenName=ann, settings=(null), views=(null)\r\n---\r\n\n"},
      {"location", location->description(), "\r\nLocation\r\n---\r\nlatitude=1.500000, longitude=-2.250000"},
      {"date", date->description(), "\r\nTweetPhotoDate\r\n___\r\nupdateDate=7, updateDateString=Uploaded just now.\r\n"},
      {"vote", vote->description(), "\r\nVoteStatus\r\n___\r\nphotoId=1, userId=2, status=thumbsup\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, c.golden) << c.name;
}

TEST(PhotoRecordTextTest, PhotoPrintsItsLabelledFieldsAndNestedRecords) {
  auto photo = std::make_shared<Photo>();
  photo->setPhotoId(9);
  photo->setLargeImageURL(std::string("http://h/l"));
  photo->setViews(3);  // not printed
  auto comments = std::make_shared<Comments>();
  // An empty list prints as (), unlike a list never set, which prints as (null).
  comments->setList(std::make_shared<std::vector<std::shared_ptr<Comment>>>());
  photo->setPhotoComments(comments);
  const std::string text = photo->description();
  // The nested comments text goes in whole, with its own line breaks, and is followed by a space
  // instead of the comma used between the other fields.
  EXPECT_EQ(text,
            "\r\nPhoto\r\n___\r\nphotoId=9, bigImageURL=(null), detailsURL=(null), largeImageUrl=http://h/l, "
            "mediumImageURL=(null), message=(null), name=(null), next=(null), previous=(null), photoComments="
            "\r\nComments\r\n___\r\ncount=0, list=(), startIndex=0, photoId=0\r\n uploadDateString=(null)\r\n");

  Photos photos;
  // The same photo may stand in the list twice and is printed twice.
  photos.setList(std::make_shared<std::vector<std::shared_ptr<Photo>>>(std::vector<std::shared_ptr<Photo>>{photo, photo}));
  // Count is a field of its own and not taken from the list, so it stays 0 beside two entries.
  // Only the first line of each entry gets the four spaces; the later lines of a nested text are
  // not indented.
  EXPECT_EQ(photos.description(), "\r\nPhotos\r\n___\r\ncount=0, list=(\n    " + text + ",\n    " + text + "\n), startIndex=0\r\n");
}

TEST(PhotoRecordTextTest, RecordsShareWhatTheyHold) {
  auto list = std::make_shared<std::vector<std::shared_ptr<Favorite>>>();
  list->push_back(std::make_shared<Favorite>());
  {
    auto favorites = std::make_shared<Favorites>();
    favorites->setList(list);
    favorites->setList(favorites->list());  // the value it already holds stays alive
    // Compares pointers: the record holds the caller's list itself, not a copy.
    EXPECT_EQ(favorites->list(), list);
  }
  ASSERT_EQ(list->size(), 1u);
  // With the record gone, the test is the sole owner again. A count of 2 would mean that setting
  // the list twice had left a reference behind.
  EXPECT_EQ(list.use_count(), 1);
}

}  // namespace
}  // namespace veltrin
