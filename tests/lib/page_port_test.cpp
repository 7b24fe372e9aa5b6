#include "lib/page_port.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/fixture.h"

namespace wv {
namespace {

struct KeptCase {
  const char* text;
  std::optional<std::uint16_t> port;
};

TEST(PagePort, ReadsBackOnlyAPort) {
  test::TempDir dir;
  EXPECT_EQ(read_page_port(dir.path()), std::nullopt);
  write_page_port(dir.path(), 41234);
  EXPECT_EQ(read_page_port(dir.path()), 41234);

  const KeptCase cases[] = {
      {"1", 1},
      {"65535", 65535},
      {"0", std::nullopt},
      {"65536", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+80", std::nullopt},
      {" 80", std::nullopt},
      {"80\n", std::nullopt},
      {"80x", std::nullopt},
  };
  for (const auto& c : cases) {
    std::ofstream(page_port_file(dir.path()), std::ios::trunc) << c.text;
    EXPECT_EQ(read_page_port(dir.path()), c.port) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace wv
