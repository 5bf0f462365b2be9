// Addresses the pane's page tries to open: its own page, profiles, tag searches, maps, photos, long texts
// and web pages; the read-later sheet and the callbacks of the read-later and long-text clients.
#include "Classes/services/InstaPaperClient.h"
#include "Classes/services/ReadItLaterClient.h"
#include "Classes/services/TwitLongerClient.h"
#include "Classes/timeline/LongTextReply.h"
#include "Classes/timeline/PaneSheets.h"
#include "Classes/links/PaneLinkRouter.h"
#include "Classes/timeline/StatusPageRenderer.h"
#include "Classes/links/LinkOpener.h"
#include "Classes/store/PageEscaping.h"
#include "Classes/store/PhotoHosts.h"
#include "Classes/timeline/TimeLineView.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {

using platform::ui::Rect;

// Returning true lets the web view load the address itself, which happens for the pane's own page
// alone. Every other kind is refused here and, where there is something to open, opened by the
// screen, so the status stays in the pane.
bool TimeLineView::webViewShouldStartLoadWithRequest(platform::ui::WebView&, const platform::net::URLRequest& request,
                                                     int navigationType, bool byPerson) {
  const std::string address = request.url().absoluteString();
  const auto isPhoto = [tweetPhoto = routesTweetPhoto()](std::string_view web) {
    return PhotoHosts::isPhotoLink(web, tweetPhoto);
  };
  // The router only classifies the address and the switch below does the acting. It is told
  // whether the pane is loading its own page, who the active user is and how to recognise a photo
  // link.
  const PaneLink link = PaneLinkRouter::route(address, loadingOwnPage_, {app().activeUsername(), isPhoto});
  switch (link.kind) {
    case PaneLink::Kind::Page:
      return true;
    case PaneLink::Kind::Refused:
      return false;
    case PaneLink::Kind::Outside:
      // The address is marked as written by the engine, and the navigation type and whether a
      // person caused it go along, so that LinkOpener can take them into account.
      LinkOpener::openOutside(LinkAddress(link.value, LinkAddress::WrittenBy::Engine), navigationType,
                              byPerson);
      return false;
    case PaneLink::Kind::OwnProfile:
      presentFormSheet(app().makeMyProfile(app().activeAccountRecord()));
      return false;
    case PaneLink::Kind::Profile:
      presentFormSheet(app().makeProfileNamed(link.value));
      return false;
    case PaneLink::Kind::Hashtag:
      app().searchTag(link.value);
      return false;
    case PaneLink::Kind::Map:
      if (auto map = app().makeMap(link.value)) {
        auto navigation = std::make_shared<platform::ui::NavigationController>(map);
        navigation->setModalPresentationStyle(platform::ui::ViewController::FullScreen);
        presentModalViewController(navigation, true);
      }
      return false;
    case PaneLink::Kind::Photo: {
      std::weak_ptr<TimeLineView> weak = self();
      auto viewer = app().makeImagePreview(link.value, [weak](const platform::graphics::Image* image) {
        if (auto screen = weak.lock()) screen->emailPhoto(image);
      });
      if (viewer) popoverController = PaneSheets::presentPhoto(viewer, *view(), photoOrientation() == 0 ? 285 : 450);
      return false;
    }
    case PaneLink::Kind::LongText:
      // One long text is fetched at a time, and without a status in the pane there is no page to
      // put it in. The text held from before is cleared first, so it cannot pass for the new one
      // while the request runs.
      if (!activeStatus || twitLongerClient) return false;
      twitLongerContent.clear();
      twitLongerClient = TwitLongerClient::create(self(), &TimeLineView::didGetFullText);
      twitLongerClient->getFullText(link.value);
      putUpNotice("Loading Full Text");
      return false;
    case PaneLink::Kind::Web:
      // The sheet appears when ReadLaterMenu() is not 1 and at least one of the two services has a
      // login. With a login for neither, there is nothing to choose and the page opens directly.
      if (app().ReadLaterMenu() == 1 || (!PaneSheets::hasInstapaperLogin() && !PaneSheets::hasReadItLaterLogin()))
        showWebsite(link.value);
      else
        openReadLaterSheet(link.value);
      return false;
  }
  return false;
}

void TimeLineView::openReadLaterSheet(const std::string& address) {
  // The handler tests this flag before the others, so isRT or isReply left set by an earlier sheet
  // does no harm. The address is kept because the sheet reports just an index, and
  // readLaterChoice() needs to know what to open or save.
  isInstaPaper = true;
  currentURL = address;
  closeSheet();
  actionSheet = PaneSheets::readLaterSheet(std::weak_ptr<platform::ui::ActionSheetDelegate>(self()));
  actionSheet->showFromRect(PaneSheets::readLaterAnchor(*view(), app().getCurrentOrientation()), view().get(), true);
}

void TimeLineView::readLaterChoice(int index) {
  switch (PaneSheets::readLaterChoice(index)) {
    case PaneSheets::ReadLaterChoice::ViewNow:
      showWebsite(currentURL);
      break;
    case PaneSheets::ReadLaterChoice::Instapaper:
      // Each service has its own client, so a save to one can run beside a save to the other,
      // while a second save to the same one is dropped until its callback has reset the client.
      if (instaClient) break;
      putUpNotice("Saving to InstaPaper");
      instaClient = InstaPaperClient::create(std::weak_ptr<ReadLaterClientDelegate>(self()));
      instaClient->saveLink(currentURL);
      break;
    case PaneSheets::ReadLaterChoice::ReadItLater:
      if (RLclient) break;
      putUpNotice(PaneSheets::readItLaterNotice(index));
      RLclient = ReadItLaterClient::create(std::weak_ptr<ReadLaterClientDelegate>(self()));
      // The text of the pane's status is sent along with the address. If the pane has no status,
      // an empty text goes instead.
      RLclient->saveLink(currentURL, activeStatus ? activeStatus->tweetText().text() : std::string());
      break;
    case PaneSheets::ReadLaterChoice::None:
      break;
  }
}

// A result that lands while a memory warning has taken the view shows nothing: nobody would see it, and
// building the view again off screen for it would reset the pane, start a refresh and hold the one panel
// from the screen that is shown.
void TimeLineView::flashNotice(const std::string& message, double seconds) {
  // The earlier timed notice is closed before the view is checked, so it goes away even when the
  // new message is not shown.
  closeTimedNotice();
  if (!isViewLoaded()) return;
  noticeTimer = PaneSheets::flash(app(), *view(), message, seconds);
}

void TimeLineView::instaPaperDidSucceed(const std::string& message) {
  // Releasing the client here is what allows the next save, so all four of these callbacks do it
  // before showing their message, on failure as on success.
  instaClient.reset();
  flashNotice(message, kErrorSeconds);
}
void TimeLineView::InstaPaperDidFail(const std::string& message) {
  instaClient.reset();
  flashNotice(message, kErrorSeconds);
}
void TimeLineView::ReadItLaterDidSucceed(const std::string& message) {
  RLclient.reset();
  flashNotice(message, kErrorSeconds);
}
void TimeLineView::ReadItLaterDidFail(const std::string& message) {
  RLclient.reset();
  flashNotice(message, kErrorSeconds);
}

// The full text is kept while the view is away; with no page to show it in, none is loaded.
void TimeLineView::didGetFullText(TwitLongerClient&, const std::optional<std::string>& reply) {
  hideNotice();
  twitLongerClient.reset();
  // A missing reply and one without a usable text both end up as no value.
  auto full = reply ? LongTextReply::fullText(*reply) : std::nullopt;
  if (!full || !activeStatus) return;  // the short page stays
  twitLongerContent = *full;
  const MyStatus& status = *activeStatus;
  std::string page = StatusPageRenderer::parseWebContent(
      StatusPageRenderer::Pane::Home, twitLongerContent, status.statSource().text(), status.sinceTime().text(),
      status.isRT(), status.retweetedBy().text(), {app().theTheme(), photoOrientation()});
  if (status.geoEnabled() != 0)
    page += " <a href=\"mapimage://" + PageEscaping::attributeURL(status.lat().text()) + "," +
            PageEscaping::attributeURL(status.longt().text()) +
            "\"><img border=\"0\" src=\"mapLogo.png\" width=\"60\" height=\"60\"/></a>";
  loadPanePage(page);
}

void TimeLineView::TwitLongerClientDidFail(TwitLongerClient&, const std::string&, const std::string& detail) {
  // With the client released, the link can be tapped again. The short page was not replaced, so
  // the pane needs no repair.
  twitLongerClient.reset();
  flashNotice(detail, kErrorSeconds);
}

}  // namespace veltrin
