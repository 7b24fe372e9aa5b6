#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "lib/db_state.h"
#include "lib/format.h"
#include "lib/json.h"
#include "platform/app.h"
#include "platform/invocation.h"

namespace wv {

// A locked command connection, held from the first statement to the last.
class DbLock {
 public:
  explicit DbLock(std::shared_ptr<DbState> state)
      : state_(std::move(state)), lock_(state_->mutex) {}
  const Db& operator*() const { return state_->db; }
  const Db* operator->() const { return &state_->db; }

 private:
  std::shared_ptr<DbState> state_;
  std::unique_lock<std::mutex> lock_;
};

// One running command: its arguments, read by key, and the application.
class Call {
 public:
  Call(App& app, const Invocation& invocation) : app_(app), invocation_(invocation) {}

  // Reads one argument; the error names the key and the command.
  template <class T>
  T arg(std::string_view key) const {
    const json& args = invocation_.args;
    const auto it = args.is_object() ? args.find(std::string(key)) : args.end();
    if (it == args.end() || it->is_null()) {
      if constexpr (is_optional<T>::value) return std::nullopt;
      if (it == args.end()) {
        throw Error(
            wv::format("invalid args `{}` for command `{}`: command {} missing required key {}",
                       key, name(), name(), key));
      }
    }
    try {
      if (const auto repeated = repeated_field<T>(invocation_.repeated_keys, key)) {
        throw Error(*repeated);
      }
      return read_json<T>(*it);
    } catch (const Error& e) {
      throw Error(wv::format("invalid args `{}` for command `{}`: {}", key, name(), e.message));
    }
  }

  DbLock db() const { return DbLock(app_.state<DbState>()); }
  App& app() const { return app_; }
  std::string_view name() const { return invocation_.name; }

 private:
  App& app_;
  const Invocation& invocation_;
};

}  // namespace wv
