/*
 * Checks how the server port is read, both from config text and from config.json in a directory.
 * Any text that is not a single JSON object with a whole-number server_port in range, and any file
 * that cannot be read, gives the fallback port.
 */
#include "lib/config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/fixture.h"

namespace wv {
namespace {

struct PortCase {
  const char* text;
  std::uint16_t port;
};

TEST(ServerPort, ReadsOnlyWholeNumbersInRange) {
  // Accepted are integers from 1024 to 65535, with extra keys or surrounding whitespace.
  // Everything else gives 7823: a value out of range, a negative, a whole-valued float such as
  // 8080.0 or 8e3, a string, null, the wrong key, an array, empty text, a leading byte-order mark,
  // trailing text, and a number beyond 64 bits.
  const PortCase cases[] = {
      {R"({"server_port": 8080})", 8080},
      {R"({"server_port": 8080, "theme": "dark"})", 8080},
      {R"({"server_port": 1024})", 1024},
      {R"({"server_port": 65535})", 65535},
      {" \n{\"server_port\": 9000}\n\t", 9000},
      {R"({"server_port": 1023})", 7823},
      {R"({"server_port": 65536})", 7823},
      {R"({"server_port": -1})", 7823},
      {R"({"server_port": 8080.0})", 7823},
      {R"({"server_port": 8e3})", 7823},
      {R"({"server_port": "8080"})", 7823},
      {R"({"server_port": null})", 7823},
      {R"({"port": 8080})", 7823},
      {"[8080]", 7823},
      {"", 7823},
      {"\xEF\xBB\xBF{\"server_port\": 8080}", 7823},
      {R"({"server_port": 8080} x)", 7823},
      {R"({"server_port": 8080}{})", 7823},
      {R"({"server_port": 99999999999999999999999})", 7823},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(server_port_from_text(c.text), c.port) << c.text;
  }
}

TEST(ServerPort, FileProblemsGiveTheDefault) {
  test::TempDir dir;
  // No config.json exists yet.
  EXPECT_EQ(read_server_port(dir.path()), DEFAULT_SERVER_PORT);

  // A byte that is not valid UTF-8 inside a string makes the file unreadable as JSON.
  std::ofstream(dir.path() / "config.json") << "{\"server_port\": \"\xFF\"}";
  EXPECT_EQ(read_server_port(dir.path()), DEFAULT_SERVER_PORT);

  std::ofstream(dir.path() / "config.json", std::ios::trunc) << R"({"server_port": 8123})";
  EXPECT_EQ(read_server_port(dir.path()), 8123);

  std::filesystem::remove(dir.path() / "config.json");
  // A directory named config.json cannot be read as a file.
  std::filesystem::create_directory(dir.path() / "config.json");
  EXPECT_EQ(read_server_port(dir.path()), DEFAULT_SERVER_PORT);
}

}  // namespace
}  // namespace wv
