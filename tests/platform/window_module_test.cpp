#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/running_program.h"

namespace wv {
namespace {

std::string mapped_files(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::ostringstream text;
  text << maps.rdbuf();
  return text.str();
}

// Without a display the window toolkit is never loaded: its libraries alone would hold more
// resident memory than the whole program at rest.
TEST(WindowModuleTest, ProgramWithoutDisplayLeavesTheWindowLibrariesUnloaded) {
  test::RunningProgram program;
  ASSERT_TRUE(program.started()) << program.program().stderr_text();
  const std::string maps = mapped_files(program.program().pid());
  ASSERT_NE(maps.find("libsqlite3"), std::string::npos);
  for (const char* library : {"libwirevane-window", "libwebkit2gtk", "libgtk-3"}) {
    EXPECT_EQ(maps.find(library), std::string::npos) << library;
  }
}

}  // namespace
}  // namespace wv
