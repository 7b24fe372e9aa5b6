#include "platform/browser_host.h"

#include <sodium.h>

#include <chrono>
#include <future>
#include <iostream>

#include "lib/format.h"
#include "lib/json.h"
#include "platform/assets.h"

namespace wv {
namespace {

constexpr auto kKeepAlive = std::chrono::seconds(5);

std::string random_token() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

}  // namespace

BrowserHost::BrowserHost(App& app, Bridge& bridge) : app_(app), bridge_(bridge) {
  if (sodium_init() < 0) throw Error("libsodium could not start");
  token_ = random_token();
  // Every open event stream holds one thread; a few page reloads must not starve the calls.
  // The server takes ownership of the pool it is handed and deletes it when it stops.
  server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
  // Answers are written as header and body; without this each call waits for a delayed ACK.
  server_.set_tcp_nodelay(true);
  app_.set_event_sink(
      [this](std::string_view event, const std::string& payload) { broadcast(event, payload); });
  routes();
}

bool BrowserHost::bind() {
  port_ = server_.bind_to_any_port("127.0.0.1");
  return port_ > 0;
}

int BrowserHost::run() {
  server_.listen_after_bind();
  return 0;
}

bool BrowserHost::authorized(std::string_view presented) const {
  return presented.size() == token_.size() &&
         sodium_memcmp(presented.data(), token_.data(), token_.size()) == 0;
}

bool BrowserHost::host_allowed(const httplib::Request& req) const {
  // A page of another site that resolves its own name to 127.0.0.1 sends its own Host.
  const std::string host = req.get_header_value("Host");
  const std::string port = std::to_string(port_);
  return host == "127.0.0.1:" + port || host == "localhost:" + port;
}

void BrowserHost::routes() {
  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (host_allowed(req)) return httplib::Server::HandlerResponse::Unhandled;
    res.status = 403;
    return httplib::Server::HandlerResponse::Handled;
  });
  server_.Post(R"(/ipc/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
    serve_invoke(req, res);
  });
  server_.Get("/events", [this](const httplib::Request& req, httplib::Response& res) {
    if (!authorized(req.get_param_value("token"))) {
      res.status = 401;
      return;
    }
    serve_events(res);
  });
  server_.Get(R"(/.*)",
              [](const httplib::Request& req, httplib::Response& res) { serve_asset(req, res); });
}

void BrowserHost::serve_invoke(const httplib::Request& req, httplib::Response& res) {
  const std::string header = req.get_header_value("Authorization");
  constexpr std::string_view kBearer = "Bearer ";
  if (!header.starts_with(kBearer) ||
      !authorized(std::string_view(header).substr(kBearer.size()))) {
    res.status = 401;
    return;
  }
  auto answer = std::make_shared<std::promise<Outcome>>();
  auto future = answer->get_future();
  bridge_.handle_invoke(req.matches[1].str(), req.body,
                        [answer](Outcome outcome) { answer->set_value(std::move(outcome)); });
  const Outcome outcome = future.get();
  if (outcome.ok) {
    res.set_content(outcome.body, "application/json");
  } else {
    res.status = 400;
    res.set_content(to_json_text(json(outcome.body)), "application/json");
  }
}

void BrowserHost::serve_events(httplib::Response& res) {
  auto subscriber = std::make_shared<Subscriber>();
  subscriber->queue.push_back(": connected\n\n");
  {
    std::lock_guard lock(subscribers_mutex_);
    subscribers_.push_back(subscriber);
  }
  res.set_header("Cache-Control", "no-store");
  res.set_chunked_content_provider(
      "text/event-stream",
      [subscriber](std::size_t, httplib::DataSink& sink) {
        std::unique_lock lock(subscriber->mutex);
        subscriber->ready.wait_for(lock, kKeepAlive, [&] { return !subscriber->queue.empty(); });
        std::string chunk;
        while (!subscriber->queue.empty()) {
          chunk += subscriber->queue.front();
          subscriber->queue.pop_front();
        }
        lock.unlock();
        // A comment line every few seconds finds streams whose page has gone.
        if (chunk.empty()) chunk = ":\n\n";
        return sink.write(chunk.data(), chunk.size());
      },
      [this, subscriber](bool) {
        std::lock_guard lock(subscribers_mutex_);
        subscribers_.remove(subscriber);
      });
}

void BrowserHost::broadcast(std::string_view event, const std::string& payload) {
  const std::string message = wv::format("event: {}\ndata: {}\n\n", event, payload);
  std::lock_guard lock(subscribers_mutex_);
  for (const auto& subscriber : subscribers_) {
    {
      std::lock_guard inner(subscriber->mutex);
      subscriber->queue.push_back(message);
    }
    subscriber->ready.notify_one();
  }
}

void BrowserHost::serve_asset(const httplib::Request& req, httplib::Response& res) {
  const Asset* asset = find_asset(req.path);
  if (!asset) {
    res.status = 404;
    return;
  }
  const std::string type(asset->content_type);
  const bool html = asset->path == "/index.html";
  res.set_header("Cache-Control", html ? "no-cache" : "max-age=31536000, immutable");
  if (req.get_header_value("Accept-Encoding").find("br") != std::string::npos) {
    res.set_header("Content-Encoding", "br");
    res.set_content(reinterpret_cast<const char*>(asset->brotli.data()), asset->brotli.size(),
                    type);
    return;
  }
  if (auto plain = decompress(*asset)) {
    res.set_content(std::move(*plain), type);
  } else {
    res.status = 500;
  }
}

}  // namespace wv
