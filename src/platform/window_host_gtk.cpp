#include "platform/window_host_gtk.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/fatal.h"
#include "lib/format.h"
#include "lib/json.h"
#include "lib/paths.h"
#include "platform/assets.h"
#include "platform/edit_keys_gtk.h"
#include "platform/gzip.h"
#include "platform/input_order_gtk.h"
#include "platform/navigation.h"
#include "platform/open_dialog_gtk.h"
#include "platform/page_calls.h"
#include "platform/primary_selection_gtk.h"

namespace wv {
namespace {

constexpr const char* kChannel = "wirevane";
constexpr guint kStartTimeoutSeconds = 60;
// A close asked of the page: it writes what the user typed and keeps the rest, then closes the
// window itself. A page that has not closed it this long after being asked is not answering, and
// a further close request (or, after a stop signal, this wait) closes the window all the same.
constexpr gint64 kPageCloseAnswerMicroseconds = 5 * G_USEC_PER_SEC;
constexpr guint kStopSignalWaitSeconds = 10;
// Sent to the page for each request to close its window.
constexpr const char* kCloseRequestedEvent = "window-close-requested";

// Put into the app's own top frame before its scripts run, called with the window's key: the
// page's `window.__wirevane`. Errors come back from WebKit as Error objects; the page expects the
// plain text. The key lets the page's workers call commands over the app's scheme.
constexpr const char* kBridgeScript = R"js((commandKey) => {
  const channel = window.webkit.messageHandlers.wirevane;
  const post = channel.postMessage.bind(channel);
  const subscribers = [];
  const bridge = {
    commandKey,
    invoke: (name, argsJson) =>
      post({ name: String(name), args: String(argsJson) }).catch((e) => {
        throw e instanceof Error ? e.message : String(e);
      }),
    subscribe: (cb) => {
      subscribers.push(cb);
    },
    deliver: (event, payloadJson) => {
      for (const cb of subscribers) {
        try {
          cb(event, payloadJson);
        } catch (e) {
          console.error(e);
        }
      }
    },
  };
  Object.defineProperty(window, "__wirevane", { value: Object.freeze(bridge) });
})js";

// Event name and payload travel as arguments of the call, never as script text.
constexpr const char* kDeliverScript = "window.__wirevane?.deliver(event, payload);";

template <class T>
struct Unref {
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, Unref<T>>;

struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};
using GText = std::unique_ptr<char, GFree>;

using Task = std::function<void()>;

// The one road onto the window's loop: replies and events from other threads come through here.
void dispatch(Task task) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      std::make_unique<Task>(std::move(task)).release(),
      [](gpointer data) { std::unique_ptr<Task> owned(static_cast<Task*>(data)); });
}

// A page call waiting for its answer; the WebKit objects stay on the window's thread.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() { webkit_script_message_reply_unref(reply_); }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(const Outcome& outcome) {
    if (!outcome.ok) {
      webkit_script_message_reply_return_error_message(reply_, outcome.body.c_str());
      return;
    }
    GObjectPtr<JSCValue> value(jsc_value_new_string(context_.get(), outcome.body.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
};

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
  GText text(jsc_value_to_string(value.get()));
  return std::string(text.get());
}

}  // namespace

struct WindowHost::State {
  State(App& app, Bridge& bridge) : app(app), bridge(bridge) {}
  ~State() {
    for (const guint source : sources) g_source_remove(source);
    if (window) gtk_widget_destroy(window);
  }

  enum class Start { pending, loaded, failed };

  // The press that a page's start-dragging call refers to; `dragging` once the page asked.
  struct Press {
    bool held = false;
    bool dragging = false;
    guint button = 0;
    gint x_root = 0;
    gint y_root = 0;
  };

  App& app;
  Bridge& bridge;
  GObjectPtr<WebKitWebContext> context;
  GObjectPtr<WebKitUserContentManager> content;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::unique_ptr<InputOrder> input_order;
  GMainLoop* loop = nullptr;
  bool closed = false;
  // Set once the page has kept what was typed (or cannot answer): the window may now close.
  bool may_close = false;
  std::optional<gint64> close_asked_at;
  // The stop signals' watches and the wait after a stop signal.
  std::vector<guint> sources;
  Start start = Start::pending;
  Press press;
  // Where the last press was; no tooltip shows until the pointer leaves it.
  std::optional<GdkPoint> quiet_tooltips;
  std::uint64_t next_call = 0;
  std::map<std::uint64_t, PendingReply> pending;
  PrimarySelection primary;
  // Presented by the page's calls over the app's scheme.
  const std::string key = random_key();
};

namespace {

using State = WindowHost::State;

void respond(WebKitURISchemeRequest* request, int status, std::string body,
             std::string_view content_type, bool gzipped = false) {
  auto text = std::make_unique<std::string>(std::move(body));
  const auto size = text->size();
  const char* data = text->data();
  GBytes* bytes = g_bytes_new_with_free_func(
      data, size,
      [](gpointer held) { std::unique_ptr<std::string> owned(static_cast<std::string*>(held)); },
      text.release());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  const std::string type(content_type);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  if (gzipped) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Encoding", "gzip");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void refuse(WebKitURISchemeRequest* request, int status) {
  respond(request, status, {}, "text/plain");
}

// Page files come from the embedded table, decompressed: WebKit does not decode a custom
// scheme's Content-Encoding.
void serve_asset(WebKitURISchemeRequest* request) {
  const Asset* asset = is_app_uri(webkit_uri_scheme_request_get_uri(request))
                           ? find_asset(webkit_uri_scheme_request_get_path(request))
                           : nullptr;
  std::optional<std::string> body = asset ? decompress(*asset) : std::nullopt;
  if (!body) {
    GError* error = g_error_new_literal(WEBKIT_NETWORK_ERROR,
                                        WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  respond(request, 200, std::move(*body), asset->content_type);
}

// The body as far as one byte past the limit; the body WebKit hands over is held in memory.
std::optional<std::string> read_body(WebKitURISchemeRequest* request) {
  GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  std::string body;
  if (!stream) return body;
  constexpr gsize kChunk = 1 << 20;
  while (body.size() <= kInvokeBodyLimit) {
    const auto at = body.size();
    body.resize(at + kChunk);
    gsize read = 0;
    if (!g_input_stream_read_all(stream.get(), body.data() + at, kChunk, &read, nullptr, nullptr)) {
      return std::nullopt;
    }
    body.resize(at + read);
    if (read < kChunk) break;
  }
  return body;
}

// WebKit passes a custom scheme's body on to the page in small pieces, a message each: a 15 MB
// answer took half a second. A long answer goes gzip-compressed, by the thread that made it, and
// the page inflates it (WebKit does not).
constexpr std::size_t kCompressAnswersAbove = 256 * 1024;

// A command called by the page or one of its workers, answered as the browser host answers it.
// Only the app's own page in this view holds the key.
void serve_invoke(State& state, WebKitURISchemeRequest* request) {
  const std::string_view path = webkit_uri_scheme_request_get_path(request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* authorization =
      headers ? soup_message_headers_get_one(headers, "Authorization") : nullptr;
  const char* encoding =
      headers ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  const bool from_app = state.view &&
                        webkit_uri_scheme_request_get_web_view(request) == state.view &&
                        is_app_uri(webkit_web_view_get_uri(state.view)) &&
                        is_app_uri(webkit_uri_scheme_request_get_uri(request));
  if (!from_app || !bearer_matches(authorization ? authorization : "", state.key)) {
    return refuse(request, 401);
  }
  if (path.size() <= kInvokePrefix.size() || !path.starts_with(kInvokePrefix)) {
    return refuse(request, 404);
  }
  auto body = read_body(request);
  if (!body) return refuse(request, 400);
  auto args = invoke_arguments(encoding ? encoding : "identity", std::move(*body));
  if (const int* refused = std::get_if<int>(&args)) return refuse(request, *refused);
  GObjectPtr<WebKitURISchemeRequest> held(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)));
  state.bridge.handle_invoke(
      std::string(path.substr(kInvokePrefix.size())), std::get<std::string>(args),
      [held = std::shared_ptr<WebKitURISchemeRequest>(std::move(held))](Outcome outcome) {
        auto answer = invoke_answer(std::move(outcome));
        const bool compress = answer.body.size() > kCompressAnswersAbove;
        if (compress) answer.body = gzip(answer.body);
        dispatch([held, compress, answer = std::move(answer)]() mutable {
          respond(held.get(), answer.status, std::move(answer.body), "application/json", compress);
        });
      });
}

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::string_view(method) == "POST") {
    return serve_invoke(*static_cast<State*>(data), request);
  }
  serve_asset(request);
}

void open_externally(const char* uri) {
  g_app_info_launch_default_for_uri_async(
      uri, nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
          log_line(wv::format("[Wirevane] could not open the link: {}", error->message));
          g_error_free(error);
        }
      },
      nullptr);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  const NavigationRequest request{
      .uri = uri ? uri : "",
      .new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
      .link_click = webkit_navigation_action_get_navigation_type(action) ==
                    WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
      .mouse_button = webkit_navigation_action_get_mouse_button(action),
      .ctrl = (modifiers & GDK_CONTROL_MASK) != 0,
      .shift = (modifiers & GDK_SHIFT_MASK) != 0,
      .alt = (modifiers & GDK_MOD1_MASK) != 0,
      .meta = (modifiers & (GDK_META_MASK | GDK_SUPER_MASK)) != 0,
  };
  switch (decide_navigation(request)) {
    case NavigationChoice::follow:
      webkit_policy_decision_use(decision);
      break;
    case NavigationChoice::open_externally:
      open_externally(uri);
      webkit_policy_decision_ignore(decision);
      break;
    case NavigationChoice::refuse:
      webkit_policy_decision_ignore(decision);
      break;
  }
  return TRUE;
}

// Every frame is held to the app's origin by the navigation policy, and the bridge script is
// put only into the app's top frame; a message is still checked against the view's address.
gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto& state = *static_cast<State*>(data);
  const auto name = string_property(message, "name");
  const auto args = string_property(message, "args");
  if (!is_app_uri(webkit_web_view_get_uri(state.view)) || !name || !args) {
    webkit_script_message_reply_return_error_message(reply, "refused");
    return TRUE;
  }
  const std::uint64_t id = state.next_call++;
  state.pending.try_emplace(id, reply, jsc_value_get_context(message));
  state.bridge.handle_invoke(*name, *args, [&state, id](Outcome outcome) {
    dispatch([&state, id, outcome = std::move(outcome)] {
      const auto it = state.pending.find(id);
      if (it == state.pending.end()) return;
      it->second.answer(outcome);
      state.pending.erase(it);
    });
  });
  return TRUE;
}

void deliver_event(State& state, const std::string& event, const std::string& payload) {
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "event", g_variant_new_string(event.c_str()));
  g_variant_dict_insert_value(&arguments, "payload", g_variant_new_string(payload.c_str()));
  webkit_web_view_call_async_javascript_function(state.view, kDeliverScript, -1,
                                                 g_variant_dict_end(&arguments), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto& state = *static_cast<State*>(data);
  const auto x_root = static_cast<gint>(event->x_root);
  const auto y_root = static_cast<gint>(event->y_root);
  state.quiet_tooltips = GdkPoint{x_root, y_root};
  if (event->type == GDK_BUTTON_PRESS) {
    state.press = {.held = true, .button = event->button, .x_root = x_root, .y_root = y_root};
  }
  return FALSE;
}

// A click changes the page under a still pointer, and the page names the title it finds there
// again: without this, that title's tooltip would come back and stay over what was clicked.
gboolean on_query_tooltip(GtkWidget* view, gint, gint, gboolean, GtkTooltip*, gpointer data) {
  if (static_cast<State*>(data)->quiet_tooltips) {
    g_signal_stop_emission_by_name(view, "query-tooltip");
  }
  return FALSE;
}

gboolean on_button_release(GtkWidget*, GdkEventButton*, gpointer data) {
  static_cast<State*>(data)->press = {};
  return FALSE;
}

// The window moves only once the held button has travelled past the drag threshold: a click,
// or the first half of a double-click, stays with the page (the window manager would take
// the release, and the page would never see the double-click that maximises).
gboolean on_motion(GtkWidget* view, GdkEventMotion* event, gpointer data) {
  auto& state = *static_cast<State*>(data);
  const auto quiet = state.quiet_tooltips;
  if (quiet && gtk_drag_check_threshold(view, quiet->x, quiet->y, static_cast<gint>(event->x_root),
                                        static_cast<gint>(event->y_root))) {
    state.quiet_tooltips.reset();
  }
  const auto press = state.press;
  if (!press.dragging ||
      !gtk_drag_check_threshold(view, press.x_root, press.y_root, static_cast<gint>(event->x_root),
                                static_cast<gint>(event->y_root))) {
    return FALSE;
  }
  state.press = {};
  gtk_window_begin_move_drag(GTK_WINDOW(state.window), static_cast<gint>(press.button),
                             press.x_root, press.y_root, event->time);
  return FALSE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& state = *static_cast<State*>(data);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  if (state.start == State::Start::pending) state.start = State::Start::loaded;
  state.input_order->forget_keys();
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto& state = *static_cast<State*>(data);
  if (state.start == State::Start::pending) state.start = State::Start::failed;
  // A navigation the policy refused ends here too; that is no failure.
  if (!g_error_matches(error, WEBKIT_POLICY_ERROR,
                       WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    log_line(wv::format("[Wirevane] the page {} did not load: {}", uri, error->message));
  }
  return FALSE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto& state = *static_cast<State*>(data);
  if (state.start == State::Start::pending) state.start = State::Start::failed;
  // No page is left to ask before closing, nor to take keys.
  state.may_close = true;
  state.input_order->forget_keys();
  log_line("[Wirevane] the web view's process ended");
}

// Every way of closing the window comes here (the title bar's close once the page is ready,
// Alt+F4, the window manager's close, a stop signal): the page is asked first, so nothing typed
// is lost with it.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& state = *static_cast<State*>(data);
  if (state.may_close || !state.view) return FALSE;
  const gint64 now = g_get_monotonic_time();
  if (state.close_asked_at && now - *state.close_asked_at > kPageCloseAnswerMicroseconds) {
    return FALSE;
  }
  if (!state.close_asked_at) state.close_asked_at = now;
  // Asked after the keys already typed, so the page closes with each of them in its box.
  state.input_order->after_keys([&state] {
    if (state.view) deliver_event(state, kCloseRequestedEvent, "null");
  });
  return TRUE;
}

// Alt+F4 closes the window where no window manager takes it first.
gboolean on_window_key(GtkWidget* window, GdkEventKey* key, gpointer) {
  const guint held = key->state & gtk_accelerator_get_default_mod_mask();
  if (held != GDK_MOD1_MASK || key->keyval != GDK_KEY_F4) return FALSE;
  gtk_window_close(GTK_WINDOW(window));
  return TRUE;
}

void close_now(State& state) {
  state.may_close = true;
  if (state.window) gtk_window_close(GTK_WINDOW(state.window));
}

// A stop signal (a logout's SIGTERM, a terminal's hang-up or Ctrl+C) closes the window as a close
// request does, giving the page a while to keep what was typed. Input that reached the window
// before the signal is handed on first (the idle runs once none waits), so the close comes after
// its keys.
gboolean close_after_input(gpointer data) {
  auto& state = *static_cast<State*>(data);
  std::erase(state.sources, g_source_get_id(g_main_current_source()));
  if (!state.window) return G_SOURCE_REMOVE;
  gtk_window_close(GTK_WINDOW(state.window));
  if (state.window && !state.may_close) {
    state.sources.push_back(g_timeout_add_seconds(
        kStopSignalWaitSeconds,
        [](gpointer held) -> gboolean {
          auto& state = *static_cast<State*>(held);
          std::erase(state.sources, g_source_get_id(g_main_current_source()));
          close_now(state);
          return G_SOURCE_REMOVE;
        },
        &state));
  }
  return G_SOURCE_REMOVE;
}

gboolean on_stop_signal(gpointer data) {
  auto& state = *static_cast<State*>(data);
  if (state.window) state.sources.push_back(g_idle_add(close_after_input, &state));
  return G_SOURCE_CONTINUE;
}

void watch_stop_signals(State& state) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    state.sources.push_back(g_unix_signal_add(signal, on_stop_signal, &state));
  }
}

void on_destroy(GtkWidget*, gpointer data) {
  auto& state = *static_cast<State*>(data);
  state.window = nullptr;
  state.view = nullptr;
  state.closed = true;
  if (state.loop) g_main_loop_quit(state.loop);
}

GObjectPtr<WebKitWebContext> make_context(State& state) {
  const auto profile = webview_profile_directory();
  try {
    create_private_directory(profile);
  } catch (const Error& e) {
    log_line(wv::format("[Wirevane] web-view profile {}: {}", profile.string(), e.message));
  }
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", profile.c_str(), "base-cache-directory", (profile / "cache").c_str(),
      nullptr));
  GObjectPtr<WebKitWebContext> context(
      webkit_web_context_new_with_website_data_manager(data.get()));
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), serve_request, &state,
                                         nullptr);
  // Secure: the page is a secure context (clipboard writes); CORS-enabled: module scripts load.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  return context;
}

GObjectPtr<WebKitUserContentManager> make_content(State& state) {
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  const std::string allowed = std::string(kAppOrigin) + "/*";
  const char* allow_list[] = {allowed.c_str(), nullptr};
  const std::string bridge = wv::format("({})({});", kBridgeScript, to_json_text(json(state.key)));
  WebKitUserScript* script =
      webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content.get(), script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), kChannel,
                                                                         nullptr);
  const std::string signal = std::string("script-message-with-reply-received::") + kChannel;
  g_signal_connect(content.get(), signal.c_str(), G_CALLBACK(on_message), &state);
  return content;
}

// Without a GPU render node WebKit's OpenGL is a software one, which paints a large canvas
// several times slower than Skia does on the CPU; painting stays on the CPU but composited, in
// painting threads: uncomposited, each repaint ran on the page's own thread, and a click's
// repaint of 2,000 cards kept the next graph's answer waiting 20-30 ms.
bool has_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

void build_window(State& state, const WindowConfig& config) {
  // Read by the web process, which inherits it; a value set by the user stays.
  if (!has_render_node()) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  state.context = make_context(state);
  state.content = make_content(state);
  state.view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", state.context.get(),
                                   "user-content-manager", state.content.get(), nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(state.view);
  webkit_settings_set_enable_developer_extras(settings, config.devtools);

  const std::string title(config.title);
  const std::string label(config.label);
  state.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(state.window), title.c_str());
  gtk_window_set_role(GTK_WINDOW(state.window), label.c_str());
  gtk_window_set_default_size(GTK_WINDOW(state.window), config.width, config.height);
  gtk_window_set_decorated(GTK_WINDOW(state.window), config.decorations);
  gtk_container_add(GTK_CONTAINER(state.window), GTK_WIDGET(state.view));

  g_signal_connect(state.view, "decide-policy", G_CALLBACK(on_decide_policy), &state);
  g_signal_connect(state.view, "button-press-event", G_CALLBACK(on_button_press), &state);
  g_signal_connect(state.view, "button-release-event", G_CALLBACK(on_button_release), &state);
  g_signal_connect(state.view, "motion-notify-event", G_CALLBACK(on_motion), &state);
  g_signal_connect(state.view, "query-tooltip", G_CALLBACK(on_query_tooltip), &state);
  g_signal_connect(state.view, "load-changed", G_CALLBACK(on_load_changed), &state);
  g_signal_connect(state.view, "load-failed", G_CALLBACK(on_load_failed), &state);
  g_signal_connect(state.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   &state);
  g_signal_connect(state.window, "destroy", G_CALLBACK(on_destroy), &state);
  g_signal_connect(state.window, "delete-event", G_CALLBACK(on_delete), &state);
  g_signal_connect(state.window, "key-press-event", G_CALLBACK(on_window_key), nullptr);
  bind_edit_keys(GTK_WINDOW(state.window), state.view);
  state.input_order = std::make_unique<InputOrder>(state.window, state.view, state.content.get());
  gtk_widget_show_all(state.window);
}

// Waits on the window's loop until the first page has been committed or WebKit gave up.
bool wait_for_start(State& state) {
  bool timed_out = false;
  const guint timer = g_timeout_add_seconds(
      kStartTimeoutSeconds,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &timed_out);
  while (state.start == State::Start::pending && !timed_out && !state.closed) {
    g_main_context_iteration(nullptr, TRUE);
  }
  if (!timed_out) g_source_remove(timer);
  return state.start == State::Start::loaded && !state.closed;
}

void toggle_maximize(GtkWindow* window) {
  if (gtk_window_is_maximized(window)) {
    gtk_window_unmaximize(window);
  } else {
    gtk_window_maximize(window);
  }
}

// The page asks from its mouse-down on a drag region; the press itself is the one GTK saw last,
// and on_motion moves the window. Once the button is up there is nothing to drag (the window
// manager would move the window until the next click).
void start_dragging(State& state) {
  if (state.press.held) state.press.dragging = true;
}

}  // namespace

WindowHost::WindowHost(App& app, Bridge& bridge) : state_(std::make_unique<State>(app, bridge)) {}

WindowHost::~WindowHost() {
  state_->bridge.set_host(nullptr);
  state_->app.set_event_sink(nullptr);
}

std::unique_ptr<WindowHost> WindowHost::open(App& app, Bridge& bridge, const WindowConfig& config) {
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  // The page is dark: the drop-down lists and tooltips that GTK draws for it are too.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  auto host = std::make_unique<WindowHost>(app, bridge);
  State& state = *host->state_;
  build_window(state, config);
  bridge.set_host(host.get());
  webkit_web_view_load_uri(state.view, app_uri(config.url).c_str());
  if (!wait_for_start(state)) return nullptr;
  watch_stop_signals(state);
  app.set_event_sink([&state](std::string_view event, const std::string& payload) {
    dispatch([&state, event = std::string(event), payload] {
      if (state.view) deliver_event(state, event, payload);
    });
  });
  return host;
}

int WindowHost::run() {
  if (state_->closed) return 0;
  state_->loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(state_->loop);
  g_main_loop_unref(state_->loop);
  state_->loop = nullptr;
  return 0;
}

void WindowHost::framework_operation(const Invocation& call) {
  State& state = *state_;
  if (!state.window) {
    call.resolve(nullptr);
    return;
  }
  GtkWindow* window = GTK_WINDOW(state.window);
  const std::string& name = call.name;
  if (name == "plugin:dialog|open") {
    show_open_dialog(window, call);
    return;
  }
  if (name == "plugin:window|minimize") {
    gtk_window_iconify(window);
  } else if (name == "plugin:window|toggle_maximize") {
    toggle_maximize(window);
  } else if (name == "plugin:window|close") {
    // The page calls it once what was typed is written or kept.
    close_now(state);
  } else if (name == "plugin:window|start_dragging") {
    start_dragging(state);
  } else if (name == "plugin:clipboard|set_primary") {
    const auto text = call.args.find("text");
    state.primary.want(text != call.args.end() && text->is_string()
                           ? std::optional(text->get<std::string>())
                           : std::nullopt);
  }
  call.resolve(nullptr);
}

GtkWindow* WindowHost::window() const { return GTK_WINDOW(state_->window); }

WebKitWebView* WindowHost::web_view() const { return state_->view; }

}  // namespace wv
