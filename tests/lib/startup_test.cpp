/*
 * Starts the program as a child process with HOME and the XDG data and config directories inside a
 * temporary directory and no display, then checks what it creates, logs and serves. Each test
 * first seeds the data directory, with a config.json naming a port or a page_port file, then reads
 * the program's stderr and, where a server is up, asks it over HTTP. page_port pulls the page's
 * port out of the logged page address. Fatal cases expect exit status 1 together with their
 * message.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <memory>

#include "support/fixture.h"
#include "support/ports.h"
#include "support/process.h"

namespace wv {
namespace {

class StartupTest : public ::testing::Test {
 protected:
  // Both display variables are set empty so the program runs without a desktop session, and all
  // its files land under the temporary home.
  std::map<std::string, std::string> env() const {
    return {{"HOME", home_.path().string()},
            {"XDG_DATA_HOME", (home_.path() / "data").string()},
            {"XDG_CONFIG_HOME", (home_.path() / "config").string()},
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""}};
  }
  // Where the program keeps its database, config.json and page_port, below XDG_DATA_HOME.
  std::filesystem::path data_dir() const { return home_.path() / "data" / "com.wirevane.app"; }

  test::TempDir home_;
};

TEST_F(StartupTest, FirstStartCreatesThePrivateDataDirectoryAndTheDatabase) {
  test::Program program(env());
  // The default port may be in use on a busy machine; either way setup has run by then.
  ASSERT_TRUE(program.wait_for("127.0.0.1:7823")) << program.stderr_text();
  struct stat info {};
  ASSERT_EQ(stat(data_dir().c_str(), &info), 0);
  // Only the owner may read, write or enter the directory.
  EXPECT_EQ(info.st_mode & 0777, 0700);
  EXPECT_TRUE(std::filesystem::exists(data_dir() / "wirevane.db"));
  // A first start writes no config file.
  EXPECT_FALSE(std::filesystem::exists(data_dir() / "config.json"));
}

TEST_F(StartupTest, ListensOnTheConfiguredPortOnce) {
  std::filesystem::create_directories(data_dir());
  const auto port = test::free_port();
  // The config names a port known to be free, so the listening line can be awaited for that exact
  // port.
  std::ofstream(data_dir() / "config.json") << "{\"server_port\": " << port << "}";
  test::Program program(env());
  const std::string line = "[Wirevane] HTTP server listening on 127.0.0.1:" + std::to_string(port);
  ASSERT_TRUE(program.wait_for(line)) << program.stderr_text();
  httplib::Client client("127.0.0.1", port);
  const auto res = client.Get("/ping");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, R"({"app":"wirevane","version":"2.0"})");
  // First and last occurrence coincide only when the listening line appears once, so the server
  // did not start twice.
  EXPECT_EQ(program.stderr_text().find(line), program.stderr_text().rfind(line));
}

// The page's port as the line "[Wirevane] page at http://127.0.0.1:<port>/#token=..." gives it;
// 0 when no such line came.
std::uint16_t page_port(test::Program& program) {
  constexpr std::string_view kPage = "[Wirevane] page at http://127.0.0.1:";
  if (!program.wait_for_line("/#token=")) return 0;
  const std::string& err = program.stderr_text();
  // The port is the text between the prefix and the next '/': "...127.0.0.1:5173/#token=ab" gives
  // 5173.
  const std::size_t at = err.find(kPage) + kPage.size();
  return static_cast<std::uint16_t>(std::stoi(err.substr(at, err.find('/', at) - at)));
}

TEST_F(StartupTest, ThePageKeepsItsPortAcrossStartsAndSaysWhenItIsTaken) {
  std::filesystem::create_directories(data_dir());
  // server_port is the plug-in server's port; a free one keeps the start from failing on a taken
  // port.
  std::ofstream(data_dir() / "config.json") << "{\"server_port\": " << test::free_port() << "}";
  std::uint16_t first = 0;
  {
    test::Program program(env());
    first = page_port(program);
    ASSERT_NE(first, 0) << program.stderr_text();
  }
  {
    test::Program program(env());
    EXPECT_EQ(page_port(program), first) << program.stderr_text();
    EXPECT_EQ(program.stderr_text().find("in use"), std::string::npos);
  }
  // While this holds the page's first port, the second of the two starts checks that the first
  // moved start did not store its new port, since it must still name the first port as taken.
  auto holder = std::make_unique<test::HeldPort>(first);
  ASSERT_TRUE(holder->held());
  // Two starts while another program holds the port: each says so, neither keeps its own port.
  for (int start = 0; start < 2; ++start) {
    test::Program program(env());
    const auto moved = page_port(program);
    ASSERT_NE(moved, 0) << program.stderr_text();
    EXPECT_NE(moved, first);
    EXPECT_NE(program.stderr_text().find("(port " + std::to_string(first) +
                                         " of the first start is in use: at this new address the "
                                         "page starts without its stored settings until that "
                                         "port is free again)"),
              std::string::npos)
        << program.stderr_text();
  }
  holder.reset();
  // Free again, the port of the first start is the page's address again.
  test::Program program(env());
  EXPECT_EQ(page_port(program), first) << program.stderr_text();
  EXPECT_EQ(program.stderr_text().find("in use"), std::string::npos) << program.stderr_text();
}

// A name for failure messages and a function that creates page_port in one unreadable form.
struct UnreadablePortCase {
  const char* name;
  std::function<void(const std::filesystem::path& file)> make;
};

TEST_F(StartupTest, APagePortFileThatCannotBeReadIsNamedAndLeftAsItIs) {
  std::filesystem::create_directories(data_dir());
  std::ofstream(data_dir() / "config.json") << "{\"server_port\": " << test::free_port() << "}";
  const auto file = data_dir() / "page_port";
  // Text without a number, a number above 65535, a symbolic link to a file that does hold a free
  // port, and a directory; the link is reported even though its target is valid.
  const UnreadablePortCase cases[] = {
      {"no port", [](const auto& f) { std::ofstream(f) << "port 8080"; }},
      {"out of range", [](const auto& f) { std::ofstream(f) << "70000\n"; }},
      {"link",
       [&](const auto& f) {
         std::ofstream(home_.path() / "port") << test::free_port();
         std::filesystem::create_symlink(home_.path() / "port", f);
       }},
      {"folder", [](const auto& f) { std::filesystem::create_directory(f); }},
  };
  for (const auto& c : cases) {
    // remove_all clears what the last case left, a directory included.
    std::filesystem::remove_all(file);
    c.make(file);
    // symlink_status does not follow links, so the link case records a link and not its target's
    // type.
    const auto before = std::filesystem::symlink_status(file).type();
    const auto text = [&] {
      // A directory has no text; for the link, reading follows it to the target's contents.
      if (std::filesystem::is_directory(file)) return std::string();
      std::ifstream in(file);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string held = text();
    test::Program program(env());
    ASSERT_NE(page_port(program), 0) << c.name << ": " << program.stderr_text();
    EXPECT_NE(program.stderr_text().find("/#token="), std::string::npos) << c.name;
    EXPECT_NE(program.stderr_text().find(" (" + file.string() + " cannot be read: "),
              std::string::npos)
        << c.name << ": " << program.stderr_text();
    // The program neither replaces nor rewrites the file: its type and text are the same after the
    // start.
    EXPECT_EQ(std::filesystem::symlink_status(file).type(), before) << c.name;
    EXPECT_EQ(text(), held) << c.name;
  }
  // Mended, it is read again.
  std::filesystem::remove_all(file);
  const auto port = test::free_port();
  // Surrounding spaces and a trailing newline are accepted, and the page then takes exactly that
  // port.
  std::ofstream(file) << "  " << port << "\n";
  test::Program program(env());
  EXPECT_EQ(page_port(program), port) << program.stderr_text();
  EXPECT_EQ(program.stderr_text().find("cannot be read"), std::string::npos);
}

TEST_F(StartupTest, APagePortNamingThePluginServersPortIsLeftToTheServer) {
  std::filesystem::create_directories(data_dir());
  const auto server = test::free_port();
  std::ofstream(data_dir() / "config.json") << "{\"server_port\": " << server << "}";
  const auto file = data_dir() / "page_port";
  // page_port names the very port config.json gives the plug-in server.
  std::ofstream(file) << server << "\n";
  test::Program program(env());
  const auto page = page_port(program);
  ASSERT_NE(page, 0) << program.stderr_text();
  EXPECT_NE(page, server);
  EXPECT_NE(
      program.stderr_text().find(" (" + file.string() + " holds port " + std::to_string(server) +
                                 ", the plug-in server's: the page takes a free port, "
                                 "without its stored settings, until the file holds "
                                 "another port or is removed)"),
      std::string::npos)
      << program.stderr_text();
  // Both servers run: the plug-in's on its port, the page on the free one.
  ASSERT_TRUE(program.wait_for("HTTP server listening on 127.0.0.1:" + std::to_string(server)))
      << program.stderr_text();
  const auto ping = httplib::Client("127.0.0.1", server).Get("/ping");
  ASSERT_TRUE(ping);
  EXPECT_EQ(ping->status, 200);
  const auto index = httplib::Client("127.0.0.1", page).Get("/");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  std::ifstream in(file);
  // The file still holds the server's port, byte for byte.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::to_string(server) + "\n");
}

// A setup that makes startup fail, given the data directory and the held port, and a fragment
// stderr must contain.
struct FatalCase {
  const char* name;
  std::function<void(const std::filesystem::path& data_dir, std::uint16_t port)> prepare;
  std::string message;
};

TEST_F(StartupTest, FatalFailuresEndTheProcessWithTheirMessage) {
  const auto port = test::free_port();
  // Bound for the whole test, so the "port in use" case finds the port taken.
  httplib::Server holder;
  ASSERT_TRUE(holder.bind_to_port("127.0.0.1", port));
  const FatalCase cases[] = {
      {"data directory is a file",
       [](const auto& dir, auto) {
         std::filesystem::create_directories(dir.parent_path());
         // The data directory's path is made a regular file, so setup cannot use it as a
         // directory.
         std::ofstream(dir) << "x";
       },
       "error while running setup: "},
      {"database is not a database",
       [](const auto& dir, auto) {
         std::filesystem::create_directories(dir);
         // 4096 'x' bytes carry no SQLite header, which gives SQLite's "file is not a database".
         std::ofstream(dir / "wirevane.db") << std::string(4096, 'x');
       },
       "failed to open database: file is not a database"},
      {"port in use",
       [](const auto& dir, auto p) {
         std::filesystem::create_directories(dir);
         std::ofstream(dir / "config.json") << "{\"server_port\": " << p << "}";
       },
       "failed to bind to 127.0.0.1:" + std::to_string(port) + ": Address already in use"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty data tree, so the previous case's file does not carry over.
    std::filesystem::remove_all(home_.path() / "data");
    c.prepare(data_dir(), port);
    test::Program program(env());
    // Exit status 1 with the message and no listening line: the server never came up.
    EXPECT_EQ(program.wait_exit(), 1) << c.name;
    EXPECT_NE(program.stderr_text().find(c.message), std::string::npos)
        << c.name << ": " << program.stderr_text();
    EXPECT_EQ(program.stderr_text().find("HTTP server listening"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace wv
