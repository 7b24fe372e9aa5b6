#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A TCP connection to a loopback port, closed with the object; a read gives up after `quiet`
// without data.
class LoopbackConnection {
 public:
  LoopbackConnection(std::uint16_t port, std::chrono::seconds quiet)
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (connected_) {
      timeval limit{static_cast<time_t>(quiet.count()), 0};
      setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
  }
  ~LoopbackConnection() { ::close(fd_); }
  LoopbackConnection(const LoopbackConnection&) = delete;
  LoopbackConnection& operator=(const LoopbackConnection&) = delete;

  bool connected() const { return connected_; }

  // Answers whether all of it went out.
  bool send(const std::string& data) {
    return ::send(fd_, data.data(), data.size(), 0) == static_cast<ssize_t>(data.size());
  }

  // What one read brings; empty once the peer has closed or stayed quiet.
  std::string read_some() {
    char buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }

  // All that comes until the peer closes or stays quiet.
  std::string read_rest() {
    std::string text;
    for (std::string part; !(part = read_some()).empty();) text += part;
    return text;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Sends each request on one fresh connection, waiting for an answer before the next (the server
// does not take pipelined requests), and answers all that was read back.
inline std::string raw_exchange(std::uint16_t port, const std::vector<std::string>& requests) {
  LoopbackConnection connection(port, std::chrono::seconds(2));
  std::string reply;
  if (!connection.connected()) return reply;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (!connection.send(requests[i])) break;
    // The last answer is read until the server closes the connection.
    reply += i + 1 < requests.size() ? connection.read_some() : connection.read_rest();
  }
  return reply;
}

}  // namespace wv::test
