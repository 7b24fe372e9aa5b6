#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/database.h"
#include "server/mod.h"
#include "support/fixture.h"
#include "support/loopback.h"

namespace wv::test {

struct Event {
  std::string name;
  std::string payload;
};

// The plug-in server on a free loopback port, with its own temporary database and a record of
// the events it emits.
class ServerFixture : public ::testing::Test {
 protected:
  ServerFixture()
      : db_path_((dir_.path() / "wirevane.db").string()),
        server_db_(std::make_shared<ServerDb>(open_database(db_path_))),
        server_(ServerState{&app_, server_db_}) {
    app_.set_event_sink([this](std::string_view name, const std::string& payload) {
      const std::lock_guard lock(events_mutex_);
      events_.push_back({std::string(name), payload});
    });
    const auto failure = server_.bind(0);
    EXPECT_FALSE(failure) << *failure;
    thread_ = std::thread([this] { server_.serve(); });
    // Serving starts on the thread; the first answered ping says it has.
    for (int i = 0; i < 200 && !client().Get("/ping"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  ~ServerFixture() override {
    server_.stop();
    thread_.join();
  }

  httplib::Client client() const {
    httplib::Client client("127.0.0.1", server_.port());
    client.set_read_timeout(std::chrono::seconds(30));
    return client;
  }

  httplib::Result post(const std::string& path, const std::string& body) const {
    return client().Post(path, body, "application/json");
  }

  std::vector<Event> events() {
    const std::lock_guard lock(events_mutex_);
    return events_;
  }

  // The server's connection, for reading what a request wrote once it has been answered.
  const Db& db() const { return server_db_->db; }
  const std::string& db_path() const { return db_path_; }
  std::uint16_t port() const { return server_.port(); }
  App& app() { return app_; }
  const std::shared_ptr<ServerDb>& server_db() const { return server_db_; }

 private:
  TempDir dir_;
  std::string db_path_;
  App app_;
  std::shared_ptr<ServerDb> server_db_;
  PluginServer server_;
  std::thread thread_;
  std::mutex events_mutex_;
  std::vector<Event> events_;
};

}  // namespace wv::test
