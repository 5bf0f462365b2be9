// The photo service kit's hot paths: packaging a 100-photo reply (each photo with two comments, re-read
// from its own source) beside one libxml2 parse of the same text, and a 50-profile reply whose pictures
// are fetched one after another from the stand-in on loopback.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Classes/photokit/DocumentRoot.h"
#include "Classes/photokit/Element.h"
#include "Classes/photokit/Profiles.h"
#include "Classes/photokit/TweetPhoto.h"
#include "platform/foundation/Paths.h"
#include "service/Server.h"
#include "support/env/BuildFolders.h"

namespace {

// Builds a reply of 100 photos with two comments each. The 100 in the Count element, the loop
// bound and the size tested in PackagePhotos100 belong together and have to change together.
std::string photosReply() {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Photos><Count>100</Count><StartIndex>0</StartIndex><List>";
  for (int i = 0; i < 100; ++i) {
    // The ids run from 5000000001 to 5000000100, beyond what 32 bits hold, so the 64-bit literal
    // is needed.
    std::string id = std::to_string(5000000001LL + i);
    // The ampersand in the message is escaped twice: reading the XML once leaves "&amp;", and only
    // a second decoding gives the plain character.
    text += "<Photo><BigImageUrl>http://photos.example.org/show/full/p" + id + "</BigImageUrl><CommentCount>2</CommentCount>"
            "<Id>" + id + "</Id><LargeImageUrl>http://photos.example.org/show/large/p" + id + "</LargeImageUrl>"
            "<Location><Latitude>52.52</Latitude><Longitude>13.405</Longitude></Location>"
            "<Message>A photo &amp;amp; its message number " + std::to_string(i) + "</Message><Name>Photo " + id + "</Name>"
            "<UploadDate>1272968430</UploadDate><UploadDateString>2010-05-04T10:20:30.0</UploadDateString><UserId>42</UserId>"
            "<Views>17</Views><PhotoComments><Count>2</Count><StartIndex>0</StartIndex><PhotoId>" + id + "</PhotoId><List>";
    for (int c = 0; c < 2; ++c) {
      // Comment ids are i * 2 + c, so photo 0 has 0 and 1, photo 1 has 2 and 3, and photo 99 ends
      // at 199 with no id used twice. The message text is doubly escaped here too, "&amp;lt;3"
      // standing for "<3" after two decodings.
      text += "<Comment><Date>1272968490</Date><DateString>2010-05-04T10:21:30.0</DateString><Id>" + std::to_string(i * 2 + c) +
              "</Id><ImageId>" + id + "</ImageId><Message>Nice one &amp;lt;3</Message><ProfileId>7</ProfileId>"
              "<ProfileImage>http://photos.example.org/a.png</ProfileImage><ScreenName>ann</ScreenName></Comment>";
    }
    text += "</List></PhotoComments></Photo>";
  }
  return text + "</List></Photos>";
}

void PackagePhotos100(benchmark::State& state) {
  const std::string reply = photosReply();
  veltrin::TweetPhoto client;
  for (auto _ : state) {
    auto photos = client.packagePhotos(reply);
    benchmark::DoNotOptimize(photos);
    // A reply read only in part would look like a faster run, so the count is tested on every
    // pass. The null test comes first because the size is read through the same pointer.
    if (!photos->list() || photos->list()->size() != 100) state.SkipWithError("the reply was not read whole");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(PackagePhotos100)->Unit(benchmark::kMillisecond);

// The markup parser's own share: one tree of the whole reply, as the walk builds before reading.
void MarkupParsePhotos100(benchmark::State& state) {
  const std::string reply = photosReply();
  // The tree is dropped at the end of each statement, so its release is part of the time, as the
  // explicit free is in the libxml2 case.
  for (auto _ : state) benchmark::DoNotOptimize(veltrin::Element::parseXML(std::string_view(reply)));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(MarkupParsePhotos100)->Unit(benchmark::kMillisecond);

void LibXml2ParsePhotos100(benchmark::State& state) {
  const std::string reply = photosReply();
  for (auto _ : state) {
    // The file name only labels the document; the text comes from memory. With no encoding passed,
    // libxml2 takes it from the XML declaration, and the option forbids network access while
    // parsing.
    xmlDocPtr document = xmlReadMemory(reply.data(), static_cast<int>(reply.size()), "photos.xml", nullptr, XML_PARSE_NONET);
    benchmark::DoNotOptimize(document);
    xmlFreeDoc(document);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(LibXml2ParsePhotos100)->Unit(benchmark::kMillisecond);

// Starts the service in this process, writes a reply whose picture addresses point back at it, and
// times packageProfiles() on that reply. Startup and building the reply stay outside the timed
// loop.
void ProfilesWith50PictureFetches(benchmark::State& state) {
  // The process id in the folder name keeps two runs at the same time from sharing one data
  // folder.
  std::string folder = (std::filesystem::temp_directory_path() / ("veltrin-bench-photos-" + std::to_string(::getpid()))).string();
  veltrin::service::ServiceOptions options;
  options.dataFolder = folder;
  const char* source = std::getenv("VELTRIN_SOURCE_DIR");
  // The environment variable wins when it is set; otherwise the source folder known to the test
  // support is used.
  options.keysPath = (source ? std::string(source) : veltrin::testing::sourceDir()) + "/resources/keys.plist";
  veltrin::service::Server server(options);
  std::string error;
  if (!server.start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::string reply = "<Profiles><Count>50</Count><List>";
  // Counts the profiles actually written, at most 50, and feeds the counter below, which
  // multiplies it by the passes: 50 pictures over 10 passes in one second give 0.002 seconds each.
  int profiles = 0;
  for (const auto& user : server.store().allUsers()) {
    if (profiles == 50) break;
    // The address is asked for after the server has started. A user with id 7, avatar version 2
    // and no stored type gets the path /images/avatars/7/2_normal.png.
    reply += "<Profile><Id>" + std::to_string(user.id) + "</Id><ScreenName>" + user.screenName + "</ScreenName><ProfileImage>http://" +
             server.address() + "/images/avatars/" + std::to_string(user.id) + "/" + std::to_string(user.avatarVersion) +
             "_normal." + (user.avatarType.empty() ? "png" : user.avatarType) + "</ProfileImage></Profile>";
    ++profiles;
  }
  reply += "</List></Profiles>";
  veltrin::TweetPhoto client;
  for (auto _ : state) {
    auto result = client.packageProfiles(reply);
    for (const auto& profile : *result->list()) {
      // The pictures are looked at as soon as the call returns, so they must have arrived by then.
      // Missing or empty data marks the run as failed, since a skipped fetch would lower the time
      // per picture.
      if (!profile->profileImageData() || profile->profileImageData()->empty()) state.SkipWithError("a picture was not fetched");
    }
  }
  // Seconds of wall time per picture.
  state.counters["per_fetch"] = benchmark::Counter(profiles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  // The server is stopped before its data folder is deleted, so the files are not removed under a
  // running service.
  server.stop();
  std::filesystem::remove_all(folder);
}
// Real time is needed because fetching is mostly waiting, which CPU time leaves out; the per_fetch
// rate is divided by the same clock.
BENCHMARK(ProfilesWith50PictureFetches)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
