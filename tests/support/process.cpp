/*
 * Starts the program under test as a child with a merged environment, stdout sent to /dev/null and
 * stderr sent into a pipe. It then reads that pipe into err_ only when a wait method asks.
 * wait_for and wait_for_line poll the pipe against one deadline. wait_exit and kill reap the child
 * and set pid_ to -1, so any later kill, including the destructor's, does nothing.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace wv::test {

std::filesystem::path Program::binary() {
  const char* bin = std::getenv("WIREVANE_BIN");
  return bin ? bin : "build/wirevane";
}

Program::Program(const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> merged;
  // Entries are gathered in a map so that a given key replaces the inherited value instead of
  // appearing twice.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) merged[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [key, value] : env) merged[key] = value;
  std::vector<std::string> entries;
  for (const auto& [key, value] : merged) entries.push_back(key + "=" + value);
  // envp points into the strings of entries, which must stay alive until posix_spawn returns.
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int fds[2];
  // Both ends are close-on-exec; the dup2 onto fd 2 clears that flag on the child's copy only, so
  // stderr is the one pipe end the child keeps.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string path = binary().string();
  char* argv[] = {path.data(), nullptr};
  const int rc = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets a read see end of file once the child's stderr closes.
  close(fds[1]);
  err_fd_ = fds[0];
  if (rc != 0) throw std::runtime_error("could not start " + path);
}

Program::~Program() {
  kill();
  if (err_fd_ >= 0) close(err_fd_);
}

bool Program::wait_for(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (err_.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd pfd{err_fd_, POLLIN, 0};
    // A timeout or an interrupted poll loops back to recheck the deadline.
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(err_fd_, buffer, sizeof buffer);
    // At end of file no more text can arrive, so the answer rests on what has already been read.
    if (n <= 0) return err_.find(text) != std::string::npos;
    err_.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

bool Program::wait_for_line(const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The limit is passed whole, but the loop below still stops at the deadline taken before it.
  if (!wait_for(text, limit)) return false;
  const std::size_t at = err_.find(text);
  // The search for a newline starts at the match, so an earlier line's end does not count.
  while (err_.find('\n', at) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd pfd{err_fd_, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(err_fd_, buffer, sizeof buffer);
    if (n <= 0) return false;
    err_.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<int> Program::wait_exit(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      wait_for("\x01", std::chrono::milliseconds(50));  // drain what is left in the pipe
      // A signal death is reported shell style: SIGKILL, signal 9, gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

void Program::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  // The blocking wait reaps the child so it does not linger as a zombie.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace wv::test
