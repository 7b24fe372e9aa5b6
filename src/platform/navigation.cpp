/*
 * Decides where a web-view navigation goes. Pages of the app's origin load in place; a link opened
 * with an opener gesture goes to the system when its scheme is http, https, mailto or tel;
 * everything else is refused. is_app_uri matches the origin prefix without regard to case, then
 * requires it to end there or at a path, query or fragment. has_opener_scheme compares the text
 * before the first colon against the allowed schemes.
 */
#include "platform/navigation.h"

#include <array>
#include <cctype>

namespace wv {
namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool has_opener_scheme(std::string_view uri) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"http", "https", "mailto", "tel"};
  // The scheme is everything before the first colon, compared without case: "MailTo:a@b" gives
  // "MailTo" and matches, while a string with no colon never opens externally.
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view scheme = uri.substr(0, colon);
  for (const auto allowed : kSchemes) {
    if (equal_ignoring_case(scheme, allowed)) return true;
  }
  return false;
}

}  // namespace

std::string app_uri(std::string_view file) {
  std::string uri(kAppOrigin);
  uri += '/';
  uri += file;
  return uri;
}

bool is_app_uri(std::string_view uri) {
  if (uri.size() < kAppOrigin.size() ||
      !equal_ignoring_case(uri.substr(0, kAppOrigin.size()), kAppOrigin)) {
    return false;
  }
  // "app://wirevane.example" or "app://wirevane@host" name another origin.
  if (uri.size() == kAppOrigin.size()) return true;
  const char next = uri[kAppOrigin.size()];
  return next == '/' || next == '?' || next == '#';
}

NavigationChoice decide_navigation(const NavigationRequest& request) {
  const bool opener_gesture =
      request.link_click && (request.new_window || request.ctrl || request.shift);
  // Button 0 (keyboard) and 1 (primary) qualify. A middle or secondary click, or Alt or Meta held,
  // skips the opener and goes on to the checks below.
  if (opener_gesture && request.mouse_button <= 1 && !request.alt && !request.meta &&
      has_opener_scheme(request.uri)) {
    return NavigationChoice::open_externally;
  }
  if (!request.new_window && is_app_uri(request.uri)) return NavigationChoice::follow;
  return NavigationChoice::refuse;
}

}  // namespace wv
