#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace wv::test {

// The built program as a child process, with the environment changed as given and its standard
// error read through a pipe. Killed when the object goes.
class Program {
 public:
  explicit Program(const std::map<std::string, std::string>& env);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Reads standard error until it holds the text or the time is up; answers whether it does.
  bool wait_for(const std::string& text,
                std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Like wait_for, and then until the line that holds the text has ended.
  bool wait_for_line(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Waits for the process to end; answers its exit status, or nothing after the time limit.
  std::optional<int> wait_exit(std::chrono::milliseconds limit = std::chrono::seconds(10));
  void kill();

  const std::string& stderr_text() const { return err_; }
  pid_t pid() const { return pid_; }

  // The program under test: $WIREVANE_BIN, set by the test runner.
  static std::filesystem::path binary();

 private:
  pid_t pid_ = -1;
  int err_fd_ = -1;
  std::string err_;
};

}  // namespace wv::test
