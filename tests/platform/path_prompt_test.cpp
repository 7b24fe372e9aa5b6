/*
 * Tests answer_path_prompt, which answers the open dialog's call from a typed path. The fixture is
 * a temporary folder holding an exports folder, a header and a text file. Each case checks the
 * outcome against the dialog's options: a folder or a file, extension filters, one path or a list.
 * It also covers a missing path meaning the dialog was cancelled, and arguments of the wrong JSON
 * type.
 */
#include "platform/path_prompt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "lib/files.h"
#include "support/fixture.h"

namespace wv {
namespace {

namespace fs = std::filesystem;

// The prompt's answer for a path typed into it with the dialog's options.
Outcome prompt(const json& args) {
  std::optional<Outcome> outcome;
  // The resolver stores the outcome; the test expects it to be called before answer_path_prompt
  // returns.
  answer_path_prompt(Invocation{"plugin:dialog|open", args, [&](Outcome o) { outcome = o; }});
  EXPECT_TRUE(outcome.has_value());
  // value_or keeps a missing answer from throwing, so the case fails on its comparisons instead.
  return outcome.value_or(Outcome{false, "no answer"});
}

class PathPromptTest : public ::testing::Test {
 protected:
  // SetUp runs before each test, so every test gets fresh files in its own TempDir.
  void SetUp() override {
    fs::create_directories(root() / "exports");
    write_whole_file(root() / "Player.h", "class APlayer;");
    write_whole_file(root() / "notes.txt", "");
  }
  const fs::path& root() const { return dir_.path(); }
  std::string at(std::string_view name) const { return (root() / name).string(); }

  test::TempDir dir_;
};

const json kFolder = {{"directory", true}, {"multiple", false}, {"title", "Select"}};
const json kHeader = {{"multiple", false},
                      {"filters", {{{"name", "C++ Header"}, {"extensions", {"h", "hpp"}}}}}};

TEST_F(PathPromptTest, AnswersOnlyWhatTheDialogAskedFor) {
  struct Case {
    json options;
    std::string path;
    Outcome expected;
  };
  // A trailing slash and "/../exports/." both resolve to the same folder. A relative path is
  // refused. The filter's message lists the extensions joined by ", ". Empty options accept any
  // existing file. With "multiple" set, the answer is an array of one path. An embedded NUL byte
  // is refused.
  const Case cases[] = {
      {kFolder, at("exports"), {true, json(at("exports")).dump()}},
      {kFolder, at("exports") + "/", {true, json(at("exports")).dump()}},
      {kFolder, at("exports") + "/../exports/.", {true, json(at("exports")).dump()}},
      {kFolder, at("missing"), {false, "No such folder: " + at("missing")}},
      {kFolder, at("Player.h"), {false, "Not a folder: " + at("Player.h")}},
      {kFolder, "exports", {false, "Not a full path (one starting with /): exports"}},
      {kHeader, at("Player.h"), {true, json(at("Player.h")).dump()}},
      {kHeader, at("notes.txt"), {false, "Not a .h, .hpp file: " + at("notes.txt")}},
      {kHeader, at("exports"), {false, "Not a file: " + at("exports")}},
      {kHeader, at("Player.hpp"), {false, "No such file: " + at("Player.hpp")}},
      {json::object(), at("notes.txt"), {true, json(at("notes.txt")).dump()}},
      {{{"multiple", true}}, at("notes.txt"), {true, json::array({at("notes.txt")}).dump()}},
      {kFolder, std::string("/tmp\0x", 6), {false, "file name contained an unexpected NUL byte"}},
  };
  for (const auto& c : cases) {
    const Outcome got = prompt({{"options", c.options}, {"path", c.path}});
    EXPECT_EQ(got.ok, c.expected.ok) << c.path;
    EXPECT_EQ(got.body, c.expected.body) << c.path;
  }
}

// A missing "path", a null "path" and no arguments at all each resolve successfully with the body
// "null".
TEST_F(PathPromptTest, WithoutAPathTheDialogWasCancelled) {
  for (const json& args : {json{{"options", kFolder}},
                           json{{"options", kFolder}, {"path", nullptr}}, json::object()}) {
    const Outcome got = prompt(args);
    EXPECT_TRUE(got.ok) << args;
    EXPECT_EQ(got.body, "null") << args;
  }
}

// A number for the path and a string for "directory" are both refused with a message containing
// "invalid type".
TEST_F(PathPromptTest, MistypedArgumentsAreRefused) {
  const json cases[] = {
      {{"options", kFolder}, {"path", 5}},
      {{"options", {{"directory", "yes"}}}, {"path", at("exports")}},
  };
  for (const auto& args : cases) {
    const Outcome got = prompt(args);
    EXPECT_FALSE(got.ok) << args;
    EXPECT_NE(got.body.find("invalid type"), std::string::npos) << got.body;
  }
}

}  // namespace
}  // namespace wv
