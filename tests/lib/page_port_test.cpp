/*
 * Checks the page port file kept in a folder: write_page_port stores a port, and read_page_port
 * returns a port plus an unreadable note. A missing file gives neither. A file whose text is not a
 * port, or a path that is a link or a folder, gives no port and a note.
 */
#include "lib/page_port.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "support/fixture.h"

namespace wv {
namespace {

// Text to write and the port expected back, or nullopt where the text must be refused.
struct KeptCase {
  const char* text;
  std::optional<std::uint16_t> port;
};

TEST(PagePort, ReadsBackOnlyAPort) {
  test::TempDir dir;
  EXPECT_EQ(read_page_port(dir.path()).port, std::nullopt);
  EXPECT_EQ(read_page_port(dir.path()).unreadable, std::nullopt);
  write_page_port(dir.path(), 41234);
  EXPECT_EQ(read_page_port(dir.path()).port, 41234);

  // Whitespace around the digits is allowed, but a sign, an inner space, trailing letters, zero
  // and values above 65535 are refused.
  const KeptCase cases[] = {
      {"1", 1},
      {"65535", 65535},
      {" 80", 80},
      {"80\n", 80},
      {"\t80 \r\n", 80},
      {"0", std::nullopt},
      {"65536", std::nullopt},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"-1", std::nullopt},
      {"+80", std::nullopt},
      {"8 0", std::nullopt},
      {"80x", std::nullopt},
  };
  for (const auto& c : cases) {
    // Truncating overwrites the text left by the previous case.
    std::ofstream(page_port_file(dir.path()), std::ios::trunc) << c.text;
    const auto kept = read_page_port(dir.path());
    EXPECT_EQ(kept.port, c.port) << '"' << c.text << '"';
    // A file that holds no port says so, where a missing one does not.
    EXPECT_EQ(kept.unreadable.has_value(), !c.port) << '"' << c.text << '"';
  }
}

struct UnreadableCase {
  const char* name;
  std::function<void(const std::filesystem::path& file, const std::filesystem::path& beside)> make;
};

TEST(PagePort, AFileThatIsNotARegularOneIsNotReadAndSaysSo) {
  // A link is refused even when its target holds a valid port.
  const UnreadableCase cases[] = {
      {"link to a port file",
       [](const auto& file, const auto& beside) {
         std::ofstream(beside) << "8080";
         std::filesystem::create_symlink(beside, file);
       }},
      {"link leading nowhere",
       [](const auto& file, const auto& beside) { std::filesystem::create_symlink(beside, file); }},
      {"folder", [](const auto& file, const auto&) { std::filesystem::create_directory(file); }},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    c.make(page_port_file(dir.path()), dir.path() / "elsewhere");
    const auto kept = read_page_port(dir.path());
    EXPECT_EQ(kept.port, std::nullopt) << c.name;
    EXPECT_TRUE(kept.unreadable.has_value()) << c.name;
  }
}

}  // namespace
}  // namespace wv
