#include "platform/input_order_gtk.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/navigation.h"

namespace wv {
namespace {

constexpr const char* kKeyChannel = "keyTaken";
// The page's own scripts can neither see this channel nor send on it.
constexpr const char* kKeyWorld = "wirevane-keys";
// First of all the page's listeners, and only for keys from the keyboard (a script's own
// keydown came through no host).
constexpr const char* kKeyScript = R"js(window.addEventListener("keydown", (event) => {
  if (event.isTrusted) window.webkit.messageHandlers.keyTaken.postMessage(null);
}, true);)js";
// How long input waits for the page's next key before the page is asked whether it is idle, and
// how long the page may answer such questions without taking a key: then the key in front gave
// no keydown, and is given up on. A page busy with its keys answers no question meanwhile.
constexpr guint kPatienceMilliseconds = 400;
constexpr gint64 kIdleMicroseconds = kPatienceMilliseconds * 1000;
// A question the page answers in the keys' world, once its thread is free.
constexpr const char* kProbeScript = "0";

struct EventFree {
  void operator()(GdkEvent* event) const { gdk_event_free(event); }
};
using HeldEvent = std::unique_ptr<GdkEvent, EventFree>;

// Input that moves or uses the pointer: it may move the focus, so it waits for earlier keys.
bool is_pointer(GdkEventType type) {
  switch (type) {
    case GDK_MOTION_NOTIFY:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_ENTER_NOTIFY:
    case GDK_LEAVE_NOTIFY:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
    case GDK_TOUCHPAD_SWIPE:
    case GDK_TOUCHPAD_PINCH:
      return true;
    default:
      return false;
  }
}

bool is_key(GdkEventType type) { return type == GDK_KEY_PRESS || type == GDK_KEY_RELEASE; }

}  // namespace

struct InputOrder::State {
  State(GtkWidget* window, WebKitWebView* view, WebKitUserContentManager* content)
      : window(window), view(view), content(content), probes(g_cancellable_new()) {}
  ~State() {
    g_cancellable_cancel(probes);
    g_object_unref(probes);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Null once GTK has destroyed them.
  GtkWidget* window;
  WebKitWebView* view;
  WebKitUserContentManager* content;
  gulong taken_watch = 0;
  // Key presses WebKit was given for the page, and those the page said it took.
  std::uint64_t sent = 0;
  std::uint64_t taken = 0;
  // Set while a key press from the display is handed to GTK: WebKit gives a key the page left
  // alone back to the window, and that second pass is no new key.
  bool key_from_display = false;
  std::deque<HeldEvent> held;
  // What waits for the keys given so far, besides held input.
  std::vector<std::function<void()>> after_keys;
  // Running while input waits and the page took no key for a while; then the page is asked.
  guint patience = 0;
  bool patience_over = false;
  GCancellable* probes;
  bool probing = false;
  // When the page first answered with keys still not taken; 0 until then.
  gint64 idle_since = 0;

  bool keys_waiting() const { return taken < sent; }

  // Input to this window; other windows (dialogs, a select's list) get theirs at once.
  bool ours(const GdkEvent& event) const {
    GdkWindow* target = event.any.window;
    return window && target && gdk_window_get_toplevel(target) == gtk_widget_get_window(window);
  }

  void pass(GdkEvent* event) {
    if (event->type == GDK_KEY_PRESS) key_from_display = true;
    gtk_main_do_event(event);
    key_from_display = false;
  }

  void stop_waiting() {
    if (patience) g_source_remove(patience);
    patience = 0;
    patience_over = false;
    idle_since = 0;
  }

  void wait_for_keys() {
    if (!patience && !patience_over) {
      patience = g_timeout_add(kPatienceMilliseconds, on_patience_over, this);
    }
  }

  // Hands on what waits, in order, as far as the page has taken the keys before it.
  void hand_on() {
    while (!held.empty()) {
      if (is_pointer(held.front()->type) && keys_waiting()) {
        wait_for_keys();
        return;
      }
      HeldEvent event = std::move(held.front());
      held.pop_front();
      pass(event.get());
    }
    if (!after_keys.empty() && keys_waiting()) {
      wait_for_keys();
      return;
    }
    stop_waiting();
    for (auto& then : std::exchange(after_keys, {})) then();
  }

  // The keys not taken yet will not be: input goes on without them.
  void give_up() {
    taken = sent;
    stop_waiting();
    hand_on();
  }

  void probe() {
    if (probing || !view) return;
    probing = true;
    webkit_web_view_evaluate_javascript(view, kProbeScript, -1, kKeyWorld, nullptr, probes,
                                        on_probe_answered, this);
  }

  static void on_event(GdkEvent* event, gpointer data) {
    auto& self = *static_cast<State*>(data);
    const bool input = is_pointer(event->type) || is_key(event->type);
    if (!input || !self.ours(*event) ||
        (self.held.empty() && !(is_pointer(event->type) && self.keys_waiting()))) {
      self.pass(event);
      return;
    }
    self.held.emplace_back(gdk_event_copy(event));
    self.hand_on();
  }

  // Runs before WebKit's own handler, which sends the key to the page.
  static gboolean on_view_key(GtkWidget*, GdkEventKey*, gpointer data) {
    auto& self = *static_cast<State*>(data);
    if (self.key_from_display) {
      self.key_from_display = false;
      ++self.sent;
    }
    return FALSE;
  }

  // Every frame is held to the app's origin by the navigation policy; the message is still
  // checked against the view's address.
  static void on_key_taken(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer data) {
    auto& self = *static_cast<State*>(data);
    const char* uri = self.view ? webkit_web_view_get_uri(self.view) : nullptr;
    if (!uri || !is_app_uri(uri)) return;
    // An answer with no key waiting (for a key given up on) counts for none.
    if (!self.keys_waiting()) return;
    ++self.taken;
    self.stop_waiting();
    self.hand_on();
  }

  static gboolean on_patience_over(gpointer data) {
    auto& self = *static_cast<State*>(data);
    self.patience = 0;
    self.patience_over = true;
    self.probe();
    return G_SOURCE_REMOVE;
  }

  static void on_probe_answered(GObject* view, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    if (JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
      g_object_unref(value);
    }
    // Asked by an order that is gone.
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error) g_error_free(error);
    if (cancelled) return;
    auto& self = *static_cast<State*>(data);
    self.probing = false;
    // A key taken since ended the wait for it, and started the patience again.
    if (!self.patience_over || !self.keys_waiting()) return;
    const gint64 now = g_get_monotonic_time();
    if (!self.idle_since) self.idle_since = now;
    if (now - self.idle_since >= kIdleMicroseconds) {
      self.give_up();
    } else {
      self.probe();
    }
  }

  // WebKit counts a page as not answering once it has left an event unanswered for seconds.
  static void on_responsive_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    if (!webkit_web_view_get_is_web_process_responsive(view)) static_cast<State*>(data)->give_up();
  }
};

InputOrder::InputOrder(GtkWidget* window, WebKitWebView* view, WebKitUserContentManager* content)
    : state_(std::make_unique<State>(window, view, content)) {
  State& state = *state_;
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&state.window));
  g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&state.view));
  const std::string allowed = std::string(kAppOrigin) + "/*";
  const char* allow_list[] = {allowed.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new_for_world(
      kKeyScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      kKeyWorld, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kKeyChannel,
                                                                       kKeyWorld);
  const std::string signal = std::string("script-message-received::") + kKeyChannel;
  state.taken_watch =
      g_signal_connect(content, signal.c_str(), G_CALLBACK(State::on_key_taken), &state);
  g_signal_connect(view, "key-press-event", G_CALLBACK(State::on_view_key), &state);
  g_signal_connect(view, "notify::is-web-process-responsive",
                   G_CALLBACK(State::on_responsive_changed), &state);
  gdk_event_handler_set(State::on_event, &state, nullptr);
}

InputOrder::~InputOrder() {
  State& state = *state_;
  gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr,
                        nullptr);
  state.stop_waiting();
  g_signal_handler_disconnect(state.content, state.taken_watch);
  webkit_user_content_manager_unregister_script_message_handler_in_world(state.content, kKeyChannel,
                                                                         kKeyWorld);
  if (state.view) {
    g_signal_handlers_disconnect_by_data(state.view, &state);
    g_object_remove_weak_pointer(G_OBJECT(state.view), reinterpret_cast<gpointer*>(&state.view));
  }
  if (state.window) {
    g_object_remove_weak_pointer(G_OBJECT(state.window),
                                 reinterpret_cast<gpointer*>(&state.window));
  }
}

void InputOrder::forget_keys() { state_->give_up(); }

void InputOrder::after_keys(std::function<void()> then) {
  state_->after_keys.push_back(std::move(then));
  state_->hand_on();
}

}  // namespace wv
