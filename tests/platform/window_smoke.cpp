// The window host on a real (virtual) display. Run under `xvfb-run -a`.
//
// With no arguments it makes a temporary HOME and runs itself twice, as two starts of the
// program: the first checks the page, commands, refused and allowed framework operations, the
// open dialog, an event and the refusal to navigate away, keeps a screenshot and puts a value
// into browser storage; the second finds that value and the project again. Then it starts the
// real program and finds its frameless window on the display.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "application.h"
#include "commands/dispatcher.h"
#include "lib/app_config.h"
#include "lib/json.h"
#include "lib/paths.h"
#include "platform/app.h"
#include "platform/bridge.h"
#include "platform/ollama_standin.h"
#include "platform/window_host_gtk.h"
#include "support/ports.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
// Generous: a cold WebKit start on a loaded machine is slow, and the limit only stops a hang.
constexpr auto kPatience = std::chrono::seconds(60);

int failures = 0;

void check(bool ok, const std::string& what, const std::string& seen = "") {
  std::cerr << (ok ? "  ok    " : "  FAIL  ") << what;
  if (!ok && !seen.empty()) std::cerr << "\n        seen: " << seen;
  std::cerr << "\n";
  if (!ok) ++failures;
}

// For a check after whose failure the page cannot be driven any further.
void require(bool ok, const std::string& what, const std::string& seen = "") {
  check(ok, what, seen);
  if (!ok) std::_Exit(1);
}

fs::path self_path() { return fs::read_symlink("/proc/self/exe"); }

fs::path screenshot_path() { return self_path().parent_path() / "window-smoke.png"; }

// Runs the window's loop until done() answers true or patience runs out; a ticker wakes the
// loop to ask again.
bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds patience = kPatience) {
  const guint ticker = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  const auto deadline = Clock::now() + patience;
  bool finished = done();
  while (!finished && Clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    finished = done();
  }
  g_source_remove(ticker);
  return finished;
}

void pause(std::chrono::milliseconds length) {
  spin_until([] { return false; }, length);
}

// Runs an async function body in the page and answers its result as JSON text, or the
// JavaScript error as "error: <message>".
std::string page_eval(WebKitWebView* view, const std::string& body) {
  struct Result {
    bool done = false;
    std::string text;
  } result;
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* async, gpointer data) {
        auto& result = *static_cast<Result*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), async, &error);
        if (error) {
          result.text = std::string("error: ") + error->message;
          g_error_free(error);
        } else {
          char* json = jsc_value_to_json(value, 0);
          result.text = json ? json : "undefined";
          g_free(json);
          g_object_unref(value);
        }
        result.done = true;
      },
      &result);
  require(spin_until([&] { return result.done; }), "the page answers", body);
  return result.text;
}

// Asks the page until the body answers true.
bool page_wait(WebKitWebView* view, const std::string& body) {
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    if (page_eval(view, body) == "true") return true;
    pause(std::chrono::milliseconds(100));
  }
  return false;
}

// The bridge's answer to one call: its result text, or "rejected: <text>" with the text the
// page receives (a string, not an Error).
std::string page_invoke(WebKitWebView* view, const std::string& name, const std::string& args) {
  const std::string call =
      wv::to_json_text(wv::json(name)) + ", " + wv::to_json_text(wv::json(args));
  return page_eval(view, "try { return await window.__wirevane.invoke(" + call +
                             "); } catch (e) { return typeof e === 'string' ? 'rejected: ' + e : "
                             "'rejected with a ' + typeof e; }");
}

std::string json_string(const std::string& text) { return wv::to_json_text(wv::json(text)); }

using Pixbuf = std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)>;

Pixbuf capture(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  return Pixbuf(gdk_pixbuf_get_from_window(surface, 0, 0, gdk_window_get_width(surface),
                                           gdk_window_get_height(surface)),
                g_object_unref);
}

// A page that has painted shows more than one colour.
bool varied(const GdkPixbuf* shot) {
  const guchar* pixels = gdk_pixbuf_read_pixels(shot);
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot);
  for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      if (p[0] != pixels[0] || p[1] != pixels[1] || p[2] != pixels[2]) return true;
    }
  }
  return false;
}

struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The box of the element the expression names, in window pixels: the page fills the frameless
// window at scale 1.
Box page_box(WebKitWebView* view, const std::string& element) {
  const std::string seen =
      page_eval(view, "const el = " + element +
                          "; if (!el) return null; const r = el.getBoundingClientRect();"
                          "return [r.x, r.y, r.width, r.height].map(Math.round)");
  const wv::json box = wv::parse_json(seen);
  if (!box.is_array()) return {};
  return {box[0].get<int>(), box[1].get<int>(), box[2].get<int>(), box[3].get<int>()};
}

// How many hues (in six sectors of the colour wheel) the box paints in strong colour, each
// counted once it covers a few pixels. Text and icons of one colour give at most one; a colour
// emoji gives several.
int strong_hues(const GdkPixbuf* shot, const Box& box) {
  constexpr int kSpread = 80;
  constexpr int kPixels = 3;
  int sectors[6] = {};
  const guchar* pixels = gdk_pixbuf_read_pixels(shot);
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const int right = std::min(box.x + box.width, gdk_pixbuf_get_width(shot));
  const int bottom = std::min(box.y + box.height, gdk_pixbuf_get_height(shot));
  for (int y = std::max(box.y, 0); y < bottom; ++y) {
    for (int x = std::max(box.x, 0); x < right; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      const int r = p[0], g = p[1], b = p[2];
      const int high = std::max({r, g, b});
      const int spread = high - std::min({r, g, b});
      if (spread < kSpread) continue;
      double hue = high == r   ? (g - b) / double(spread)
                   : high == g ? 2 + (b - r) / double(spread)
                               : 4 + (r - g) / double(spread);
      hue = std::fmod(hue * 60 + 360 + 30, 360);
      ++sectors[static_cast<int>(hue / 60) % 6];
    }
  }
  return static_cast<int>(
      std::count_if(std::begin(sectors), std::end(sectors), [](int n) { return n >= kPixels; }));
}

// The web process paints a little after the page's own frames, so a capture can show an older
// state: capture until the element shows at least that many strong hues.
Pixbuf capture_painted(WebKitWebView* view, GtkWindow* window, const std::string& element,
                       int hues) {
  Pixbuf shot(nullptr, g_object_unref);
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    const Box box = page_box(view, element);
    shot = capture(window);
    if (shot && box.width > 0 && strong_hues(shot.get(), box) >= hues) break;
    pause(std::chrono::milliseconds(100));
  }
  return shot;
}

// Kept once the window shows the opened function's node cards in their colours.
void save_screenshot(WebKitWebView* view, GtkWindow* window) {
  const std::string header = "document.querySelector('[data-node-card] > div:first-child')";
  Pixbuf shot = capture_painted(view, window, header, 1);
  check(shot != nullptr, "the window can be captured");
  if (!shot) return;
  check(varied(shot.get()), "the captured window shows the painted page");
  check(strong_hues(shot.get(), page_box(view, header)) >= 1,
        "the capture shows the opened function's node cards");
  const std::string path = screenshot_path().string();
  check(gdk_pixbuf_save(shot.get(), path.c_str(), "png", nullptr, nullptr), "screenshot kept");
  std::cerr << "        screenshot: " << path << "\n";
}

// The joker card paints in four; a box, even with coloured fringes, in fewer than three.
constexpr int kEmojiHues = 3;

// Home's tips use emoji as icons: with a colour-emoji font they paint in several colours, where
// a missing font leaves a box in the text's one colour.
void check_emoji(WebKitWebView* view, GtkWindow* window) {
  page_eval(view, "document.querySelector('[title=\"Home\"]').click(); return true;");
  const std::string icon =
      "[...document.querySelectorAll('span')].find((s) => s.textContent === '\\u{1F0CF}')";
  require(page_wait(view,
                    "const el = " + icon + "; el?.scrollIntoView({block: 'center'}); return !!el"),
          "Home shows its emoji icons");
  Pixbuf shot = capture_painted(view, window, icon, kEmojiHues);
  const int hues = shot ? strong_hues(shot.get(), page_box(view, icon)) : 0;
  check(hues >= kEmojiHues, "an emoji paints in colour", std::to_string(hues) + " strong hue(s)");
}

// The file dialog with that title, once it is shown.
GtkWidget* find_dialog(const std::string& title) {
  GtkWidget* found = nullptr;
  spin_until([&] {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item && !found; item = item->next) {
      auto* window = GTK_WINDOW(item->data);
      const char* shown = gtk_window_get_title(window);
      if (GTK_IS_FILE_CHOOSER_DIALOG(window) && gtk_widget_get_visible(GTK_WIDGET(window)) &&
          shown && title == shown) {
        found = GTK_WIDGET(window);
      }
    }
    g_list_free(windows);
    return found != nullptr;
  });
  return found;
}

std::vector<std::string> filter_names(GtkFileChooser* chooser) {
  std::vector<std::string> names;
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  for (GSList* item = filters; item; item = item->next) {
    names.emplace_back(gtk_file_filter_get_name(GTK_FILE_FILTER(item->data)));
  }
  g_slist_free(filters);
  return names;
}

// Opens the dialog from the page, answers it like a user, and gives what the page received.
std::string use_dialog(WebKitWebView* view, const std::string& options, const std::string& title,
                       const std::function<void(GtkWidget*)>& answer) {
  page_eval(view, "window.__dialog = window.__wirevane.invoke('plugin:dialog|open', " +
                      json_string(options) + "); return true;");
  GtkWidget* dialog = find_dialog(title);
  check(dialog != nullptr, "the open dialog shows, titled " + title);
  if (!dialog) return "";
  answer(dialog);
  return page_eval(view, "return await window.__dialog");
}

void check_dialogs(WebKitWebView* view) {
  const std::string cancelled = use_dialog(
      view, R"({"options":{"directory":true,"multiple":false,"title":"Select projects folder"}})",
      "Select projects folder", [](GtkWidget* dialog) {
        check(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog)) ==
                  GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
              "the folder dialog picks folders");
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      });
  check(cancelled == json_string("null"), "a cancelled dialog answers null", cancelled);

  const fs::path header = fs::path(std::getenv("HOME")) / "Actor.h";
  std::ofstream(header) << "class AActor;\n";
  const std::string chosen = use_dialog(
      view,
      R"({"options":{"multiple":false,"title":"Open header","filters":[{"name":"C++ header","extensions":["h","hpp"]}]}})",
      "Open header", [&](GtkWidget* dialog) {
        auto* chooser = GTK_FILE_CHOOSER(dialog);
        check(filter_names(chooser) == std::vector<std::string>{"C++ header"},
              "the file dialog offers the page's filters");
        gtk_file_chooser_set_filename(chooser, header.c_str());
        // The chooser selects once it has read the folder.
        spin_until([&] {
          char* selected = gtk_file_chooser_get_filename(chooser);
          const bool ready = selected && header == selected;
          g_free(selected);
          return ready;
        });
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
      });
  check(chosen == json_string(wv::to_json_text(wv::json(header.string()))),
        "a chosen file answers its path", chosen);

  const std::string refused = page_invoke(view, "plugin:dialog|open", R"({"options":{"title":5}})");
  check(refused == json_string("rejected: invalid type: integer `5`, expected a string"),
        "unreadable dialog options are refused", refused);
}

struct Point {
  int x = 0;
  int y = 0;
};

Point window_origin(GtkWindow* window) {
  Point origin;
  gdk_window_get_root_origin(gtk_widget_get_window(GTK_WIDGET(window)), &origin.x, &origin.y);
  return origin;
}

// The title bar under a hand on the X server's own pointer: a window move takes the pointer
// from the page exactly as it does for a user.
void check_title_bar(WebKitWebView* view, GtkWindow* window) {
  Display* display = GDK_WINDOW_XDISPLAY(gtk_widget_get_window(GTK_WIDGET(window)));
  const auto send = [&](const std::function<void()>& input) {
    input();
    XFlush(display);
    pause(std::chrono::milliseconds(60));
  };
  const auto move_to = [&](Point to) {
    send([&] { XTestFakeMotionEvent(display, -1, to.x, to.y, CurrentTime); });
  };
  const auto button = [&](bool down) {
    send([&] { XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime); });
  };

  const wv::json middle = wv::parse_json(
      page_eval(view,
                "const region = document.querySelector('header > div');"
                "region.addEventListener('dblclick', () => { window.__doubled = true; });"
                "const r = region.getBoundingClientRect();"
                "return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]"));
  const Point start = window_origin(window);
  const Point grip{start.x + middle[0].get<int>(), start.y + middle[1].get<int>()};

  move_to(grip);
  for (int click = 0; click < 2; ++click) {
    button(true);
    button(false);
  }
  check(page_wait(view, "return window.__doubled === true"),
        "a double-click on the title bar reaches the page");

  gint double_click_ms = 0;
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &double_click_ms, nullptr);
  pause(std::chrono::milliseconds(double_click_ms * 2));
  const Point step{5, 4};
  constexpr int kSteps = 10;
  button(true);
  for (int i = 1; i <= kSteps; ++i) move_to({grip.x + step.x * i, grip.y + step.y * i});
  button(false);
  const Point expected{start.x + step.x * kSteps, start.y + step.y * kSteps};
  Point moved;
  spin_until([&] {
    moved = window_origin(window);
    return moved.x == expected.x && moved.y == expected.y;
  });
  check(moved.x == expected.x && moved.y == expected.y,
        "dragging the title bar moves the window with the pointer",
        std::to_string(moved.x) + ", " + std::to_string(moved.y));
}

double luminance(std::uint32_t rgb) {
  const auto channel = [](std::uint32_t value) {
    const double c = (value & 0xff) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

struct Drawn {
  double ground = 0;  // luminance of the commonest colour
  double contrast = 1;
};

// The ground of a drawing is its commonest colour, its text the pixel that stands out most.
Drawn drawn(const GdkPixbuf* shot, const Box& box) {
  const guchar* pixels = gdk_pixbuf_read_pixels(shot);
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const int right = std::min(box.x + box.width, gdk_pixbuf_get_width(shot));
  const int bottom = std::min(box.y + box.height, gdk_pixbuf_get_height(shot));
  std::map<std::uint32_t, int> counts;
  for (int y = std::max(box.y, 0); y < bottom; ++y) {
    for (int x = std::max(box.x, 0); x < right; ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      ++counts[(p[0] << 16) | (p[1] << 8) | p[2]];
    }
  }
  if (counts.empty()) return {};
  const auto commonest = std::max_element(counts.begin(), counts.end(),
                                          [](auto& a, auto& b) { return a.second < b.second; });
  Drawn result{.ground = luminance(commonest->first)};
  for (const auto& entry : counts) {
    const double l = luminance(entry.first);
    result.contrast = std::max(
        result.contrast, (std::max(l, result.ground) + 0.05) / (std::min(l, result.ground) + 0.05));
  }
  return result;
}

// What WCAG asks of body text.
constexpr double kReadable = 4.5;

// The drop-down list WebKit shows for a select: a pop-up window of its own, not a tooltip.
GtkWindow* shown_drop_down(GtkWindow* main) {
  GtkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item && !found; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    if (window != main && gtk_window_get_window_type(window) == GTK_WINDOW_POPUP &&
        gtk_widget_get_visible(GTK_WIDGET(window)) &&
        gtk_window_get_type_hint(window) != GDK_WINDOW_TYPE_HINT_TOOLTIP) {
      found = window;
    }
  }
  g_list_free(windows);
  return found;
}

// A select's label: inside its border and padding, left of its arrow.
Box label_of(const Box& select) {
  return {select.x + 4, select.y + 4, select.width * 2 / 3 - 4, select.height - 8};
}

// Captures until the drawing's text reads against its ground, or patience runs out.
Drawn until_readable(const std::function<Pixbuf()>& shoot, const Box& box) {
  Drawn seen;
  spin_until([&] {
    Pixbuf shot = shoot();
    seen = shot ? drawn(shot.get(), box) : Drawn{};
    return seen.contrast >= kReadable;
  });
  return seen;
}

std::string ratio(const Drawn& seen) { return std::to_string(seen.contrast) + ":1"; }

// The Cards section's status filter reads as the page does, closed and pressed (where WebKit
// would draw its own pale button), and its list, which GTK draws, is dark like the page.
void check_select(WebKitWebView* view, GtkWindow* window) {
  const std::string select = "document.querySelector('select[aria-label=\"Status filter\"]')";
  page_eval(view, "document.querySelector('[title=\"Cards (Ctrl+2)\"]').click(); return true;");
  require(page_wait(view, "return " + select + " !== null"), "the Cards section shows its filter");
  const Box box = page_box(view, select);
  const auto whole_window = [&] { return capture(window); };
  const Drawn closed = until_readable(whole_window, label_of(box));
  check(closed.contrast >= kReadable, "a select is drawn readable", ratio(closed));

  Display* display = GDK_WINDOW_XDISPLAY(gtk_widget_get_window(GTK_WIDGET(window)));
  const Point origin = window_origin(window);
  XTestFakeMotionEvent(display, -1, origin.x + box.x + box.width / 2,
                       origin.y + box.y + box.height / 2, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  GtkWindow* list = nullptr;
  require(spin_until([&] { return (list = shown_drop_down(window)) != nullptr; }),
          "a click opens the select's list");
  const Drawn pressed = until_readable(whole_window, label_of(box));
  check(pressed.contrast >= kReadable, "and stays readable while its list is open", ratio(pressed));

  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(list));
  const Box all{0, 0, gdk_window_get_width(surface), gdk_window_get_height(surface)};
  const Drawn shown = until_readable(
      [&] {
        return Pixbuf(gdk_pixbuf_get_from_window(surface, 0, 0, all.width, all.height),
                      g_object_unref);
      },
      all);
  check(shown.contrast >= kReadable, "the list is drawn readable", ratio(shown));
  // The page's own ground is near black; a light theme's list is near white.
  check(shown.ground < 0.2, "on a dark ground", "ground luminance " + std::to_string(shown.ground));

  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), True, CurrentTime);
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Escape), False, CurrentTime);
  XFlush(display);
  check(spin_until([&] { return shown_drop_down(window) == nullptr; }), "Escape closes the list");
}

// Whether the view would show a tooltip where the pointer is, asked as GTK asks it.
bool offers_tooltip(WebKitWebView* view) {
  GtkTooltip* tooltip = GTK_TOOLTIP(g_object_new(GTK_TYPE_TOOLTIP, nullptr));
  gboolean shown = FALSE;
  g_signal_emit_by_name(view, "query-tooltip", 1, 1, FALSE, tooltip, &shown);
  g_object_unref(tooltip);
  return shown;
}

// A titled button's tooltip goes with a click on it and stays gone while the pointer rests,
// though the page names the title again; it comes back once the pointer moves on.
void check_tooltip_after_click(WebKitWebView* view, GtkWindow* window) {
  Display* display = GDK_WINDOW_XDISPLAY(gtk_widget_get_window(GTK_WIDGET(window)));
  const Point origin = window_origin(window);
  const auto point_at = [&](const std::string& title) {
    const Box box = page_box(view, "document.querySelector('[title=\"" + title + "\"]')");
    XTestFakeMotionEvent(display, -1, origin.x + box.x + box.width / 2,
                         origin.y + box.y + box.height / 2, CurrentTime);
    XFlush(display);
  };
  point_at("Blueprints (Ctrl+1)");
  require(spin_until([&] { return offers_tooltip(view); }), "a titled button offers its tooltip");
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
  require(
      page_wait(view, "return document.querySelector('section[aria-label=Blueprints]') !== null"),
      "the click reaches the page");
  check(!offers_tooltip(view), "after a click no tooltip shows over what was clicked");
  point_at("Cards (Ctrl+2)");
  check(spin_until([&] { return offers_tooltip(view); }),
        "tooltips show again once the pointer moves");
}

// The chat calls a local Ollama server from the page; at its default settings that server
// answers only origins on its allow-list, so the window's origin must be one of them.
void check_ollama_reachable(WebKitWebView* view) {
  const wv::test::OllamaStandIn ollama;
  const std::string url = "http://127.0.0.1:" + std::to_string(ollama.port()) + "/api/chat";
  const std::string seen = page_eval(
      view, "try { const r = await fetch(" + json_string(url) +
                ", {method: 'POST', headers: {'content-type': 'application/json'}, body: '{}'});"
                " return [r.status, (await r.json()).message.content]; }"
                " catch (e) { return String(e); }");
  check(seen == R"([200,"pong"])", "a local Ollama at its default settings answers the window",
        seen);
}

// The import tool reads pasted text in a module worker loaded from the embedded assets.
void check_import_worker(WebKitWebView* view) {
  const std::string seen = page_eval(
      view,
      "const main = document.querySelector('script[type=module]').src;"
      " const name = /planWorker-[\\w-]+\\.js/.exec(await (await fetch(main)).text())?.[0];"
      " if (!name) return 'no worker asset';"
      " const worker = new Worker(new URL(name, main), {type: 'module'});"
      " return await new Promise((resolve) => {"
      "   worker.onmessage = (e) => resolve(e.data?.nodes?.length ?? -1);"
      "   worker.onerror = (e) => resolve('error: ' + e.message);"
      "   worker.postMessage('# BGL v2.0\\n[a] F \"A\"'); });");
  check(seen == "1", "the import tool's worker reads a text in the window", seen);
}

// The page's workers call commands over the app's own scheme with the window's key, answered as
// the browser host answers them; a request without the key is refused.
void check_scheme_commands(WebKitWebView* view) {
  const std::string call =
      "const call = async (name, key, body, encoding) => {"
      "  const headers = {'Content-Type': 'application/json'};"
      "  if (key !== null) headers.Authorization = 'Bearer ' + key;"
      "  if (encoding) headers['Content-Encoding'] = encoding;"
      "  const r = await fetch('app://wirevane/ipc/' + name, {method: 'POST', headers, body});"
      "  return r.status + ' ' + await r.text(); };"
      "const gzip = (text) => new Response(new Blob([text]).stream()"
      "  .pipeThrough(new CompressionStream('gzip'))).arrayBuffer();";
  const struct {
    const char* what;
    const char* request;
    const char* answer;
  } cases[] = {
      {"a command answers its result", "call('list_projects', key, '{}')", "200 [{"},
      {"a compressed call is read", "call('list_projects', key, await gzip('{}'), 'gzip')",
       "200 [{"},
      {"a refused command answers its text", "call('no_such_command', key, '{}')",
       R"(400 "Command no_such_command not found")"},
      {"a call without the key is refused", "call('list_projects', null, '{}')", "401 "},
      {"a call with another key is refused",
       "call('list_projects', key.replace(/./, (c) => c === "
       "'0' ? '1' : '0'), '{}')",
       "401 "},
      {"a body that is no gzip stream is refused", "call('list_projects', key, '{}', 'gzip')",
       "400 "},
  };
  for (const auto& c : cases) {
    const std::string seen = page_eval(
        view, call + "const key = window.__wirevane.commandKey; const seen = await " + c.request +
                  "; return seen.slice(0, " + std::to_string(std::string(c.answer).size()) + ")");
    check(seen == json_string(c.answer), std::string("over the app's scheme: ") + c.what, seen);
  }
  // A project named with 200,000 two-byte letters answers 400 KB.
  const std::string long_answer = page_eval(
      view, call +
                "const key = window.__wirevane.commandKey;"
                " const input = {name: 'ö'.repeat(200000), directory: 'long-answer'};"
                " const r = await fetch('app://wirevane/ipc/create_project', {method: 'POST',"
                "   headers: {Authorization: 'Bearer ' + key}, body: JSON.stringify({input})});"
                " const bytes = new Uint8Array(await r.arrayBuffer());"
                " const inflated = await new Response(new Blob([bytes]).stream()"
                "   .pipeThrough(new DecompressionStream('gzip'))).json();"
                " await call('delete_project', key, JSON.stringify({id: inflated.id}));"
                " return [r.status, bytes.length < 100000, inflated.name === input.name];");
  check(long_answer == "[200,true,true]", "a long answer comes gzip-compressed and inflates whole",
        long_answer);
  const std::string from_worker = page_eval(
      view,
      "const source = `self.onmessage = async (e) => { const r = await "
      "fetch('app://wirevane/ipc/list_projects', {method: 'POST', headers: {Authorization: "
      "'Bearer ' + e.data}, body: '{}'}); self.postMessage(r.status + ' ' + (await "
      "r.text()).includes('Smoke')); };`;"
      " const worker = new Worker(URL.createObjectURL(new Blob([source])));"
      " return await new Promise((resolve) => {"
      "   worker.onmessage = (e) => resolve(e.data);"
      "   worker.onerror = (e) => resolve('error: ' + e.message);"
      "   worker.postMessage(window.__wirevane.commandKey); });");
  check(from_worker == json_string("200 true"), "a worker of the page calls a command",
        from_worker);
}

// The copy buttons write through the asynchronous clipboard, which a secure context offers.
void check_clipboard(WebKitWebView* view) {
  const std::string seen =
      page_eval(view,
                "try { await navigator.clipboard.writeText('[Print_String_1] F'); "
                "return await navigator.clipboard.readText(); } catch (e) { return String(e); }");
  check(seen == json_string("[Print_String_1] F"), "a copied text reaches the clipboard", seen);
}

// One POST to the plug-in server as the editor sends it; answers the whole response text.
std::string post_to_plugin(int port, const std::string& path, const std::string& body) {
  struct Socket {
    int fd;
    ~Socket() {
      if (fd >= 0) close(fd);
    }
  } const socket_fd{socket(AF_INET, SOCK_STREAM, 0)};
  const int fd = socket_fd.fd;
  if (fd < 0) return "no socket";
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return "no connection";
  const std::string request =
      "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\nConnection: close\r\n\r\n" + body;
  for (std::size_t sent = 0; sent < request.size();) {
    const ssize_t n = send(fd, request.data() + sent, request.size() - sent, 0);
    if (n <= 0) return "send failed";
    sent += static_cast<std::size_t>(n);
  }
  std::string response;
  char buffer[4096];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) response.append(buffer, n);
  return response;
}

// The sidebar's own steps after a received Blueprint end with its pseudocode pass; a click
// before then could be overtaken by them. `answer` is the plug-in server's whole response.
void wait_for_sidebar(WebKitWebView* view, const std::string& answer) {
  const std::string blueprint_id =
      wv::parse_json(answer.substr(answer.find("\r\n\r\n") + 4)).at("blueprint_id");
  require(page_wait(view,
                    "const call = async (name, args) => JSON.parse("
                    "await window.__wirevane.invoke(name, JSON.stringify(args)));"
                    "const [fn] = await call('list_functions', {blueprintId: " +
                        json_string(blueprint_id) +
                        "});"
                        "const cached = await call('get_bgl_cache', {functionId: fn.id});"
                        "return !!cached?.pseudo_text;"),
          "the sidebar has finished with the received Blueprint");
}

// The port of this start's plug-in server.
int plugin_port() {
  std::ifstream config(wv::data_directory() / "config.json");
  const std::string config_text((std::istreambuf_iterator<char>(config)),
                                std::istreambuf_iterator<char>());
  return wv::parse_json(config_text).at("server_port").get<int>();
}

// A Blueprint posted to the plug-in server as the editor does it, then its function opened from
// the sidebar: the canvas must draw its node cards and wires in this web view too.
void check_function_canvas(WebKitWebView* view) {
  const int port = plugin_port();
  const std::string body = R"({"project": "Smoke Canvas", "blueprint": "BP_Smoke", "functions": [
    {"name": "Drive", "nodes": [
      {"id": "s-entry", "node_type": "FEntry", "name": "Drive", "x": 0, "y": 0, "pins": [
        {"id": "s-entry-then", "name": "then", "direction": "output", "pin_type": "exec"},
        {"id": "s-entry-speed", "name": "Speed", "direction": "output", "pin_type": "float"}]},
      {"id": "s-cast", "node_type": "Cast", "name": "Cast<BP_Enemy>", "x": 300, "y": 0, "pins": [
        {"id": "s-cast-exec", "name": "execute", "direction": "input", "pin_type": "exec"},
        {"id": "s-cast-then", "name": "then", "direction": "output", "pin_type": "exec"},
        {"id": "s-cast-value", "name": "Value", "direction": "input", "pin_type": "double"}]},
      {"id": "s-print", "node_type": "F", "name": "Print String", "x": 600, "y": 0, "pins": [
        {"id": "s-print-exec", "name": "execute", "direction": "input", "pin_type": "exec"}]}],
     "edges": [
      {"from_node": "s-entry", "from_pin": "s-entry-then", "to_node": "s-cast", "to_pin": "s-cast-exec"},
      {"from_node": "s-entry", "from_pin": "s-entry-speed", "to_node": "s-cast", "to_pin": "s-cast-value"},
      {"from_node": "s-cast", "from_pin": "s-cast-then", "to_node": "s-print", "to_pin": "s-print-exec"}]}]})";
  const std::string answer = post_to_plugin(port, "/blueprint", body);
  require(answer.starts_with("HTTP/1.1 200"), "a Blueprint posted to the plug-in server is taken",
          answer);

  const std::string row = "document.querySelector('[role=treeitem][aria-label=\"Drive\"]')";
  require(page_wait(view, "return " + row + " !== null"), "its function shows in the sidebar");
  wait_for_sidebar(view, answer);
  page_eval(view, row + ".click(); return true;");
  check(page_wait(view, "return document.querySelectorAll('[data-node-card]').length === 3"),
        "the opened function shows its three node cards",
        page_eval(view, "return document.querySelectorAll('[data-node-card]').length"));
  check(page_wait(view, "return document.querySelectorAll('.react-flow__edge').length === 3"),
        "and its three wires",
        page_eval(view, "return document.querySelectorAll('.react-flow__edge').length"));
  const std::string titles = page_eval(
      view,
      "return [...document.querySelectorAll('[data-node-card] > div:first-child span:first-child')]"
      ".map((s) => s.textContent)");
  check(titles == R"(["Drive","Cast<BP_Enemy>","Print String"])",
        "the cards show their names as text", titles);
}

// A node whose name holds a right-to-left override, in the text tabs: the characters of its
// line outside the name are drawn left to right in the order they are written.
void check_text_tab_order(WebKitWebView* view) {
  const std::string name = "Evil\u202Etxt.exe";
  const auto pin = [](const char* id, const char* pin_name, const char* direction) {
    return wv::json{{"id", id}, {"name", pin_name}, {"direction", direction}, {"pin_type", "exec"}};
  };
  const wv::json entry = {{"id", "d-entry"},
                          {"node_type", "FEntry"},
                          {"name", "Directed"},
                          {"x", 0},
                          {"y", 0},
                          {"pins", wv::json::array({pin("d-entry-then", "then", "output")})}};
  const wv::json call = {{"id", "d-call"},
                         {"node_type", "F"},
                         {"name", name},
                         {"x", 1280},
                         {"y", 0},
                         {"pins", wv::json::array({pin("d-call-exec", "execute", "input"),
                                                   pin("d-call-then", "then", "output")})}};
  const wv::json edge = {{"from_node", "d-entry"},
                         {"from_pin", "d-entry-then"},
                         {"to_node", "d-call"},
                         {"to_pin", "d-call-exec"}};
  const wv::json function = {{"name", "Directed"},
                             {"nodes", wv::json::array({entry, call})},
                             {"edges", wv::json::array({edge})}};
  const wv::json blueprint = {{"project", "Smoke Canvas"},
                              {"blueprint", "BP_Directed"},
                              {"functions", wv::json::array({function})}};
  const std::string answer =
      post_to_plugin(plugin_port(), "/blueprint", wv::to_json_text(blueprint));
  require(answer.starts_with("HTTP/1.1 200"), "a Blueprint with a directed name is taken", answer);
  const std::string row = "document.querySelector('[role=treeitem][aria-label=\"Directed\"]')";
  require(page_wait(view, "return " + row + " !== null"), "its function shows in the sidebar");
  wait_for_sidebar(view, answer);
  page_eval(view, row + ".click(); return true;");
  for (const std::string tab : {"BGL", "Pseudocode"}) {
    page_eval(view, "[...document.querySelectorAll('[role=tab]')].find((t) => t.textContent === " +
                        json_string(tab) + ").click(); return true;");
    const std::string line = "[...document.querySelectorAll('[aria-label=\"" + tab +
                             " text\"] div')].find((d) => !d.querySelector('div') && "
                             "d.textContent.includes(" +
                             json_string(name) + "))";
    require(page_wait(view, "return !!" + line), "the " + tab + " tab shows the name");
    const std::string seen = page_eval(
        view, "const line = " + line + "; const name = " + json_string(name) +
                  ";"
                  "const skip = line.textContent.indexOf(name); const seen = []; let at = 0;"
                  "const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);"
                  "for (let node = walker.nextNode(); node; node = walker.nextNode())"
                  "  for (let i = 0; i < node.data.length; i++, at++) {"
                  "    if ((at >= skip && at < skip + name.length) || /\\s/.test(node.data[i]))"
                  "      continue;"
                  "    const range = document.createRange();"
                  "    range.setStart(node, i); range.setEnd(node, i + 1);"
                  "    seen.push([node.data[i], range.getBoundingClientRect().left]); }"
                  "const inOrder = seen.every((s, i) => i === 0 || s[1] > seen[i - 1][1]);"
                  "return inOrder ? 'in order' : JSON.stringify([line.textContent, seen]);");
    check(seen == json_string("in order"),
          "the " + tab + " tab keeps the text around a name with an override in order", seen);
  }
}

// The page asks to leave the app; once the host's navigation policy has been asked about that
// address (it decides in the same emission), the page is still there.
void check_navigation_refused(WebKitWebView* view) {
  bool asked = false;
  const guint signal = g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW);
  const gulong hook = g_signal_add_emission_hook(
      signal, 0,
      [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
        auto* decision = WEBKIT_POLICY_DECISION(g_value_get_object(&values[1]));
        if (!WEBKIT_IS_NAVIGATION_POLICY_DECISION(decision)) return TRUE;
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (uri && g_str_has_prefix(uri, "https://example.com")) *static_cast<bool*>(data) = true;
        return TRUE;
      },
      &asked, nullptr);
  page_eval(view, "window.__stayed = true; location.assign('https://example.com/'); return true;");
  check(spin_until([&] { return asked; }), "the navigation away from the app is decided");
  g_signal_remove_emission_hook(signal, hook);
  require(page_eval(view, "return [location.origin, window.__stayed === true]") ==
              R"(["app://wirevane",true])",
          "navigation away from the app is refused");
}

void first_start(wv::App& app, wv::WindowHost& host) {
  WebKitWebView* view = host.web_view();
  GtkWindow* window = host.window();
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  check(width == 800 && height == 600, "window 800 x 600",
        std::to_string(width) + " x " + std::to_string(height));
  check(!gtk_window_get_decorated(window), "window without the system frame");
  check(std::string(gtk_window_get_title(window)) == "wirevane", "window title");

  const std::string page = page_eval(
      view,
      "return [location.origin, window.isSecureContext, "
      "document.querySelector('script[type=module]')?.src.startsWith('app://wirevane/assets/')]");
  check(page == R"(["app://wirevane",true,true])",
        "page from the embedded assets, in a secure context", page);

  const std::string created =
      page_invoke(view, "create_project", R"({"input":{"name":"Smoke","directory":"smoke"}})");
  check(created.find(R"(\"name\":\"Smoke\")") != std::string::npos, "a command round-trips",
        created);
  check(page_invoke(view, "list_projects", "{}").find(R"(\"name\":\"Smoke\")") != std::string::npos,
        "its result is read back");

  const struct {
    const char* name;
    const char* answer;
  } refusals[] = {
      {"no_such_command", "rejected: Command no_such_command not found"},
      {"plugin:dialog|save", "rejected: plugin:dialog|save not allowed"},
      {"plugin:updater|check", "rejected: plugin:updater|check not allowed"},
  };
  for (const auto& r : refusals) {
    const std::string seen = page_invoke(view, r.name, "{}");
    check(seen == json_string(r.answer), std::string("refused: ") + r.name, seen);
  }
  for (const char* name :
       {"plugin:window|toggle_maximize", "plugin:window|start_dragging", "plugin:event|listen"}) {
    const std::string seen = page_invoke(view, name, "{}");
    check(seen == json_string("null"), std::string("allowed: ") + name, seen);
  }
  check_dialogs(view);
  check_ollama_reachable(view);
  check_import_worker(view);
  check_scheme_commands(view);
  check_clipboard(view);

  // Texts that would break a payload spliced into script text.
  const wv::json payload = {{"text", "quote \" back \\ </script> \u2028 ' ${x} `"}};
  page_eval(view,
            "window.__seen = []; window.__wirevane.subscribe((e, p) => __seen.push([e, p])); "
            "return true;");
  app.emit("canvas-update", payload);
  check(page_wait(view, "return __seen.length > 0"), "an event reaches the page");
  const std::string seen = page_eval(view, "return __seen");
  check(seen == wv::to_json_text(wv::json::array(
                    {wv::json::array({"canvas-update", wv::to_json_text(payload)})})),
        "the event's payload arrives unchanged", seen);

  check_function_canvas(view);
  save_screenshot(view, window);
  check_text_tab_order(view);
  check_emoji(view, window);
  check_select(view, window);
  check_tooltip_after_click(view, window);
  check_title_bar(view, window);

  check_navigation_refused(view);

  page_eval(view, "localStorage.setItem('wv_smoke', 'kept'); return true;");
  // Closed by the page, right after the write: the value must still reach the profile.
  page_eval(view, "window.__wirevane.invoke('plugin:window|close', '{}'); return true;");
}

void second_start(wv::WindowHost& host) {
  WebKitWebView* view = host.web_view();
  const std::string kept = page_eval(view, "return localStorage.getItem('wv_smoke')");
  check(kept == json_string("kept"), "browser storage survives a restart", kept);
  check(page_invoke(view, "list_projects", "{}").find(R"(\"name\":\"Smoke\")") != std::string::npos,
        "the database survives a restart");
  page_eval(view, "window.__wirevane.invoke('plugin:window|close', '{}'); return true;");
}

// ---- closing the window with typed text -------------------------------------------------
//
// A chain of starts in one home: each closes the window by another way while text is typed
// (with the X server's own keys and pointer), and the next start finds that text stored or
// offered back.

// Runs a page script that finds one element and clicks it; the step needs it.
void page_click(WebKitWebView* view, const std::string& element, const std::string& what) {
  require(page_wait(view, "const el = " + element + "; el?.click(); return !!el"), what);
}

std::string by_text(const std::string& selector, const std::string& text) {
  return "[...document.querySelectorAll(" + json_string(selector) +
         ")].find((e) => e.textContent.trim() === " + json_string(text) + ")";
}

// The X server's keys and pointer, as a user's hand on them.
struct Hand {
  Display* display;
  GtkWindow* window;

  void flush() const {
    XFlush(display);
    pause(std::chrono::milliseconds(30));
  }
  void key(KeySym sym, bool down) const {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, CurrentTime);
  }
  void press(std::initializer_list<KeySym> chord) const {
    for (const KeySym sym : chord) {
      key(sym, true);
      flush();
    }
    for (auto it = std::rbegin(chord); it != std::rend(chord); ++it) {
      key(*it, false);
      flush();
    }
  }
  // Lower-case letters, digits and blanks, pressed and released without a pause.
  void keys(const std::string& text) const {
    for (const char c : text) {
      const KeySym sym = c == ' ' ? XK_space : XStringToKeysym(std::string(1, c).c_str());
      key(sym, true);
      key(sym, false);
    }
  }
  // The same at a typist's pace.
  void type(const std::string& text) const {
    for (const char c : text) {
      keys(std::string(1, c));
      flush();
    }
  }
  // Where the element itself takes a click, in screen pixels: its middle, or else the first
  // point down its middle line that nothing covers.
  Point spot(WebKitWebView* view, const std::string& element) const {
    const wv::json at = wv::parse_json(page_eval(
        view, "const el = " + element +
                  "; if (!el) return null; const r = el.getBoundingClientRect();"
                  "const x = r.x + r.width / 2; const takes = (y) => el.contains("
                  "document.elementFromPoint(x, y));"
                  "let y = r.y + r.height / 2;"
                  "for (let down = r.y + 2; !takes(y) && down < Math.min(r.bottom, innerHeight);"
                  "  down += 2) y = down;"
                  "return takes(y) ? [Math.round(x), Math.round(y)] : null;"));
    require(at.is_array(), "found on the page: " + element);
    const Point origin = window_origin(window);
    return {origin.x + at[0].get<int>(), origin.y + at[1].get<int>()};
  }
  // What holds the focus, and what is under the screen point now: a missed click names both.
  std::string where_focus_is(WebKitWebView* view, Point at) const {
    const Point origin = window_origin(window);
    return page_eval(view,
                     "const name = (el) => el ? el.tagName + (el.id ? '#' + el.id : '') + ' ' +"
                     "  (el.getAttribute('aria-label') ?? el.textContent.slice(0, 40)) : 'nothing';"
                     "return 'focus: ' + name(document.activeElement) + '; under the click: ' +"
                     "  name(document.elementFromPoint(" +
                         std::to_string(at.x - origin.x) + ", " + std::to_string(at.y - origin.y) +
                         ")) + '; window has focus: ' + document.hasFocus();");
  }
  // A press and release of the first button there, without a pause.
  void press_at(Point at) const {
    XTestFakeMotionEvent(display, -1, at.x, at.y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
  }
  // Answers where it pressed, in screen pixels.
  Point click(WebKitWebView* view, const std::string& element) const {
    const Point at = spot(view, element);
    press_at(at);
    flush();
    return at;
  }
  // Replaces the text of the box by typing, as a user does.
  void type_into(WebKitWebView* view, const std::string& box, const std::string& text) const {
    const Point at = click(view, box);
    require(page_wait(view, "return document.activeElement === " + box), "clicked into " + box,
            where_focus_is(view, at));
    press({XK_Control_L, XK_a});
    type(text);
    require(page_wait(view, "return " + box + "?.value === " + json_string(text)),
            "typed into " + box, page_eval(view, "return " + box + "?.value"));
  }
};

const std::string kOverview = "document.getElementById('design-overview')";

std::string project_id(WebKitWebView* view) {
  const std::string listed = page_invoke(view, "list_projects", "{}");
  for (const auto& p : wv::parse_json(wv::parse_json(listed).get<std::string>())) {
    if (p["name"] == "Closes") return p["id"];
  }
  return "";
}

std::string stored_overview(WebKitWebView* view) {
  const wv::json args = {{"projectId", project_id(view)}};
  const auto designs = wv::parse_json(
      wv::parse_json(page_invoke(view, "list_designs", args.dump())).get<std::string>());
  if (designs.empty()) return "";
  const auto overview = designs[0]["overview"];
  return overview.is_string() ? overview.get<std::string>() : "";
}

void open_project(WebKitWebView* view) {
  page_click(view, by_text("[aria-label=\"Projects\"] button", "Closes"), "the project is listed");
  page_wait(view,
            "return document.querySelector('[aria-label=\"Projects\"] "
            "[aria-current=\"true\"]')?.textContent.trim() === 'Closes'");
}

void open_design(WebKitWebView* view) {
  page_click(view, "document.querySelector('[title=\"Designs (Ctrl+3)\"]')", "the Designs rail");
  page_wait(view, "return !!(" + kOverview +
                      " || document.querySelector('[aria-label=\"Designs\"] li'))");
  page_eval(view,
            "if (!" + kOverview +
                ") document.querySelector('[aria-label=\"Designs\"] li')?.click(); return true;");
  require(page_wait(view, "return !!" + kOverview), "the design's overview shows");
}

// Waits for the window to close, by whatever the step did.
void expect_closed(wv::WindowHost& host, const std::string& how) {
  const bool closed = spin_until([&] { return host.window() == nullptr; });
  require(closed, how + " closes the window");
}

// The page stalls on one key, as a busy machine's does, for longer than the window's first
// patience with keys not taken: input that waits for them must wait on.
void stall_on_next_keys(WebKitWebView* view) {
  page_eval(view,
            "let keys = 0; window.addEventListener('keydown', () => {"
            "  if (++keys !== 5) return;"
            "  const end = performance.now() + 700; while (performance.now() < end);"
            "}, true); return true;");
}

// Keys typed as fast as the X server takes them into the card's description, the page stalling
// on one, and at once a click into its title and one more key: the click overtakes none of the
// keys before it.
void burst_then_click(WebKitWebView* view, const Hand& hand) {
  const std::string description =
      "document.querySelector('textarea[aria-label=\"Card description\"]')";
  const std::string title = "document.querySelector('input[aria-label=\"Card title\"]')";
  hand.click(view, description);
  require(page_wait(view, "return document.activeElement === " + description),
          "clicked into the description");
  const Point next = hand.spot(view, title);
  const std::string burst = "the quick brown fox jumps over";
  stall_on_next_keys(view);
  hand.keys(burst);
  hand.press_at(next);
  // Typed after the click, so it belongs in the title; once it is there, every key before it
  // has been taken.
  hand.keys("z");
  hand.flush();
  require(page_wait(view, "return " + title + "?.value.includes('z')"),
          "the key after the click reaches the title",
          page_eval(view, "return " + title + "?.value"));
  const std::string seen =
      page_eval(view, "return [" + description + ".value, " + title + ".value.replace('z', '')]");
  check(seen == wv::to_json_text(wv::json::array({burst, "card draft one"})),
        "a burst of keys before a click stays in its box, and the next field holds none of it",
        seen);
}

void send_wm_close(const Hand& hand) {
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = GDK_WINDOW_XID(gtk_widget_get_window(GTK_WIDGET(hand.window)));
  close.xclient.message_type = XInternAtom(hand.display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(hand.display, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  XSendEvent(hand.display, close.xclient.window, False, NoEventMask, &close);
  hand.flush();
}

// The overview typed at a typist's pace, then the end of it in a fast burst on which the page
// stalls, and the close at once: the next start finds the whole text stored.
const std::string kBurstEnd = " and its end typed in a fast burst";

void burst_then_close(WebKitWebView* view, const Hand& hand, const std::string& overview,
                      const std::function<void()>& close) {
  open_design(view);
  hand.type_into(view, kOverview, overview);
  stall_on_next_keys(view);
  hand.keys(kBurstEnd);
  // Every key is with the window before it is asked to close.
  XSync(hand.display, False);
  close();
}

void close_step(wv::WindowHost& host, int step) {
  WebKitWebView* view = host.web_view();
  GtkWindow* window = host.window();
  const Hand hand{GDK_WINDOW_XDISPLAY(gtk_widget_get_window(GTK_WIDGET(window))), window};
  if (step == 1) {
    page_invoke(view, "create_project", R"({"input":{"name":"Closes","directory":"closes"}})");
    const wv::json card = {
        {"input", {{"project_id", project_id(view)}, {"kind", "note"}, {"title", "Card"}}}};
    page_invoke(view, "create_card", card.dump());
    const wv::json design = {{"input", {{"project_id", project_id(view)}, {"title", "Plan"}}}};
    page_invoke(view, "create_design", design.dump());
    // The page lists what it made itself; these it reads when it starts again.
    page_eval(view, "setTimeout(() => location.reload(), 0); return true;");
    pause(std::chrono::milliseconds(500));
    require(page_wait(view, "return !!" + by_text("[aria-label=\"Projects\"] button", "Closes")),
            "the page lists the new project");
  }
  open_project(view);
  const std::string kept = "document.querySelector('[aria-label=\"Kept from the last close\"]')";
  switch (step) {
    case 1: {
      // A card's unsaved title, kept as its draft; then a dialog holding typed text, over which
      // the title bar's close is pressed.
      page_click(view, "document.querySelector('[title=\"Cards (Ctrl+2)\"]')", "the Cards rail");
      page_click(view, "document.querySelector('article[aria-label=\"Card\"]')", "the card");
      hand.type_into(view, "document.querySelector('input[aria-label=\"Card title\"]')",
                     "card draft one");
      page_click(view, "document.querySelector('[aria-label=\"Close details\"]')",
                 "the pane's close");
      page_click(view, "document.querySelector('[title=\"Blueprints (Ctrl+1)\"]')",
                 "the Blueprints rail");
      page_click(view, "document.querySelector('[title=\"New group\"]')", "New group");
      hand.type_into(view, "document.querySelector('[role=dialog] input')", "group one");
      hand.click(view, "document.querySelector('header button[aria-label=\"Close\"]')");
      expect_closed(host, "the title bar's close, under a dialog,");
      break;
    }
    case 2: {
      check(page_wait(view, "return " + kept + "?.textContent.includes('Card \"card draft one\"')"),
            "the card's draft is offered back after the title bar's close");
      check(page_wait(view, "return [..." + kept +
                                "?.querySelectorAll('textarea') ?? []]"
                                ".some((t) => t.value.startsWith('group one'))"),
            "the dialog's text is offered back after the title bar's close");
      page_click(view, by_text("button", "Open card"), "the kept card's Open button");
      check(page_wait(view,
                      "return document.querySelector('input[aria-label=\"Card title\"]')"
                      "?.value === 'card draft one'"),
            "the card opens with its draft");
      // Offered back and seen: out of the way of the card's fields.
      page_click(view,
                 "[..." + kept +
                     ".querySelectorAll('button')].find((b) => b.textContent.trim() === 'Dismiss')",
                 "the kept dialog text's Dismiss");
      burst_then_click(view, hand);
      open_design(view);
      hand.type_into(view, kOverview, "overview two");
      hand.press({XK_Alt_L, XK_F4});
      expect_closed(host, "Alt+F4");
      break;
    }
    case 3: {
      check(stored_overview(view) == "overview two", "the overview typed is written by Alt+F4",
            stored_overview(view));
      open_design(view);
      hand.type_into(view, kOverview, "overview three");
      send_wm_close(hand);
      expect_closed(host, "the window manager's close request");
      break;
    }
    case 4: {
      check(stored_overview(view) == "overview three",
            "the overview typed is written by the window manager's close", stored_overview(view));
      open_design(view);
      hand.type_into(view, kOverview, "overview left");
      // Another application's window takes the focus.
      std::unique_ptr<Display, int (*)(Display*)> other(XOpenDisplay(nullptr), XCloseDisplay);
      require(other != nullptr, "another application reaches the display");
      const Window elsewhere =
          XCreateSimpleWindow(other.get(), DefaultRootWindow(other.get()), 0, 0, 100, 100, 0, 0, 0);
      XMapRaised(other.get(), elsewhere);
      XSync(other.get(), False);
      spin_until([&] {
        XWindowAttributes seen;
        return XGetWindowAttributes(other.get(), elsewhere, &seen) && seen.map_state == IsViewable;
      });
      XSetInputFocus(other.get(), elsewhere, RevertToParent, CurrentTime);
      XSync(other.get(), False);
      check(spin_until([&] { return stored_overview(view) == "overview left"; }),
            "leaving the window for another application writes the overview",
            stored_overview(view));
      // Back as at the start: the focus goes where the pointer is.
      XDestroyWindow(other.get(), elsewhere);
      XSetInputFocus(other.get(), PointerRoot, RevertToPointerRoot, CurrentTime);
      XSync(other.get(), False);
      hand.type_into(view, kOverview, "overview four");
      kill(getpid(), SIGTERM);
      expect_closed(host, "SIGTERM");
      break;
    }
    case 5: {
      check(stored_overview(view) == "overview four", "the overview typed is written by SIGTERM",
            stored_overview(view));
      burst_then_close(view, hand, "overview five", [&] { hand.press({XK_Alt_L, XK_F4}); });
      expect_closed(host, "Alt+F4 right after a burst");
      break;
    }
    case 6: {
      check(stored_overview(view) == "overview five" + kBurstEnd,
            "a burst typed right before Alt+F4 is written whole", stored_overview(view));
      burst_then_close(view, hand, "overview six", [&] { send_wm_close(hand); });
      expect_closed(host, "the window manager's close request right after a burst");
      break;
    }
    case 7: {
      check(stored_overview(view) == "overview six" + kBurstEnd,
            "a burst typed right before the window manager's close is written whole",
            stored_overview(view));
      burst_then_close(view, hand, "overview seven", [] { kill(getpid(), SIGTERM); });
      expect_closed(host, "SIGTERM right after a burst");
      break;
    }
    default:
      check(stored_overview(view) == "overview seven" + kBurstEnd,
            "a burst typed right before SIGTERM is written whole", stored_overview(view));
      page_eval(view, "window.__wirevane.invoke('plugin:window|close', '{}'); return true;");
      expect_closed(host, "the page");
  }
}

// One start of the program inside this process, as run_application makes it.
int run_start(const std::string& which) {
  static wv::App app;
  static wv::Bridge bridge(app, wv::dispatch_command);
  app.command_thread().post([] { wv::setup_app(app); });
  auto host = wv::WindowHost::open(app, bridge, wv::application_config().window);
  require(host != nullptr, "the window host starts");
  require(
      page_wait(host->web_view(), "return document.getElementById('root')?.childElementCount > 0"),
      "the page renders");
  if (which == "first") {
    first_start(app, *host);
  } else if (which == "second") {
    second_start(*host);
  } else {
    close_step(*host, std::stoi(which));
  }
  g_timeout_add_seconds(
      std::chrono::seconds(kPatience).count(),
      [](gpointer) -> gboolean {
        require(false, "the page closes the window");
        return G_SOURCE_REMOVE;
      },
      nullptr);
  check(host->run() == 0, "closing the window ends the loop");
  // Like the program: the plug-in server's thread is left running until the process ends.
  std::fflush(nullptr);
  std::_Exit(failures == 0 ? 0 : 1);
}

pid_t spawn(const std::vector<std::string>& args, const fs::path* error_log) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (error_log) {
    posix_spawn_file_actions_addopen(&actions, 2, error_log->c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int wait_for(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct XWindowFound {
  bool found = false;
  int width = 0;
  int height = 0;
};

// Xlib's handler before ours: it takes every error but a window's.
XErrorHandler earlier_x_handler = nullptr;

// A window the root listed can be gone before its name or properties are read (GTK makes and drops
// windows while it starts): Xlib's own handler would end the test at that error.
int skip_gone_windows(Display* display, XErrorEvent* error) {
  return error->error_code == BadWindow ? 0 : earlier_x_handler(display, error);
}

// Among the windows, a shown one of that process titled "wirevane".
XWindowFound program_window_among(Display* display, pid_t pid, std::span<const Window> windows) {
  const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
  XWindowFound result;
  for (const Window window : windows) {
    char* name = nullptr;
    const bool titled =
        XFetchName(display, window, &name) && name && std::string(name) == "wirevane";
    if (name) XFree(name);
    if (!titled || pid_atom == None) continue;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, window, &attributes) &&
          attributes.map_state == IsViewable) {
        result = {true, attributes.width, attributes.height};
      }
    }
    if (data) XFree(data);
    if (result.found) break;
  }
  return result;
}

// A shown top-level window of that process titled "wirevane".
XWindowFound find_program_window(Display* display, pid_t pid) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    return {};
  }
  const XWindowFound result = program_window_among(display, pid, {children, count});
  if (children) XFree(children);
  return result;
}

// A window listed and then gone before it is read, as GTK's short-lived ones go, is passed over.
void check_gone_window(Display* display) {
  const Window gone =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
  XStoreName(display, gone, "wirevane");
  XDestroyWindow(display, gone);
  XSync(display, False);
  const Window listed[] = {gone};
  check(!program_window_among(display, getpid(), listed).found,
        "a window gone before it is read is passed over");
}

void check_program(const fs::path& root) {
  const fs::path log = root / "program.log";
  const pid_t pid = spawn({WIREVANE_BIN}, &log);
  check(pid > 0, "the program starts");
  if (pid <= 0) return;
  std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
  XWindowFound window;
  earlier_x_handler = XSetErrorHandler(skip_gone_windows);
  if (display) check_gone_window(display.get());
  const auto deadline = Clock::now() + kPatience;
  while (display && !window.found && Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    window = find_program_window(display.get(), pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  XSetErrorHandler(earlier_x_handler);
  kill(pid, SIGTERM);
  const int code = wait_for(pid);
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  check(window.found, "with a display the program opens its own window",
        "exit " + std::to_string(code) + ", standard error:\n" + text);
  check(window.width == 800 && window.height == 600, "its window is 800 x 600",
        std::to_string(window.width) + " x " + std::to_string(window.height));
  check(text.find("page at") == std::string::npos, "and serves no page to a browser", text);
}

int drive() {
  char pattern[] = "/tmp/wirevane-smoke-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::cerr << "no temporary folder\n";
    return 1;
  }
  const fs::path root = pattern;
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  // The file dialog keeps its settings; here they stay in memory.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  // The plug-in server must not meet a running program on the usual port.
  const fs::path data = wv::data_directory();
  fs::create_directories(data);
  std::ofstream(data / "config.json") << "{\"server_port\":" << wv::test::free_port() << "}";

  const std::string self = self_path().string();
  for (const char* which : {"first", "second", "1", "2", "3", "4", "5", "6", "7", "8"}) {
    std::cerr << "window host, " << which << " start\n";
    const pid_t pid = spawn({self, "start", which}, nullptr);
    const int code = pid > 0 ? wait_for(pid) : -1;
    check(code == 0, std::string(which) + " start passed", "exit " + std::to_string(code));
  }
  std::cerr << "the program\n";
  check_program(root);

  fs::remove_all(root);
  std::cerr << (failures == 0 ? "window smoke test passed\n" : "window smoke test FAILED\n");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "start") return run_start(argv[2]);
  return drive();
}
