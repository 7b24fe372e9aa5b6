#pragma once

#include <any>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "lib/json.h"
#include "platform/worker_pool.h"

namespace wv {

// Delivers one event to every page; the payload is compact JSON text.
using EventSink = std::function<void(std::string_view event, const std::string& payload)>;

// The running application: managed state, events to the pages, the async worker pool and the
// command thread. Shared by the hosts, the commands and the plug-in server.
class App {
 public:
  App();

  // Registers a state object once; commands reach it by type.
  template <class T>
  void manage(std::shared_ptr<T> state) {
    std::lock_guard lock(mutex_);
    states_[std::type_index(typeid(T))] = std::move(state);
  }

  // The registered state of that type; throws Error when none was registered.
  template <class T>
  std::shared_ptr<T> state() const {
    std::lock_guard lock(mutex_);
    const auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) throw Error("state not managed");
    return std::any_cast<std::shared_ptr<T>>(it->second);
  }

  void set_event_sink(EventSink sink);
  void emit(std::string_view event, const json& payload) const;
  // The same with the payload already written as compact JSON.
  void emit_text(std::string_view event, const std::string& payload) const;

  WorkerPool& workers() { return workers_; }
  WorkerPool& command_thread() { return command_thread_; }

  // Setup has ended: commands may run. Synchronous ones queue behind setup on the command
  // thread anyway; asynchronous ones wait here.
  void set_started() { started_promise_.set_value(); }
  void wait_until_started() const { started_.wait(); }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::any> states_;
  EventSink sink_;
  std::promise<void> started_promise_;
  std::shared_future<void> started_ = started_promise_.get_future().share();
  WorkerPool workers_;
  WorkerPool command_thread_;
};

}  // namespace wv
