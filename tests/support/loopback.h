#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace wv::test {

// A TCP connection to a loopback port, closed with the object; a read gives up after `quiet`
// without data.
class LoopbackConnection {
 public:
  LoopbackConnection(std::uint16_t port, std::chrono::milliseconds quiet)
      : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (connected_) {
      const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(quiet).count();
      timeval limit{static_cast<time_t>(micros / 1'000'000),
                    static_cast<suseconds_t>(micros % 1'000'000)};
      setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
  }
  ~LoopbackConnection() { ::close(fd_); }
  LoopbackConnection(const LoopbackConnection&) = delete;
  LoopbackConnection& operator=(const LoopbackConnection&) = delete;

  bool connected() const { return connected_; }

  // Answers whether all of it went out.
  bool send(const std::string& data) {
    return ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
  }

  // What one read brings; empty once the peer has closed or stayed quiet.
  std::string read_some() {
    char buffer[65536];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) peer_closed_ = true;
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
  }

  // All that comes until the peer closes or stays quiet.
  std::string read_rest() {
    std::string text;
    for (std::string part; !(part = read_some()).empty();) text += part;
    return text;
  }

  // Whether a read has seen the peer close the connection (rather than stay quiet).
  bool peer_closed() const { return peer_closed_; }

 private:
  int fd_;
  bool connected_ = false;
  bool peer_closed_ = false;
};

// Sends each request on one fresh connection, waiting for an answer before the next, and answers
// all that was read back.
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

// 128 connections that say nothing and 128 that send a request line and then a header line now
// and then, as slow clients do: none may hold a worker, and deadlines must close them all.
class SlowClients {
 public:
  SlowClients(std::uint16_t port, const std::string& request_line) {
    for (int i = 0; i < 128; ++i) {
      idle_.push_back(std::make_unique<LoopbackConnection>(port, std::chrono::milliseconds(10)));
      trickling_.push_back(
          std::make_unique<LoopbackConnection>(port, std::chrono::milliseconds(10)));
      trickling_.back()->send(request_line);
    }
  }

  // One more header line on each trickling connection.
  void trickle(const std::string& line) {
    for (auto& connection : trickling_) connection->send(line);
  }

  // A line a second keeps a connection busy, never complete: trickles for up to 30 seconds and
  // answers how many connections the server has not closed by then.
  std::size_t open_after_deadlines() {
    std::size_t open = idle_.size() + trickling_.size();
    for (int second = 0; second < 30 && open > 0; ++second) {
      open = 0;
      trickle("X-Slow: more\r\n");
      for (auto* group : {&idle_, &trickling_}) {
        for (auto& connection : *group) {
          connection->read_some();
          open += connection->peer_closed() ? 0 : 1;
        }
      }
      if (open > 0) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return open;
  }

 private:
  std::vector<std::unique_ptr<LoopbackConnection>> idle_;
  std::vector<std::unique_ptr<LoopbackConnection>> trickling_;
};

}  // namespace wv::test
