#pragma once
// Where the photo service and the two image hosts' upload endpoints live: settings holding whole
// addresses, scheme included (https carries the Basic credentials and passwords where a server offers
// it). Defaults point at the stand-in service on the configured API host. The photo service's API key
// comes from keys.plist (a keys.plist in the data home overrides the bundle's).
#include <string>

namespace veltrin {

struct PhotoServiceHosts {
  static constexpr const char* kPhotoServiceBaseKey = "TweetPhotoServiceURL";
  static constexpr const char* kImgLyUploadKey = "ImgLyUploadURL";
  static constexpr const char* kTweetPhotoUploadKey = "TweetPhotoUploadURL";
  static constexpr const char* kAPIKeyName = "TweetPhotoAPIKey";

  static constexpr const char* kDefaultPhotoServicePath = "/tweetphoto/api/tpapi.svc/";
  static constexpr const char* kDefaultImgLyUploadPath = "/imgly/api/upload";
  static constexpr const char* kDefaultTweetPhotoUploadPath = "/tweetphoto/api/upload.aspx";

  std::string photoServiceBase;  // ends with the service root "/api/tpapi.svc/"
  std::string imgLyUpload;
  std::string tweetPhotoUpload;

  static PhotoServiceHosts current();
  // The photo service's API key; empty when no keys file has it.
  static std::string apiKey();
};

}  // namespace veltrin
