#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wv {

struct HttpHeader {
  std::string name;
  std::string value;
};

// One request: its head as sent, and its body once the server has read it.
struct HttpRequest {
  std::string method;
  // The path and the query, as sent.
  std::string target;
  std::vector<HttpHeader> headers;
  std::string body;

  // The path without the query, percent-decoded.
  std::string path() const;
  // The query decoded as a form: "+" is a blank, %XX a byte, bytes that are not UTF-8 read as
  // U+FFFD; a key given twice keeps its last value.
  std::map<std::string, std::string> query() const;
  // The first value of a header; names compare without case.
  std::optional<std::string_view> header(std::string_view name) const;
  std::size_t header_count(std::string_view name) const;
};

// The messages of one open event stream, kept until its connection has written them. Any thread
// may push; a stream whose reader falls too far behind is closed.
class EventStream {
 public:
  void push(std::shared_ptr<const std::string> message);
  bool closed() const;

 private:
  friend class LoopbackConnection;

  mutable std::mutex mutex_;
  std::deque<std::shared_ptr<const std::string>> queue_;
  std::function<void()> wake_;
  bool closed_ = false;
};

struct HttpReply {
  explicit HttpReply(int status = 200, std::vector<HttpHeader> headers = {}, std::string body = {})
      : status(status), headers(std::move(headers)), body(std::move(body)) {}
  // The status alone, and the connection closed after it.
  static HttpReply closing(int status) {
    HttpReply reply(status);
    reply.close = true;
    return reply;
  }

  int status;
  std::vector<HttpHeader> headers;
  std::string body;
  // The connection is closed once this answer has gone out.
  bool close = false;
  // In place of a body: the answer stays open and carries the stream's messages as they come.
  std::shared_ptr<EventStream> events;
};

// Called once with the answer, from any thread.
using Respond = std::function<void(HttpReply)>;

// What one server does with the requests it reads.
class HttpService {
 public:
  virtual ~HttpService() = default;

  // Runs once the head has arrived, before any byte of the body is read. A refusal is sent as it
  // is and the connection closed, its body unread; otherwise the answer is the most body bytes
  // this request may bring.
  struct Screening {
    std::optional<HttpReply> refusal;
    std::size_t body_limit;

    static Screening refuse(HttpReply reply) { return {std::move(reply), 0}; }
    static Screening allow(std::size_t body_limit) { return {std::nullopt, body_limit}; }
  };
  virtual Screening screen(const HttpRequest& head) = 0;

  // The whole request; `respond` may be called later, from another thread.
  virtual void handle(HttpRequest request, Respond respond) = 0;

  // The answer to a body that could not be read: 413 over its limit, 400 for another reason.
  virtual HttpReply body_failure(int status, std::string_view reason) = 0;

  // Sees every answer before it goes out, the server's own ones included.
  virtual void finish(HttpReply&) {}
};

// An HTTP/1.1 server on 127.0.0.1 that waits for the network on one thread, so idle and slow
// connections hold no thread. Every connection is held to deadlines, heads to a size and a
// number of fields, bodies to the service's limit; requests on one connection are answered in
// their order.
class LoopbackServer {
 public:
  explicit LoopbackServer(HttpService& service);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Binds 127.0.0.1:<port>, or a free port for 0; answers the system's reason when that fails.
  std::optional<std::string> bind(std::uint16_t port);
  std::uint16_t port() const;

  // Serves on the calling thread until stop(); false when the listener failed.
  bool serve();
  // Safe from any thread.
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace wv
