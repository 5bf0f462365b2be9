/*
 * Answers image and page requests from three sources: files under the data folder, records in the
 * store and pictures computed on the spot. The avatar and picture lambdas hold the shared logic,
 * and the routes only translate their captures into arguments for them. Where nothing is stored,
 * avatarPng and photoPng draw a picture from the id or code, so the same address keeps giving the
 * same image while the service runs.
 */
#include "MediaEndpoints.h"

#include "JsonRenderer.h"
#include "MediaFiles.h"
#include "PngWriter.h"
#include "Router.h"
#include "ServiceContext.h"
#include "Store.h"
#include "TextEntities.h"
#include "XmlText.h"

namespace veltrin::service {
namespace {

// Spreads nearby ids over all 64 bits. Both the shifts with xor and the odd multipliers can be
// undone, so different inputs never give the same result; zero stays zero.
uint64_t mix(uint64_t v) {
  v ^= v >> 33;
  v *= 0xff51afd7ed558ccdULL;
  v ^= v >> 33;
  v *= 0xc4ceb9fe1a85ec53ULL;
  return v ^ (v >> 33);
}

// Other names, "original" among them, fall through to 128 pixels.
int sizeNamed(const std::string& name) {
  if (name == "mini") return 24;
  if (name == "normal") return 48;
  if (name == "bigger") return 73;
  return 128;
}

void setCaching(ApiCall& call) { call.response().set_header("Cache-Control", "max-age=86400"); }

}  // namespace

// The six low bytes of the hash supply the two gradient colours, three bytes each, so the id alone
// fixes the look at every size.
std::string MediaEndpoints::avatarPng(int64_t userId, int size) {
  uint64_t h = mix(static_cast<uint64_t>(userId));
  PngWriter::Rgb top{static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16)};
  PngWriter::Rgb bottom{static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 32), static_cast<uint8_t>(h >> 40)};
  // Halving before subtracting keeps each channel between 128 and 255, so the disc is light on
  // whatever gradient is drawn; a top channel of 200 gives 155.
  PngWriter::Rgb disc{static_cast<uint8_t>(255 - top.r / 2), static_cast<uint8_t>(255 - top.g / 2), static_cast<uint8_t>(255 - top.b / 2)};
  // The disc scales with the picture: at size 48 its radius is 14.4 and its centre lies at 24
  // across and 20.16 down.
  double radius = size * 0.3;
  return PngWriter::encode(size, size, [&](int x, int y) {
    double dx = x - size / 2.0, dy = y - size * 0.42;
    if (dx * dx + dy * dy < radius * radius) return disc;
    // The fraction runs from 0 in the top row to just under 1 in the last, 47/48 at size 48. The
    // channel differences are ints, so a bottom colour darker than the top works too.
    double t = static_cast<double>(y) / size;
    return PngWriter::Rgb{static_cast<uint8_t>(top.r + (bottom.r - top.r) * t), static_cast<uint8_t>(top.g + (bottom.g - top.g) * t),
                          static_cast<uint8_t>(top.b + (bottom.b - top.b) * t)};
  });
}

std::string MediaEndpoints::photoPng(const std::string& code, int width, int height) {
  // The standard promises equal std::hash results only within one run of a program, so a picture's
  // details may differ under another library.
  uint64_t h = mix(std::hash<std::string>{}(code) ^ 0x5bd1e995ULL);
  return PngWriter::encode(width, height, [&](int x, int y) {
    double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
    // Distances are fractions of width and height, so the sun is a circle only in a square
    // picture. At 600 by 400 it is centred on 420, 120 and reaches 60 pixels sideways and 40 up or
    // down.
    bool sun = (u - 0.7) * (u - 0.7) + (v - 0.3) * (v - 0.3) < 0.01;
    if (sun) return PngWriter::Rgb{250, 220, 90};
    // The ground starts at 0.65 of the height, row 260 of 400. In columns whose hash bit is set it
    // rises towards the right, by almost 0.1 at the edge; the pattern of bits repeats every 17
    // columns.
    if (v > 0.65 - 0.1 * ((h >> (x % 17)) & 1) * u) {
      // The masks limit what the hash adds to 63, so these channels stay within 40 to 103 and 110
      // to 173 and cannot overflow a byte.
      return PngWriter::Rgb{static_cast<uint8_t>(40 + (h & 63)), static_cast<uint8_t>(110 + ((h >> 6) & 63)), 60};
    }
    return PngWriter::Rgb{static_cast<uint8_t>(90 + 80 * v), static_cast<uint8_t>(140 + 60 * v),
                          static_cast<uint8_t>(200 + ((h >> 12) & 31))};
  });
}

// The lambdas are copied into the handlers but hold the context by reference, so it must outlive
// the routes added here.
void MediaEndpoints::add(Router& router, ServiceContext& c) {
  using A = Router::Access;
  // The avatar sizes by suffix; without one (the viewer's full-size address) the original.
  auto avatar = [&c](ApiCall& call, const std::string& size, const std::string& type) {
    int64_t id = 0, version = 0;
    ApiCall::parseSigned(call.capture(0), &id);
    ApiCall::parseSigned(call.capture(1), &version);
    auto user = c.store.userById(id);
    // Version and type must both be the user's current ones, so an address naming any other avatar
    // answers 404.
    if (!user || user->avatarVersion != version || user->avatarType != type) return call.error(404, "Not found");
    // Version 0 means no uploaded file: the avatar is drawn in the size asked for. An uploaded one
    // is sent as stored, whatever the size suffix.
    if (version == 0) {
      setCaching(call);
      return call.text(avatarPng(id, sizeNamed(size)), "image/png");
    }
    auto bytes = MediaFiles::read(c.dataFolder + "/avatars/" + std::to_string(id) + "-" + std::to_string(version) + "." +
                                  user->avatarType);
    if (!bytes) return call.error(404, "Not found");
    // Set only once the bytes are in hand, so that a 404 for a missing file is not marked for a
    // day's caching.
    setCaching(call);
    call.text(*bytes, MediaFiles::mimeType(user->avatarType));
  };
  router.add("GET", R"(/images/avatars/(\d+)/(\d+)_(mini|normal|bigger|original)\.(png|jpg|gif))", A::Open,
             [avatar](ApiCall& call) { avatar(call, call.capture(2), call.capture(3)); });
  router.add("GET", R"(/images/avatars/(\d+)/(\d+)\.(png|jpg|gif))", A::Open,
             [avatar](ApiCall& call) { avatar(call, "original", call.capture(2)); });

  // Photo and video pages: uploads as stored, the seed data's codes as generated pictures.
  const std::string hosts = "(twitpic|yfrog|imgly|tweetphoto|twitgoo|moby|posterous|twitvid|render)";
  // The host list is itself a capture group, so the host is capture 0 and the code comes after it.
  router.add("GET", "/" + hosts + R"(/([A-Za-z0-9]{1,16}))", A::Open, [&c](ApiCall& call) {
    std::string base = c.renderer.publicBase() + "/" + call.capture(0);
    std::string code = TextEntities::escapeHtml(call.capture(1));
    auto upload = c.store.uploadByCode(call.capture(0), call.capture(1));
    std::string media = "<img id=\"photo\" src=\"" + base + "/show/full/" + code + "\" alt=\"photo\">";
    // An upload record without a file is shown as pending. A code with no record keeps the image
    // element, whose address then yields a generated picture.
    if (upload && upload->file.empty()) {
      media = "<p id=\"pending\">This video is still on its way.</p>";
    } else if (upload && upload->kind == "video") {
      media = "<video id=\"video\" controls src=\"" + base + "/show/full/" + code + "\"></video>";
    }
    std::string caption = upload && !upload->message.empty()
                              ? "<p id=\"message\">" + XmlText::escape(upload->message) + "</p>"
                              : std::string();
    call.text("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + std::string(upload && upload->kind == "video" ? "Video " : "Photo ") +
                  code + "</title></head><body>" + media + caption + "</body></html>",
              "text/html; charset=utf-8");
  });
  auto picture = [&c](ApiCall& call, const std::string& host, const std::string& size, const std::string& code) {
    setCaching(call);
    auto upload = c.store.uploadByCode(host, code);
    // Small sizes matter only to videos and generated pictures; a stored photo is sent unchanged
    // for each size.
    bool small = size == "thumb" || size == "mini";
    if (upload && upload->kind == "photo" && !upload->file.empty()) {
      auto bytes = MediaFiles::read(c.dataFolder + "/media/" + upload->file);
      if (!bytes) return call.error(404, "Not found");
      return call.text(*bytes, upload->contentType);
    }
    // A video's thumbnail request must not get the video bytes, so it falls through to a generated
    // still, as do uploads that have no file yet.
    if (upload && upload->kind == "video" && !upload->file.empty() && !small) {
      auto bytes = MediaFiles::read(c.dataFolder + "/media/" + upload->file);
      if (!bytes) return call.error(404, "Not found");
      return call.text(*bytes, upload->contentType);
    }
    call.text(photoPng(code, small ? 150 : 600, small ? 150 : 400), "image/png");
  };
  router.add("GET", "/" + hosts + R"(/show/(thumb|mini|large|full)/([A-Za-z0-9]{1,16}))", A::Open, [picture](ApiCall& call) {
    picture(call, call.capture(0), call.capture(1), call.capture(2));
  });
  // yfrog's full size for small screens is the page address with ":iphone" after it.
  router.add("GET", R"(/yfrog/([A-Za-z0-9]{1,16}):iphone)", A::Open, [picture](ApiCall& call) {
    picture(call, "yfrog", "full", call.capture(0));
  });
  // The address ends in .jpg, but a generated picture is still sent as image/png.
  router.add("GET", "/" + hosts + R"(/([A-Za-z0-9]{1,16})\.th\.jpg)", A::Open, [picture](ApiCall& call) {
    picture(call, call.capture(0), "thumb", call.capture(1));
  });
  router.add("GET", R"(/tweetphoto/api/TPAPI\.svc/imagefromurl)", A::Open, [](ApiCall& call) {
    std::string url = call.param("url");
    // Takes what follows the last slash, so an address ending in "/abc" gives "abc". Without a
    // slash, npos + 1 wraps to 0 and the whole text is the code. The address is not fetched and
    // the store is not asked.
    std::string code = url.substr(url.find_last_of('/') + 1);
    bool small = call.param("size") != "big";
    setCaching(call);
    call.text(photoPng(code, small ? 150 : 600, small ? 150 : 400), "image/png");
  });

  // The pattern admits digits only, which is why the number goes into the HTML without escaping.
  router.add("GET", R"(/pages/(\d{1,9}))", A::Open, [](ApiCall& call) {
    std::string n = call.capture(0);
    call.text("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Article " + n + "</title></head><body>"
              "<h1>Article " + n + "</h1><p>A page linked from a status, served by the stand-in service.</p>"
              "</body></html>",
              "text/html; charset=utf-8");
  });
}

}  // namespace veltrin::service
