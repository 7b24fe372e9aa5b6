/*
 * Tests the file commands read_text_file, open_url and reveal_in_explorer through a command
 * fixture. read_text_file must answer a file's bytes unchanged as a JSON string, and on failure an
 * error that starts with the path as passed. open_url must refuse the schemes and paths listed.
 * reveal_in_explorer runs with a temporary desktop setup whose folder handler is /bin/true and
 * whose session bus address names a missing socket, and must answer null.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/fixture.h"
#include "support/scoped_env.h"

namespace wv::test {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  // Writes in binary mode so CRLF and BOM bytes reach the file as given. The temporary stream
  // closes at the end of the statement, so the file is complete before its path is returned.
  std::string put(const std::string& name, const std::string& bytes) {
    const auto path = fx_.dir() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  Outcome read(const std::string& path) {
    return fx_.invoke("read_text_file", json{{"path", path}}.dump());
  }

  CommandFixture fx_;
};

TEST_F(FilesTest, ReadsTextUnchanged) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.h", ""},
      {"bom.h", "\xEF\xBB\xBF#pragma once\n"},
      {"crlf.cpp", "a\r\nb\r\n"},
      {"wide.h", "// Grüße 🔧\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = read(put(c.name, c.bytes));
    ASSERT_TRUE(outcome.ok) << c.name << ": " << outcome.body;
    // The answer is a JSON string, so parsing it must give back the exact bytes, including the
    // BOM, \r and multibyte characters.
    EXPECT_EQ(parse_json(outcome.body), c.bytes) << c.name;
  }
}

TEST_F(FilesTest, FailuresNameThePathAsGiven) {
  const std::string folder = fx_.dir().string();
  const std::string missing = folder + "/no such file.h";
  const std::string latin1 = put("latin1.h", "caf\xE9\n");
  // The NUL is in the path, not the file: the name is the written file, then a NUL, then ".txt",
  // and the error must say the name held a NUL.
  const std::string with_nul = put("real.h", "x") + std::string(1, '\0') + ".txt";
  // Nothing writes to the pipe: a read that waited for it would never end.
  const std::string pipe = (fx_.dir() / "pipe.h").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Sparse, so it costs no disk.
  const std::string huge = put("huge.cpp", "");
  // One byte over 64 * 1024 * 1024, the smallest size the limit must refuse.
  std::filesystem::resize_file(huge, 64 * 1024 * 1024 + 1);
  // Empty and relative paths fail at argument checking, so their message quotes the JSON value
  // instead of starting with the path.
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {missing, missing + ": No such file or directory (os error 2)"},
      {folder, folder + ": Is a directory (os error 21)"},
      {"",
       "invalid args `path` for command `read_text_file`: invalid value: string \"\", "
       "expected an absolute path"},
      {"latin1.h",
       "invalid args `path` for command `read_text_file`: invalid value: string \"latin1.h\", "
       "expected an absolute path"},
      {latin1, latin1 + ": stream did not contain valid UTF-8"},
      {with_nul, with_nul + ": file name contained an unexpected NUL byte"},
      {pipe, pipe + ": not a regular file"},
      {"/dev/zero", "/dev/zero: not a regular file"},
      {huge, huge + ": file is larger than 64 MiB"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = read(c.path);
    EXPECT_FALSE(outcome.ok) << c.path;
    EXPECT_EQ(outcome.body, c.error);
  }
}

TEST_F(FilesTest, OpenUrlRefusesAddressesThatCouldStartAProgram) {
  // Each entry is either a local program, a path, or a scheme outside http, https, mailto and tel;
  // the empty string is refused too.
  const char* refused[] = {
      "file:///usr/bin/xterm", "/usr/bin/xterm",      "javascript:alert(1)",
      "smb://host/share",      "application.desktop", "",
      "ftp://example.com/",
  };
  for (const char* url : refused) {
    EXPECT_EQ(fx_.error("open_url", json{{"url", url}}.dump()),
              "Only http, https, mailto and tel addresses can be opened")
        << url;
  }
}

// A desktop whose folder handler is a program that does nothing, and no file manager on a bus.
class RevealTest : public ::testing::Test {
 protected:
  // Points the XDG data and config homes into a temporary home, and the bus address at a socket
  // that is never created. The mimeapps default for inode/directory is then the quiet-files entry,
  // whose Exec is /bin/true.
  RevealTest()
      : data_env_("XDG_DATA_HOME", (home_.path() / "data").string()),
        config_env_("XDG_CONFIG_HOME", (home_.path() / "config").string()),
        bus_env_("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home_.path() / "no-bus").string()) {
    std::filesystem::create_directories(home_.path() / "data" / "applications");
    std::filesystem::create_directories(home_.path() / "config");
    std::ofstream(home_.path() / "data" / "applications" / "quiet-files.desktop")
        << "[Desktop Entry]\nType=Application\nName=Quiet Files\nExec=/bin/true %U\n"
           "MimeType=inode/directory;\n";
    std::ofstream(home_.path() / "config" / "mimeapps.list")
        << "[Default Applications]\ninode/directory=quiet-files.desktop\n";
  }

  // Declared before the ScopedEnv members, so the folder exists before the variables point into
  // it. Members are destroyed in reverse order, so the variables are restored before the folder is
  // removed.
  TempDir home_;
  ScopedEnv data_env_;
  ScopedEnv config_env_;
  ScopedEnv bus_env_;
  // Constructed last, after the variables are set, and destroyed first.
  CommandFixture fx_;
};

TEST_F(RevealTest, AnswersNullOnceTheFolderHandlerStarts) {
  std::ofstream(fx_.dir() / "with blanks.h") << "x";
  const std::string paths[] = {
      (fx_.dir() / "with blanks.h").string(),
      (fx_.dir() / "no such folder" / "gone.h").string(),
      "relative/missing.h",
  };
  // A missing file, a missing folder and a relative path must also answer null: the command's
  // answer does not depend on the path existing.
  for (const auto& path : paths) {
    EXPECT_TRUE(fx_.ok("reveal_in_explorer", json{{"path", path}}.dump()).is_null()) << path;
  }
}

}  // namespace
}  // namespace wv::test
