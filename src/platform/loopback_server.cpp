#include "platform/loopback_server.h"

#include <fcntl.h>
#include <strings.h>

#include <array>
#include <utility>
// Asio of this version uses std::exchange without including <utility>.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <limits>
#include <unordered_map>

#include "lib/files.h"
#include "lib/utf8.h"

namespace wv {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// A request's head: the request line and every field, in bytes and in fields.
constexpr std::size_t kHeadBytes = 64 * 1024;
constexpr std::size_t kHeadFields = 100;
// From the moment the server waits for a request (a new connection, or the end of the last
// answer), its whole head must arrive within this time; an idle connection is closed by it too.
constexpr auto kHeadDeadline = std::chrono::seconds(10);
// A body is held to a time of its own, long enough for the largest one on a loaded machine.
constexpr auto kBodyDeadline = std::chrono::seconds(120);
constexpr std::size_t kBodyReadBytes = 64 * 1024;
constexpr auto kWriteDeadline = std::chrono::seconds(30);
// After a last answer the connection reads and drops what the client still sends, while it
// keeps sending, for at most so long: closed with unread bytes, it would be reset and the client
// could lose the answer.
constexpr auto kLingerQuiet = std::chrono::seconds(2);
constexpr auto kLingerMost = std::chrono::seconds(30);
// A comment on a quiet event stream now and then finds the streams whose reader has gone.
constexpr auto kStreamPing = std::chrono::seconds(5);
constexpr std::size_t kMaxQueuedEvents = 1000;
// Beyond this many open connections the server stops accepting until one closes, so a flood
// cannot take every file descriptor of the process.
constexpr std::size_t kMaxConnections = 400;
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_http_error(const beast::error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_target).category();
}

const auto kPingComment = std::make_shared<const std::string>(":\n\n");

// A broken escape stays as written.
std::string percent_decode(std::string_view part, bool plus_is_blank) {
  std::string bytes;
  bytes.reserve(part.size());
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c == '+' && plus_is_blank) {
      bytes += ' ';
    } else if (c == '%' && i + 2 < part.size() && hex_digit(part[i + 1]) >= 0 &&
               hex_digit(part[i + 2]) >= 0) {
      bytes += static_cast<char>(hex_digit(part[i + 1]) * 16 + hex_digit(part[i + 2]));
      i += 2;
    } else {
      bytes += c;
    }
  }
  return bytes;
}

std::string form_decode(std::string_view part) { return utf8_lossy(percent_decode(part, true)); }

// Asio opens sockets without close-on-exec; a child process (the web view's helpers, the opener)
// would otherwise hold the port open after this program has ended.
void keep_from_children(int descriptor) {
  const int flags = fcntl(descriptor, F_GETFD);
  if (flags >= 0) fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
}

}  // namespace

std::string HttpRequest::path() const {
  return percent_decode(std::string_view(target).substr(0, target.find('?')), false);
}

std::map<std::string, std::string> HttpRequest::query() const {
  std::map<std::string, std::string> query;
  const std::size_t mark = target.find('?');
  if (mark == std::string::npos) return query;
  std::string_view rest = std::string_view(target).substr(mark + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    std::string value =
        eq == std::string_view::npos ? std::string() : form_decode(pair.substr(eq + 1));
    query[form_decode(pair.substr(0, eq))] = std::move(value);
  }
  return query;
}

std::optional<std::string_view> HttpRequest::header(std::string_view name) const {
  for (const HttpHeader& h : headers) {
    if (same_name(h.name, name)) return h.value;
  }
  return std::nullopt;
}

std::size_t HttpRequest::header_count(std::string_view name) const {
  std::size_t count = 0;
  for (const HttpHeader& h : headers) count += same_name(h.name, name) ? 1 : 0;
  return count;
}

void EventStream::push(std::shared_ptr<const std::string> message) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    if (queue_.size() >= kMaxQueuedEvents) {
      closed_ = true;
      queue_.clear();
    } else {
      queue_.push_back(std::move(message));
    }
    wake = wake_;
  }
  if (wake) wake();
}

bool EventStream::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

class LoopbackConnection;

// Lets other threads hand work to a connection on the server's loop, for as long as the server
// exists; work for a connection that has closed is dropped.
class LoopGate {
 public:
  explicit LoopGate(LoopbackServer::Impl& server) : server_(&server) {}
  void post(std::uint64_t id, std::function<void(LoopbackConnection&)> work);
  void close() {
    std::lock_guard lock(mutex_);
    server_ = nullptr;
  }

 private:
  std::mutex mutex_;
  LoopbackServer::Impl* server_;
};

struct LoopbackServer::Impl {
  explicit Impl(HttpService& s) : service(s) {}
  ~Impl();

  void accept();
  void closed(std::uint64_t id);

  HttpService& service;
  asio::io_context io{1};
  // The loop runs until stop(), also while nothing waits on the network: every connection may
  // be waiting for its handler, and accepting may be paused.
  asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
  tcp::acceptor acceptor{io};
  asio::steady_timer retry{io};
  std::shared_ptr<LoopGate> gate = std::make_shared<LoopGate>(*this);
  std::unordered_map<std::uint64_t, std::shared_ptr<LoopbackConnection>> connections;
  std::uint64_t next_id = 0;
  bool paused = false;
  bool failed = false;
  bool ending = false;
};

class LoopbackConnection : public std::enable_shared_from_this<LoopbackConnection> {
 public:
  LoopbackConnection(LoopbackServer::Impl& server, std::uint64_t id, tcp::socket socket)
      : server_(server), id_(id), stream_(std::move(socket)), ping_(server.io) {}

  void start() { read_head(); }

  void answer(HttpReply reply) {
    server_.service.finish(reply);
    if (reply.events && !head_only_) {
      stream_events(std::move(reply));
    } else {
      write(std::move(reply));
    }
  }

  // The event stream has messages: stop waiting to send a ping.
  void wake() { ping_.cancel(); }

  void close() {
    if (closed_) return;
    closed_ = true;
    if (events_) {
      std::lock_guard lock(events_->mutex_);
      events_->closed_ = true;
      events_->queue_.clear();
      events_->wake_ = nullptr;
    }
    ping_.cancel();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
    server_.closed(id_);
  }

 private:
  void read_head() {
    head_.emplace();
    head_->header_limit(kHeadBytes);
    // Body limits are the service's, checked once the head is known. (An empty limit here would
    // count as smaller than any length.)
    head_->body_limit(std::numeric_limits<std::uint64_t>::max());
    stream_.expires_after(kHeadDeadline);
    http::async_read_header(
        stream_, buffer_, *head_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_head(ec); });
  }

  void on_head(beast::error_code ec) {
    if (ec == http::error::header_limit) return refuse(HttpReply::closing(431));
    if (ec && is_http_error(ec) && ec != http::error::end_of_stream) {
      return refuse(HttpReply::closing(400));
    }
    if (ec) return close();

    const auto& message = head_->get();
    request_ =
        HttpRequest{std::string(message.method_string()), std::string(message.target()), {}, {}};
    for (const auto& field : message) {
      request_.headers.push_back({std::string(field.name_string()), std::string(field.value())});
    }
    version_ = message.version();
    keep_alive_ = message.keep_alive();
    head_only_ = message.method() == http::verb::head;
    if (request_.headers.size() > kHeadFields) return refuse(HttpReply::closing(431));
    // Two Host fields may name two servers; which one a proxy or a check reads is anyone's guess.
    if (request_.header_count("Host") > 1) return refuse(HttpReply::closing(400));

    HttpService::Screening screening = server_.service.screen(request_);
    if (screening.refusal) return refuse(std::move(*screening.refusal));
    if (head_->is_done()) return dispatch();
    const auto length = head_->content_length();
    if (length && *length > screening.body_limit) {
      return refuse(server_.service.body_failure(413, "length limit exceeded"));
    }
    body_.emplace(std::move(*head_));
    head_.reset();
    body_->body_limit(screening.body_limit);
    const auto expect = request_.header("Expect");
    if (version_ >= 11 && expect && same_name(*expect, "100-continue")) {
      static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      stream_.expires_after(kWriteDeadline);
      asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                          if (ec) return self->close();
                          self->read_body();
                        });
      return;
    }
    read_body();
  }

  void read_body() {
    // Each read takes what fits in the buffer; left at its size after a head it would take a
    // large body a few hundred bytes at a time.
    buffer_.reserve(kBodyReadBytes);
    stream_.expires_after(kBodyDeadline);
    http::async_read(
        stream_, buffer_, *body_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_body(ec); });
  }

  void on_body(beast::error_code ec) {
    if (ec == http::error::body_limit) {
      return refuse(server_.service.body_failure(413, "length limit exceeded"));
    }
    // A deadline has closed the socket already; nothing can be answered.
    if (ec == beast::error::timeout) return close();
    if (ec) return refuse(server_.service.body_failure(400, ec.message()));
    request_.body = std::move(body_->get().body());
    body_.reset();
    buffer_.shrink_to_fit();
    dispatch();
  }

  void dispatch() {
    head_.reset();
    server_.service.handle(std::move(request_), [gate = server_.gate, id = id_](HttpReply reply) {
      gate->post(id, [reply = std::move(reply)](LoopbackConnection& c) mutable {
        c.answer(std::move(reply));
      });
    });
  }

  // Answers and closes, reading nothing more of the request.
  void refuse(HttpReply reply) {
    reply.close = true;
    server_.service.finish(reply);
    write(std::move(reply));
  }

  template <class Body>
  void fill(http::response<Body>& response, const HttpReply& reply, bool close) const {
    response.version(version_);
    response.result(static_cast<unsigned>(reply.status));
    for (const HttpHeader& h : reply.headers) response.insert(h.name, h.value);
    response.keep_alive(!close);
  }

  void write(HttpReply reply) {
    const bool close = reply.close || !keep_alive_;
    stream_.expires_after(kWriteDeadline);
    // HEAD is answered as GET, with the length of the body that is not sent.
    if (head_only_) {
      auto response = std::make_shared<http::response<http::empty_body>>();
      fill(*response, reply, close);
      response->content_length(reply.body.size());
      send(response, close);
    } else {
      auto response = std::make_shared<http::response<http::string_body>>();
      fill(*response, reply, close);
      response->body() = std::move(reply.body);
      response->prepare_payload();
      send(response, close);
    }
  }

  template <class Message>
  void send(const std::shared_ptr<Message>& message, bool close) {
    http::async_write(
        stream_, *message,
        [self = shared_from_this(), message, close](beast::error_code ec, std::size_t) {
          if (ec) return self->close();
          if (close) return self->linger();
          self->read_head();
        });
  }

  void linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    linger_end_ = std::chrono::steady_clock::now() + kLingerMost;
    drain();
  }

  void drain() {
    stream_.expires_at(std::min(std::chrono::steady_clock::now() + kLingerQuiet, linger_end_));
    stream_.async_read_some(asio::buffer(scratch_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->close();
                              self->drain();
                            });
  }

  void stream_events(HttpReply reply) {
    auto response = std::make_shared<http::response<http::empty_body>>();
    fill(*response, reply, false);
    response->chunked(true);
    auto serializer = std::make_shared<http::response_serializer<http::empty_body>>(*response);
    events_ = std::move(reply.events);
    {
      std::lock_guard lock(events_->mutex_);
      events_->wake_ = [gate = server_.gate, id = id_] {
        gate->post(id, [](LoopbackConnection& c) { c.wake(); });
      };
    }
    stream_.expires_after(kWriteDeadline);
    http::async_write_header(
        stream_, *serializer,
        [self = shared_from_this(), response, serializer](beast::error_code ec, std::size_t) {
          if (ec) return self->close();
          self->flush(false);
        });
  }

  // Sends what the stream holds as one chunk; with nothing queued, waits for a message or sends
  // a ping comment once the wait is over.
  void flush(bool ping) {
    if (closed_) return;
    bool gone = false;
    {
      std::lock_guard lock(events_->mutex_);
      gone = events_->closed_;
      sending_.assign(events_->queue_.begin(), events_->queue_.end());
      events_->queue_.clear();
    }
    // The stream fell too far behind, or its host let it go.
    if (gone) return close();
    if (sending_.empty()) {
      if (!ping) {
        ping_.expires_after(kStreamPing);
        ping_.async_wait([self = shared_from_this()](beast::error_code ec) { self->flush(!ec); });
        return;
      }
      sending_.push_back(kPingComment);
    }
    std::vector<asio::const_buffer> buffers;
    for (const auto& message : sending_) buffers.push_back(asio::buffer(*message));
    stream_.expires_after(kWriteDeadline);
    asio::async_write(stream_, http::make_chunk(buffers),
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        self->sending_.clear();
                        if (ec) return self->close();
                        self->flush(false);
                      });
  }

  LoopbackServer::Impl& server_;
  std::uint64_t id_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> head_;
  std::optional<http::request_parser<http::string_body>> body_;
  HttpRequest request_;
  unsigned version_ = 11;
  bool keep_alive_ = true;
  bool head_only_ = false;
  bool closed_ = false;
  std::shared_ptr<EventStream> events_;
  std::vector<std::shared_ptr<const std::string>> sending_;
  asio::steady_timer ping_;
  std::chrono::steady_clock::time_point linger_end_;
  std::array<char, 65536> scratch_;
};

void LoopGate::post(std::uint64_t id, std::function<void(LoopbackConnection&)> work) {
  std::lock_guard lock(mutex_);
  if (!server_) return;
  asio::post(server_->io, [server = server_, id, work = std::move(work)] {
    const auto it = server->connections.find(id);
    if (it == server->connections.end()) return;
    // Held here: the work may close the connection, which drops it from the table.
    const std::shared_ptr<LoopbackConnection> connection = it->second;
    work(*connection);
  });
}

LoopbackServer::Impl::~Impl() {
  gate->close();
  ending = true;
  for (auto& [id, connection] : std::exchange(connections, {})) connection->close();
}

void LoopbackServer::Impl::accept() {
  if (connections.size() >= kMaxConnections) {
    paused = true;
    return;
  }
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (ec) {
      if (!acceptor.is_open()) {
        failed = true;
        io.stop();
        return;
      }
      // Out of descriptors, or a connection that went away before it was taken: try again soon.
      retry.expires_after(kAcceptRetry);
      retry.async_wait([this](beast::error_code wait) {
        if (!wait) accept();
      });
      return;
    }
    keep_from_children(socket.native_handle());
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    const std::uint64_t id = ++next_id;
    auto connection = std::make_shared<LoopbackConnection>(*this, id, std::move(socket));
    connections.emplace(id, connection);
    connection->start();
    accept();
  });
}

void LoopbackServer::Impl::closed(std::uint64_t id) {
  connections.erase(id);
  if (paused && !ending) {
    paused = false;
    accept();
  }
}

LoopbackServer::LoopbackServer(HttpService& service) : impl_(std::make_unique<Impl>(service)) {}

LoopbackServer::~LoopbackServer() = default;

std::optional<std::string> LoopbackServer::bind(std::uint16_t port) {
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
  beast::error_code ec;
  tcp::acceptor& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) keep_from_children(acceptor.native_handle());
  // Lets a restarted program take its port back at once; a second program still fails to bind.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    beast::error_code ignored;
    acceptor.close(ignored);
    return os_error_text(ec.value());
  }
  return std::nullopt;
}

std::uint16_t LoopbackServer::port() const {
  beast::error_code ec;
  const auto endpoint = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

bool LoopbackServer::serve() {
  impl_->accept();
  impl_->io.run();
  return !impl_->failed;
}

void LoopbackServer::stop() { impl_->io.stop(); }

}  // namespace wv
