#include "platform/browser_host.h"

#include <sodium.h>

#include "lib/format.h"
#include "lib/json.h"
#include "platform/assets.h"
#include "platform/gunzip.h"

namespace wv {
namespace {

// Larger than any argument the page sends (a whole header and implementation text, an import
// folder's files), small enough that no call can take the memory of the machine.
constexpr std::size_t kInvokeBodyLimit = 64 * 1024 * 1024;
constexpr std::string_view kInvokePrefix = "/ipc/";

std::string random_token() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

bool is_invoke(const HttpRequest& request, std::string_view path) {
  return request.method == "POST" && path.size() > kInvokePrefix.size() &&
         path.starts_with(kInvokePrefix);
}

bool is_events(const HttpRequest& request, std::string_view path) {
  return request.method == "GET" && path == "/events";
}

}  // namespace

BrowserHost::BrowserHost(App& app, Bridge& bridge) : app_(app), bridge_(bridge) {
  if (sodium_init() < 0) throw Error("libsodium could not start");
  token_ = random_token();
  app_.set_event_sink(
      [this](std::string_view event, const std::string& payload) { broadcast(event, payload); });
}

bool BrowserHost::bind() {
  if (server_.bind(0)) return false;
  port_ = server_.port();
  return true;
}

int BrowserHost::run() {
  server_.serve();
  return 0;
}

bool BrowserHost::authorized(std::string_view presented) const {
  return presented.size() == token_.size() &&
         sodium_memcmp(presented.data(), token_.data(), token_.size()) == 0;
}

bool BrowserHost::host_allowed(const HttpRequest& head) const {
  // A page of another site that resolves its own name to 127.0.0.1 sends its own Host.
  const auto host = head.header("Host");
  const std::string port = std::to_string(port_);
  return host == "127.0.0.1:" + port || host == "localhost:" + port;
}

// Host and token are checked on the head alone: a refused call closes the connection with its
// body unread, however long it claims to be.
HttpService::Screening BrowserHost::screen(const HttpRequest& head) {
  if (!host_allowed(head)) return Screening::refuse(HttpReply::closing(403));
  const std::string path = head.path();
  if (is_invoke(head, path)) {
    constexpr std::string_view kBearer = "Bearer ";
    const std::string_view header = head.header("Authorization").value_or("");
    if (!header.starts_with(kBearer) || !authorized(header.substr(kBearer.size()))) {
      return Screening::refuse(HttpReply::closing(401));
    }
    return Screening::allow(kInvokeBodyLimit);
  }
  if (is_events(head, path)) {
    const auto query = head.query();
    const auto token = query.find("token");
    if (token == query.end() || !authorized(token->second))
      return Screening::refuse(HttpReply::closing(401));
  }
  // Nothing else takes a body.
  return Screening::allow(0);
}

void BrowserHost::handle(HttpRequest request, Respond respond) {
  const std::string path = request.path();
  if (is_invoke(request, path)) {
    serve_invoke(std::move(request), std::move(respond));
  } else if (is_events(request, path)) {
    serve_events(std::move(respond));
  } else if (request.method == "GET" || request.method == "HEAD") {
    respond(serve_asset(request));
  } else {
    respond(HttpReply(404));
  }
}

HttpReply BrowserHost::body_failure(int status, std::string_view) {
  return HttpReply::closing(status);
}

// The page compresses large arguments; the limit holds for their inflated size, so a small
// compressed body cannot grow past it.
void BrowserHost::serve_invoke(HttpRequest request, Respond respond) {
  const std::string name = request.path().substr(kInvokePrefix.size());
  const std::string_view encoding = request.header("Content-Encoding").value_or("identity");
  if (encoding == "gzip") {
    auto inflated = gunzip(request.body, kInvokeBodyLimit);
    if (const auto* failure = std::get_if<InflateFailure>(&inflated)) {
      return respond(HttpReply(*failure == InflateFailure::TooLarge ? 413 : 400));
    }
    request.body = std::move(std::get<std::string>(inflated));
  } else if (encoding != "identity") {
    return respond(HttpReply(415));
  }
  bridge_.handle_invoke(name, request.body, [respond = std::move(respond)](Outcome outcome) {
    const std::vector<HttpHeader> json_type = {{"Content-Type", "application/json"}};
    if (outcome.ok) {
      respond(HttpReply(200, json_type, std::move(outcome.body)));
    } else {
      respond(HttpReply(400, json_type, to_json_text(json(outcome.body))));
    }
  });
}

void BrowserHost::serve_events(Respond respond) {
  auto stream = std::make_shared<EventStream>();
  stream->push(std::make_shared<const std::string>(": connected\n\n"));
  {
    std::lock_guard lock(subscribers_mutex_);
    subscribers_.push_back(stream);
  }
  HttpReply reply(200, {{"Content-Type", "text/event-stream"}, {"Cache-Control", "no-store"}});
  reply.events = std::move(stream);
  respond(std::move(reply));
}

void BrowserHost::broadcast(std::string_view event, const std::string& payload) {
  const auto message =
      std::make_shared<const std::string>(wv::format("event: {}\ndata: {}\n\n", event, payload));
  std::lock_guard lock(subscribers_mutex_);
  subscribers_.remove_if([](const auto& stream) { return stream->closed(); });
  for (const auto& stream : subscribers_) stream->push(message);
}

HttpReply BrowserHost::serve_asset(const HttpRequest& request) {
  const Asset* asset = find_asset(request.path());
  if (!asset) return HttpReply(404);
  const bool html = asset->path == "/index.html";
  HttpReply reply(200, {{"Content-Type", std::string(asset->content_type)},
                        {"Cache-Control", html ? "no-cache" : "max-age=31536000, immutable"}});
  if (request.header("Accept-Encoding").value_or("").find("br") != std::string_view::npos) {
    reply.headers.push_back({"Content-Encoding", "br"});
    reply.body.assign(reinterpret_cast<const char*>(asset->brotli.data()), asset->brotli.size());
    return reply;
  }
  if (auto plain = decompress(*asset)) {
    reply.body = std::move(*plain);
    return reply;
  }
  return HttpReply(500);
}

}  // namespace wv
