/*
 * Turns a bare text and a look into finished HTML by calling the program's own page builders with
 * fixed surroundings: source, age, date and sender. Three helpers wrap the status builder, the
 * pane renderer and the mail wrapper, and each status constant ties one helper to a style or a
 * pane; the two message kinds go to MessagePage directly. The constants hold captureless lambdas,
 * because PageKind::make is a plain function pointer and a lambda that captured something would
 * not convert to it.
 */
#include "PageKinds.h"

#include "Classes/api/StringUtils.h"
#include "Classes/detail/MessagePage.h"
#include "Classes/store/StatusPageBuilder.h"
#include "Classes/timeline/StatusMail.h"
#include "Classes/timeline/StatusPageRenderer.h"
#include "platform/foundation/Value.h"

namespace veltrin::gallery::page_kinds {

namespace {

// One moment in two notations, 07:05:10 UTC on 13 March 2011: this one goes to the Home pane and
// to messages, the next to the Search pane. Change both together, or the panes no longer show the
// same time.
constexpr const char* kCreatedAt = "Sun Mar 13 07:05:10 +0000 2011";
constexpr const char* kSearchTime = "Sun, 13 Mar 2011 07:05:10 +0000";
constexpr const char* kWebHost = "web.example";
constexpr const char* kProduct = "http://product.example/";

// Only the style, the text and the look vary; the other fields of Input keep their defaults. The
// age is a ready-made string, so it does not grow with the clock.
std::string built(StatusPageBuilder::Style style, const std::string& text, int theme) {
  StatusPageBuilder::Input input;
  input.text = text;
  input.source = "web";
  input.age = "5 minutes ago";
  input.theTheme = theme;
  return StatusPageBuilder::build(style, input).html;
}

// The pane decides which notation of the date goes along, so a new pane added here would get the
// search notation unless it is named in the test.
std::string rendered(StatusPageRenderer::Pane pane, const std::string& text, int theme) {
  const bool home = pane == StatusPageRenderer::Pane::Home;
  return StatusPageRenderer::parseWebContent(pane, text, "web", home ? kCreatedAt : kSearchTime, false, "", {theme, 1});
}

// Works from the inside out: the text becomes a fragment in the pane's mail form, the box puts the
// sender's picture and names around it, and the body closes the mail with the product link. The
// same web host goes to the fragment and the box.
std::string mailed(StatusPageRenderer::Pane pane, const std::string& text, int theme) {
  const bool home = pane == StatusPageRenderer::Pane::Home;
  const std::string html = StatusPageRenderer::parseWebContentEmail(pane, text, home ? kCreatedAt : kSearchTime, theme, kWebHost);
  return StatusMail::body(StatusMail::box("http://a.example/avatar.png", "Farah", "farah", html, kWebHost), kProduct);
}

}  // namespace

const PageKind kTimelineStatus{"timeline status", [](const std::string& text, int theme) {
                                 return built(StatusPageBuilder::Style::Timeline, text, theme);
                               }};
const PageKind kHomePaneStatus{"home pane status", [](const std::string& text, int theme) {
                                 return rendered(StatusPageRenderer::Pane::Home, text, theme);
                               }};
const PageKind kCompactStatus{"compact status", [](const std::string& text, int theme) {
                                return built(StatusPageBuilder::Style::Compact, text, theme);
                              }};
const PageKind kSearchResult{"search result", [](const std::string& text, int theme) {
                               // The closing tags are put on here, after the builder's html; the
                               // Timeline and Compact kinds use that html as it comes.
                               return built(StatusPageBuilder::Style::Search, text, theme) + "</body></html>";
                             }};
const PageKind kSearchPaneStatus{"search pane status", [](const std::string& text, int theme) {
                                   return rendered(StatusPageRenderer::Pane::Search, text, theme);
                                 }};
const PageKind kNearbyResult{"nearby result", [](const std::string& text, int theme) {
                               return built(StatusPageBuilder::Style::Nearby, text, theme) + "</body></html>";
                             }};
const PageKind kStatusMail{"status mail", [](const std::string& text, int theme) {
                             return mailed(StatusPageRenderer::Pane::Home, text, theme);
                           }};
const PageKind kSearchResultMail{"search result mail", [](const std::string& text, int theme) {
                                   return mailed(StatusPageRenderer::Pane::Search, text, theme);
                                 }};
const PageKind kDirectMessage{"direct message", [](const std::string& text, int theme) {
                                // MessagePage takes a yes or no for the light look, so 1 gives
                                // true and 0, 2 or any other number gives false.
                                return MessagePage::page(text, kCreatedAt, theme == 1);
                              }};
const PageKind kConversationMail{"conversation mail", [](const std::string& text, int theme) {
                                   // The service sends a message's text escaped.
                                   const platform::foundation::Value message(platform::foundation::Dictionary{
                                       {"text", escapeHTML(text)},
                                       {"created_at", kCreatedAt},
                                       {"sender_screen_name", "farah"}});
                                   // The document holds a single block, for the one message above,
                                   // whose text "a<b" went in as "a&lt;b".
                                   return MessagePage::mailDocument(MessagePage::mailBlock(message, theme == 1));
                                 }};

}  // namespace veltrin::gallery::page_kinds
