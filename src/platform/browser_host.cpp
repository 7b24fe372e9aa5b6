#include "platform/browser_host.h"

#include "lib/format.h"
#include "platform/assets.h"
#include "platform/page_calls.h"

namespace wv {
namespace {

bool is_invoke(const HttpRequest& request, std::string_view path) {
  return request.method == "POST" && path.size() > kInvokePrefix.size() &&
         path.starts_with(kInvokePrefix);
}

bool is_events(const HttpRequest& request, std::string_view path) {
  return request.method == "GET" && path == "/events";
}

// Every answer to a page call or stream carries this mark: a page left open on an address that
// another program took since tells that program's answers from ours, whatever they hold.
HttpReply marked(HttpReply reply) {
  reply.headers.push_back({std::string(kAnswerMark), "1"});
  return reply;
}

}  // namespace

BrowserHost::BrowserHost(App& app, Bridge& bridge)
    : app_(app), bridge_(bridge), token_(random_key()) {
  app_.set_event_sink(
      [this](std::string_view event, const std::string& payload) { broadcast(event, payload); });
}

bool BrowserHost::bind(std::uint16_t wanted) {
  // Any failure on the wanted port (in use, refused to this user) leaves the choice to the system.
  const bool wanted_bound = wanted != 0 && !server_.bind(wanted);
  if (!wanted_bound && server_.bind(0)) return false;
  port_ = server_.port();
  return true;
}

int BrowserHost::run() {
  server_.serve();
  return 0;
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
    if (!bearer_matches(head.header("Authorization").value_or(""), token_)) {
      return Screening::refuse(marked(HttpReply::closing(401)));
    }
    return Screening::allow(kInvokeBodyLimit);
  }
  if (is_events(head, path)) {
    const auto query = head.query();
    const auto token = query.find("token");
    if (token == query.end() || !key_matches(token->second, token_))
      return Screening::refuse(marked(HttpReply::closing(401)));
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
  return marked(HttpReply::closing(status));
}

void BrowserHost::serve_invoke(HttpRequest request, Respond respond) {
  const std::string name = request.path().substr(kInvokePrefix.size());
  auto args = invoke_arguments(request.header("Content-Encoding").value_or("identity"),
                               std::move(request.body));
  if (const int* refused = std::get_if<int>(&args)) return respond(marked(HttpReply(*refused)));
  bridge_.handle_invoke(
      name, std::get<std::string>(args), [respond = std::move(respond)](Outcome outcome) {
        auto answer = invoke_answer(std::move(outcome));
        respond(marked(HttpReply(answer.status, {{"Content-Type", "application/json"}},
                                 std::move(answer.body))));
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
  respond(marked(std::move(reply)));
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
