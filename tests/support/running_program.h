#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "support/fixture.h"
#include "support/ports.h"
#include "support/process.h"

namespace wv::test {

// The built program in a temporary home without a display: the plug-in server on a free port and
// the page served by the browser host, both on 127.0.0.1.
class RunningProgram {
 public:
  RunningProgram() {
    const auto data = data_dir();
    std::filesystem::create_directories(data);
    plugin_port = free_port();
    std::ofstream(data / "config.json") << "{\"server_port\": " << plugin_port << "}";
    program_ = std::make_unique<Program>(
        std::map<std::string, std::string>{{"HOME", home_.path().string()},
                                           {"XDG_DATA_HOME", (home_.path() / "data").string()},
                                           {"XDG_CONFIG_HOME", (home_.path() / "config").string()},
                                           {"DISPLAY", ""},
                                           {"WAYLAND_DISPLAY", ""}});
    const std::string listening =
        "HTTP server listening on 127.0.0.1:" + std::to_string(plugin_port);
    constexpr std::string_view kPage = "[Wirevane] page at http://127.0.0.1:";
    constexpr std::string_view kToken = "/#token=";
    // A loaded machine can take a while to start a process; this only bounds the wait.
    constexpr auto kStart = std::chrono::seconds(30);
    started_ = program_->wait_for_line(listening, kStart) &&
               program_->wait_for_line(std::string(kToken), kStart);
    if (!started_) return;
    const std::string& err = program_->stderr_text();
    const std::size_t page = err.find(kPage) + kPage.size();
    const std::size_t token = err.find(kToken, page);
    page_port = static_cast<std::uint16_t>(std::stoi(err.substr(page, token - page)));
    this->token = err.substr(token + kToken.size(), 64);
  }

  bool started() const { return started_; }
  Program& program() { return *program_; }
  // Where the program keeps its database.
  std::filesystem::path data_dir() const { return home_.path() / "data" / "com.wirevane.app"; }

  std::uint16_t plugin_port = 0;
  std::uint16_t page_port = 0;
  std::string token;

 private:
  TempDir home_;
  std::unique_ptr<Program> program_;
  bool started_ = false;
};

// A line, or any text, `times` over: headers and bodies of hostile sizes.
inline std::string repeated(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// A request as sent on the wire: the request line, Host for the port, the extra header lines
// (each ending in "\r\n"), and the body with its length.
inline std::string raw_request(std::string_view method, std::string_view target, std::uint16_t port,
                               std::string_view headers = "", std::string_view body = "") {
  std::string text = std::string(method) + " " + std::string(target) +
                     " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
                     std::string(headers);
  if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "\r\n" + std::string(body);
}

// The first answer of a raw reply: its status, its head and whether it asks to close.
struct RawAnswer {
  int status = 0;
  std::string head;
  bool closes = false;
};

inline RawAnswer first_answer(const std::string& reply) {
  RawAnswer answer;
  if (!reply.starts_with("HTTP/1.1 ") || reply.size() < 12) return answer;
  answer.status = std::stoi(reply.substr(9, 3));
  answer.head = reply.substr(0, reply.find("\r\n\r\n"));
  answer.closes = answer.head.find("\r\nConnection: close") != std::string::npos;
  return answer;
}

}  // namespace wv::test
