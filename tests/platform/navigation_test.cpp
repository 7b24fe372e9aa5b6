/*
 * Tests the app-origin check and the navigation policy with case tables. is_app_uri must accept
 * only the app scheme with the host wirevane, in any letter case, with or without a path, query or
 * fragment. decide_navigation must choose for each request between following it in place, handing
 * it to the system, and refusing it.
 */
#include "platform/navigation.h"

#include <gtest/gtest.h>

namespace wv {
namespace {

TEST(AppOrigin, AcceptsOnlyTheAppsOwnOrigin) {
  struct Case {
    const char* uri;
    bool app;
  };
  // Each false case comes close to the app's own origin: a longer host that starts with the same
  // name, a user part before another host, a host with extra letters, an explicit port, or the
  // scheme without its two slashes.
  const Case cases[] = {
      {"app://wirevane/index.html", true},
      {"app://wirevane", true},
      {"app://wirevane/", true},
      {"app://wirevane?x=1", true},
      {"app://wirevane#token", true},
      {"APP://WIREVANE/assets/index.js", true},
      {"app://wirevane.example.com/", false},
      {"app://wirevane@evil.example/", false},
      {"app://wirevanele/", false},
      {"app://wirevane:8080/", false},
      {"app://other/index.html", false},
      {"app:wirevane", false},
      {"https://wirevane/index.html", false},
      {"about:blank", false},
      {"data:text/html,<p>x</p>", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_app_uri(c.uri), c.app) << c.uri;
  // app_uri joins a relative path onto the origin with a single slash.
  EXPECT_EQ(app_uri("index.html"), "app://wirevane/index.html");
}

TEST(Navigation, DecidesBetweenInPlaceOpenerAndRefusal) {
  using enum NavigationChoice;
  struct Case {
    const char* label;
    NavigationRequest request;
    NavigationChoice choice;
  };
  // Inside the app every navigation is followed, even a Ctrl-click. Only a link click that asks
  // for a new place (target _blank, Ctrl or Shift) goes outside, and only to http, https, mailto
  // or tel, with the first button or with no button given. Alt or Meta held, the middle button,
  // file or javascript links, window.open without a click, and a new window of the app itself are
  // all refused.
  const Case cases[] = {
      {"start page", {.uri = "app://wirevane/index.html"}, follow},
      {"plain click inside the app",
       {.uri = "app://wirevane/#x", .link_click = true, .mouse_button = 1},
       follow},
      {"Ctrl-click inside the app stays in place",
       {.uri = "app://wirevane/x", .link_click = true, .mouse_button = 1, .ctrl = true},
       follow},
      {"script leaving the app", {.uri = "https://example.com/"}, refuse},
      {"plain click on a web link",
       {.uri = "https://example.com/", .link_click = true, .mouse_button = 1},
       refuse},
      {"target _blank web link",
       {.uri = "https://example.com/", .new_window = true, .link_click = true, .mouse_button = 1},
       open_externally},
      {"Ctrl-click web link",
       {.uri = "http://example.com/", .link_click = true, .mouse_button = 1, .ctrl = true},
       open_externally},
      {"Shift-click mail link",
       {.uri = "mailto:a@example.com", .link_click = true, .mouse_button = 1, .shift = true},
       open_externally},
      {"target _blank phone link by keyboard",
       {.uri = "tel:+4912345", .new_window = true, .link_click = true},
       open_externally},
      {"scheme in capitals",
       {.uri = "HTTPS://example.com/", .new_window = true, .link_click = true, .mouse_button = 1},
       open_externally},
      {"Alt held",
       {.uri = "https://example.com/",
        .new_window = true,
        .link_click = true,
        .mouse_button = 1,
        .alt = true},
       refuse},
      {"Meta held",
       {.uri = "https://example.com/",
        .new_window = true,
        .link_click = true,
        .mouse_button = 1,
        .meta = true},
       refuse},
      {"middle button",
       {.uri = "https://example.com/", .new_window = true, .link_click = true, .mouse_button = 2},
       refuse},
      {"file link",
       {.uri = "file:///etc/passwd", .new_window = true, .link_click = true, .mouse_button = 1},
       refuse},
      {"javascript link",
       {.uri = "javascript:alert(1)", .link_click = true, .mouse_button = 1, .ctrl = true},
       refuse},
      {"window.open of a web page", {.uri = "https://example.com/", .new_window = true}, refuse},
      {"new window of the app itself",
       {.uri = "app://wirevane/index.html",
        .new_window = true,
        .link_click = true,
        .mouse_button = 1},
       refuse},
      {"frame of another scheme", {.uri = "about:blank"}, refuse},
  };
  // The label names the failing case.
  for (const auto& c : cases) EXPECT_EQ(decide_navigation(c.request), c.choice) << c.label;
}

}  // namespace
}  // namespace wv
