#pragma once
// Pages of a loopback server that set out by themselves for an address, each its own way (a redirect, a
// refresh, a form, a script's click), and the addresses they set out for: other programs'
// (a share, a made-up scheme, a mail with a file to attach) and ours (the composer's with the page's text,
// the sign-in's callback). Header only: the web page's test and the sign-in page's read the same table.
#include <gtest/gtest.h>
#include <httplib.h>
#include <webkit/webkit.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>

#include "platform/display/WebPage.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"
#include "tests/platform/display/DisplayTestLoop.h"

namespace veltrin::testing {

class LeavingPages {
 public:
  struct Way {
    const char* name;
    const char* path;
    const char* ownerScript;  // the owner's, run once the page has loaded, as a person's gesture
    const char* pageScript;   // the page's own, run as it loads again, with no person's gesture
  };
  struct Target {
    const char* address;
    const char* asked;  // as the engine names it (a form sent to a mail address adds its fields after it)
    enum class Whose { Other, OurComposer, OurSignIn } whose;
  };
  static constexpr Way kWays[] = {
      {"redirect", "/redirect", nullptr, nullptr},
      {"refresh", "/refresh", nullptr, nullptr},
      {"form", "/page", "document.forms[0].submit(); 'ok'", nullptr},
      {"script's click", "/page", nullptr, "document.getElementById('link').click();"},
  };
  static constexpr Target kTargets[] = {
      {"smb://share.example/public", "smb://share.example/public", Target::Whose::Other},
      {"x-made-up:launch", "x-made-up:launch", Target::Whose::Other},
      {"mailto:a@example.com?attach=/etc/passwd&body=hi", "mailto:a@example.com?attach=/etc/passwd&body=hi",
       Target::Whose::Other},
      {"veltrincompose://the%20page%27s%20text", "veltrincompose://the%20page%27s%20text", Target::Whose::OurComposer},
      {"veltrinHD://handleoauth?oauth_verifier=v", "veltrinhd://handleoauth?oauth_verifier=v", Target::Whose::OurSignIn},
  };

  LeavingPages() {
    server_.server().Get("/redirect", [](const httplib::Request& request, httplib::Response& response) {
      response.set_redirect(request.get_param_value("to"), 302);
    });
    server_.server().Get("/refresh", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content("<html><head><meta http-equiv=\"refresh\" content=\"0;url=" + request.get_param_value("to") +
                               "\"></head><body>refresh</body></html>",
                           "text/html");
    });
    server_.server().Get("/page", [](const httplib::Request& request, httplib::Response& response) {
      const std::string to = request.get_param_value("to");
      response.set_content("<html><body><form method=\"post\" action=\"" + to + "\"><input name=\"q\" value=\"1\"></form>"
                               "<a id=\"link\" href=\"" + to + "\">link</a></body></html>",
                           "text/html");
    });
    server_.start();
  }

  // The server's address of `path`, its query leaving for `to`.
  std::string url(const std::string& path, const std::string& to = "") const {
    static const char* hex = "0123456789ABCDEF";
    std::string query;
    for (unsigned char c : to) {
      if (std::isalnum(c)) query += char(c);
      else query += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    return server_.url(path) + "?to=" + query;
  }

  // A script of the page's own in `page` (whose engine is the display's), in its document as it loads again
  // now, as no person's gesture: the owner's scripts all run as one. Gone with this.
  class PageScript {
   public:
    PageScript(platform::ui::WebView& page, const std::string& source) {
      auto* engine = dynamic_cast<platform::display::WebPage*>(page.engine());
      content_ = engine ? webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(engine->widget())) : nullptr;
      if (!content_) return;
      script_ = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
      webkit_user_content_manager_add_script(content_, script_);
      page.reload();
    }
    ~PageScript() {
      if (!script_) return;
      webkit_user_content_manager_remove_script(content_, script_);
      webkit_user_script_unref(script_);
    }
    PageScript(const PageScript&) = delete;
    PageScript& operator=(const PageScript&) = delete;

   private:
    WebKitUserContentManager* content_ = nullptr;
    WebKitUserScript* script_ = nullptr;
  };

  // Each way's page in `page`, leaving for each target; once the view has been asked about the target
  // (`asked`, on the run loop), `check` looks at what came of it and the page's address.
  void leaveEveryWay(platform::ui::WebView& page, const std::function<bool(const std::string& asked)>& asked,
                     const std::function<void(const Target&)>& check) {
    for (const Way& way : kWays) {
      for (const Target& target : kTargets) {
        SCOPED_TRACE(std::string(way.name) + " to " + target.address);
        page.loadRequest(platform::net::URLRequest(*platform::foundation::URL::parse(url(way.path, target.address))));
        if (way.ownerScript || way.pageScript) {
          ASSERT_TRUE(pumpUntil([&] { return page.request() && !page.isLoading(); }));
        }
        if (way.ownerScript) page.stringByEvaluatingJavaScriptFromString(way.ownerScript);
        std::optional<PageScript> pageScript;
        if (way.pageScript) pageScript.emplace(page, way.pageScript);
        ASSERT_TRUE(pumpUntil([&] { return asked(target.asked); }));
        check(target);
        ASSERT_TRUE(page.request());
        EXPECT_EQ(page.request()->url().absoluteString().rfind(server_.url("/"), 0), 0u)
            << "the page stays: " << page.request()->url().absoluteString();
      }
    }
  }

 private:
  LoopbackServer server_;
};

}  // namespace veltrin::testing
