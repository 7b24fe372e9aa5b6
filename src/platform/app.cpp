#include "platform/app.h"

namespace wv {

// Four workers: the plug-in server's accept loop and the asynchronous commands.
App::App() : workers_(4), command_thread_(1) {}

void App::set_event_sink(EventSink sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

void App::emit(std::string_view event, const json& payload) const {
  emit_text(event, to_json_text(payload));
}

void App::emit_text(std::string_view event, const std::string& payload) const {
  EventSink sink;
  {
    std::lock_guard lock(mutex_);
    sink = sink_;
  }
  if (sink) sink(event, payload);
}

}  // namespace wv
