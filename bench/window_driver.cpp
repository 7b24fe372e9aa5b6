// The program's own window (the window host and its WebKitGTK view) driven by a benchmark or a
// test: each line on standard input is a JSON string holding the body of an async function, run
// in the page, {"keys": [...]}, keys to press in the web view (as press_keys names them), or
// {"pointer": [...]}, the mouse's events there (as pointer_events takes them), made by GTK or, with
// "display": true, by the display's own pointer, or {"selection": ...}, the display's primary
// selection or clipboard read or set (as selection_request takes it). The answer goes to standard
// output as one line of JSON, {"value": ...} or {"error": "..."}: a function's result, or the
// number of keys or events given once GTK has handed them all to WebKit; the page sees them after
// that, in order. The window opens at the size given as arguments; end of input closes it. Run
// under a virtual display, with HOME and the data folders set by the caller.
//
//   window_driver WIDTH HEIGHT

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "commands/dispatcher.h"
#include "lib/app_config.h"
#include "lib/json.h"
#include "platform/app.h"
#include "platform/bridge.h"
#include "platform/window_host_gtk.h"
#include "window_keys.h"
#include "window_pointer.h"
#include "window_selection.h"

namespace {

struct Driver {
  wv::WindowHost* host = nullptr;
  GIOChannel* input = nullptr;
};

void answer(const wv::json& reply) { std::cout << wv::to_json_text(reply) << std::endl; }

void on_result(GObject* source, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &error);
  if (error) {
    answer({{"error", error->message}});
    g_error_free(error);
    return;
  }
  char* text = jsc_value_to_json(value, 0);
  answer({{"value", text ? wv::parse_json(text) : wv::json()}});
  g_free(text);
  g_object_unref(value);
}

void press(const Driver& driver, const wv::json& keys) {
  if (!keys.is_array()) return answer({{"error", "keys are a list of names"}});
  std::vector<std::string> names;
  for (const auto& key : keys) {
    if (!key.is_string()) return answer({{"error", "a key is not a name"}});
    names.push_back(key.get<std::string>());
  }
  auto error = wv::press_keys(GTK_WIDGET(driver.host->web_view()), names);
  if (!error.empty()) return answer({{"error", error}});
  answer({{"value", names.size()}});
}

void point(const Driver& driver, const wv::json& request) {
  const auto& events = request["pointer"];
  const auto display = request.value("display", wv::json(false));
  if (!display.is_boolean()) return answer({{"error", "\"display\" is true or false"}});
  const auto source = display.get<bool>() ? wv::PointerSource::display : wv::PointerSource::gtk;
  auto error = wv::pointer_events(GTK_WIDGET(driver.host->web_view()), events, source);
  if (!error.empty()) return answer({{"error", error}});
  answer({{"value", events.size()}});
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
  auto& driver = *static_cast<Driver*>(data);
  gchar* line = nullptr;
  gsize length = 0;
  if (g_io_channel_read_line(channel, &line, &length, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    g_free(line);
    gtk_window_close(driver.host->window());
    return G_SOURCE_REMOVE;
  }
  wv::json request;
  try {
    request = wv::parse_json(std::string(line, length));
  } catch (const std::exception& e) {
    answer({{"error", std::string("unreadable request: ") + e.what()}});
    g_free(line);
    return G_SOURCE_CONTINUE;
  }
  g_free(line);
  if (request.is_object() && request.contains("keys")) {
    press(driver, request["keys"]);
  } else if (request.is_object() && request.contains("pointer")) {
    point(driver, request);
  } else if (request.is_object() && request.contains("selection")) {
    answer(wv::selection_request(request));
  } else if (request.is_string()) {
    const auto& body = request.get_ref<const std::string&>();
    webkit_web_view_call_async_javascript_function(driver.host->web_view(), body.c_str(), -1,
                                                   nullptr, nullptr, nullptr, nullptr, on_result,
                                                   nullptr);
  } else {
    answer({{"error",
             "a request is a function's body, {\"keys\": [...]}, {\"pointer\": [...]} or "
             "{\"selection\": ...}"}});
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: window_driver WIDTH HEIGHT\n";
    return 2;
  }
  static wv::App app;
  static wv::Bridge bridge(app, wv::dispatch_command);
  app.command_thread().post([] { wv::setup_app(app); });
  auto config = wv::application_config().window;
  config.width = std::atoi(argv[1]);
  config.height = std::atoi(argv[2]);
  auto host = wv::WindowHost::open(app, bridge, config);
  if (!host) {
    std::cerr << "the window host did not start\n";
    return 1;
  }
  Driver driver{.host = host.get(), .input = g_io_channel_unix_new(0)};
  g_io_add_watch(driver.input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_input, &driver);
  answer({{"ready", true}});
  host->run();
  g_io_channel_unref(driver.input);
  // Like the program: the plug-in server's thread is left running until the process ends.
  std::fflush(nullptr);
  std::_Exit(0);
}
