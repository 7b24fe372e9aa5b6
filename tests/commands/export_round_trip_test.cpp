/*
 * Checks that a project exported, imported into a fresh database and exported again gives the same
 * folder tree. Card ids appear in paths and text, so both trees first have each id replaced by its
 * card's title, drawn from both databases. JSON files are then compared structurally by one
 * SameButIds, which lets ids differ only through a single one-to-one mapping shared by all files,
 * and skips times and the directory. Function notes must have taken in the first export's whole
 * page as their notes, and the export's file list is compared with sizes and hashes stripped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "commands/export_fixture.h"

namespace wv {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

fs::path export_project(test::CommandFixture& f, const std::string& project_id,
                        const fs::path& dir) {
  return f.ok("export_project", json{{"projectId", project_id}, {"exportDir", dir.string()}}.dump())
      .get<std::string>();
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text. A replacement that itself contains the searched
  // text, such as "a" becoming "<a>", is therefore not matched again and cannot loop forever.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

// Card ids reach file names, front matter and note links (a re-exported note quotes the first
// export's links too); each id of either database becomes its card's title.
Tree without_card_ids(const Tree& tree, std::initializer_list<const test::CommandFixture*> dbs) {
  // Maps each card id to its title in angle brackets: a card titled Intro gets the label
  // "<Intro>". Ids from both databases share the one map.
  std::map<std::string, std::string> labels;
  for (const test::CommandFixture* f : dbs) {
    Statement cards = f->db().prepare("SELECT id, title FROM cards");
    while (cards.step()) labels[cards.text(0)] = wv::format("<{}>", cards.text(1));
  }
  Tree out;
  for (const auto& [stored_path, stored_text] : tree) {
    std::string path = stored_path;
    std::string text = stored_text;
    for (const auto& [id, label] : labels) {
      // Both the full id and its first 8 characters are replaced, since file names such as
      // New_5e5e5e5e.md carry only the short prefix. The full id goes first, or replacing its
      // prefix would leave the rest of the id behind the label.
      for (const std::string& part : {id, id.substr(0, 8)}) {
        replace_all(path, part, label);
        replace_all(text, part, label);
      }
    }
    // Two stored paths that differ only by id land on one key here, and the later one overwrites
    // the earlier.
    out[path] = text;
  }
  return out;
}

// Equal but for ids, which must correspond one to one, and the project's times and directory.
class SameButIds {
 public:
  // Walks both values in step and builds a location such as "nodes[2].from_pin" for messages. An
  // ASSERT failure returns only from the current recursive call, so sibling keys and elements are
  // still checked.
  void check(const json& a, const json& b, const std::string& where) {
    ASSERT_EQ(a.type(), b.type()) << where;
    if (a.is_object()) {
      std::set<std::string> keys_a, keys_b;
      for (const auto& [key, value] : a.items()) keys_a.insert(key);
      for (const auto& [key, value] : b.items()) keys_b.insert(key);
      // Both objects must carry exactly the same keys, including the ones skipped below.
      ASSERT_EQ(keys_a, keys_b) << where;
      for (const auto& key : keys_a) {
        // Timestamps and the project's directory differ between the two databases, so they are not
        // compared.
        if (key == "created_at" || key == "updated_at" || key == "directory") continue;
        // Values under id keys are compared by correspondence rather than equality, and are not
        // descended into.
        if (kIdKeys.contains(key)) {
          same_id(a[key], b[key], where + "." + key);
        } else {
          check(a[key], b[key], where + "." + key);
        }
      }
    } else if (a.is_array()) {
      ASSERT_EQ(a.size(), b.size()) << where;
      for (std::size_t i = 0; i < a.size(); ++i)
        check(a[i], b[i], where + "[" + std::to_string(i) + "]");
    } else {
      EXPECT_EQ(a, b) << where;
    }
  }

 private:
  void same_id(const json& a, const json& b, const std::string& where) {
    // emplace records a→b and b→a only the first time each side is seen, and otherwise returns the
    // existing entry, so every later pairing must agree with the first. If "n1" first paired with
    // "x9", meeting "n1" with "x7" fails the forward check, and meeting "n2" with "x9" fails the
    // backward one.
    const auto [fwd, new_a] = forward_.emplace(a.dump(), b.dump());
    const auto [back, new_b] = backward_.emplace(b.dump(), a.dump());
    EXPECT_EQ(fwd->second, b.dump()) << where;
    EXPECT_EQ(back->second, a.dump()) << where;
    // Both sides must be new together or seen together; a fresh id paired with one already mapped
    // breaks the one-to-one rule.
    EXPECT_EQ(new_a, new_b) << where;
  }

  const std::set<std::string> kIdKeys = {"id", "from_node", "from_pin", "to_node", "to_pin"};
  // Kept across every check call, so a pairing made in one JSON file binds those ids in all later
  // files of the tree.
  std::map<std::string, std::string> forward_, backward_;
};

// Function notes are the .md files under blueprints/, except each Blueprint's own _blueprint.md.
bool is_function_note(const std::string& path) {
  return path.starts_with("blueprints/") && path.ends_with(".md") &&
         fs::path(path).filename().string() != "_blueprint.md";
}

// A re-exported function note: its own head, the first export's whole page as its notes, and
// its cards.
std::string note_after_round_trip(const std::string& page) {
  // With no "## " heading, find gives npos and substr takes the whole page as the head.
  const std::size_t sections = page.find("## ");
  const std::size_t cards = page.find("## Cards");
  // For the page "# Fire\n\n## Cards\n- x" this gives "# Fire\n\n", then "## Notes\n\n", the whole
  // page, a newline, and "## Cards\n- x" again.
  return page.substr(0, sections) + "## Notes\n\n" + page + "\n" +
         (cards == std::string::npos ? "" : page.substr(cards));
}

// A list of the export's files without the size and hash of each, which follow the ids.
std::string listed_paths(const std::string& list) {
  // Matches a comma, a decimal size, a comma and a quoted 64-hex-digit hash before the closing
  // bracket, and keeps only the bracket, so ["a.md",12,"<hash>"] becomes ["a.md"].
  static const std::regex kMark(R"(,\d+,"[0-9a-f]{64}"\])");
  return std::regex_replace(list, kMark, "]");
}

TEST(ExportRoundTrip, ImportedProjectExportsTheSameTree) {
  test::CommandFixture original;
  test::add_sample_project(original.db());
  const fs::path first = export_project(original, "p1", original.dir() / "first");

  test::CommandFixture copy;
  // The import gives the copy a new project id, which the second export needs.
  const std::string id =
      copy.ok("import_project", json{{"importDir", first.string()}}.dump()).get<std::string>();
  const fs::path second = export_project(copy, id, copy.dir() / "second");
  EXPECT_EQ(first.filename(), second.filename());

  // Titles from both databases are needed: the first tree holds original ids, the second holds the
  // copy's ids and also quotes the first export's links.
  const Tree a = without_card_ids(test::read_tree(first), {&original, &copy});
  const Tree b = without_card_ids(test::read_tree(second), {&original, &copy});
  std::set<std::string> paths_a, paths_b;
  for (const auto& [path, text] : a) paths_a.insert(path);
  for (const auto& [path, text] : b) paths_b.insert(path);
  // Fatal here, because the loop below uses b.at(path), which throws on a missing path.
  ASSERT_EQ(paths_a, paths_b);

  SameButIds ids;
  for (const auto& [path, text] : a) {
    const std::string& again = b.at(path);
    if (path.ends_with(".json")) {
      ids.check(parse_json(text), parse_json(again), path);
    } else if (is_function_note(path)) {
      // The second export wraps the first page, so the expected text is built from the first page.
      EXPECT_EQ(again, note_after_round_trip(text)) << path;
    } else if (path == kExportRecordName) {
      // The sizes and hashes follow the new ids.
      EXPECT_EQ(listed_paths(again), listed_paths(text));
    } else {
      EXPECT_EQ(again, text) << path;
    }
  }
}

}  // namespace
}  // namespace wv
