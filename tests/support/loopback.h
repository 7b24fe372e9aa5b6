#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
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

}  // namespace wv::test
