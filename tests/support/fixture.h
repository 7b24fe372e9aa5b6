#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "lib/db_state.h"
#include "platform/app.h"
#include "platform/invocation.h"

namespace wv::test {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An application with a command connection on its own temporary database.
class CommandFixture {
 public:
  CommandFixture();

  // Runs one command through the dispatcher and waits for its outcome (an asynchronous one
  // answers from a worker thread).
  Outcome invoke(std::string_view name, std::string_view args_json = "{}");
  // Like invoke, but fails the test on an error and answers the parsed result.
  json ok(std::string_view name, std::string_view args_json = "{}");
  // Like invoke, but fails the test on success and answers the error text.
  std::string error(std::string_view name, std::string_view args_json = "{}");

  const Db& db() const { return state_->db; }
  App& app() { return *app_; }
  const std::filesystem::path& dir() const { return dir_.path(); }

 private:
  TempDir dir_;
  std::unique_ptr<App> app_;
  std::shared_ptr<DbState> state_;
};

}  // namespace wv::test
