/*
 * Exercises POST /blueprint against a ServerFixture and checks the rows each body leaves in the
 * database, the events it emits, its answers and its log lines. The tests cover how a re-post
 * finds and replaces existing rows, how signatures and variables are chosen, and how a failing
 * statement or an unreadable body leaves the database untouched. snapshot turns every affected
 * table into text so that before and after can be compared whole. StderrCapture redirects file
 * descriptor 2 into a temporary file, so the logging test can read the server's lines. IngestTest
 * wraps posts with status and content-type checks, and adds one-value queries.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "lib/files.h"
#include "lib/json.h"
#include "server/server_fixture.h"

namespace wv {
namespace {

// Every row of every table the ingestion touches, as text, to show that nothing changed.
std::string snapshot(const Db& db) {
  std::string out;
  for (const char* table : {"projects", "blueprints", "functions", "variables", "nodes", "pins",
                            "edges", "bgl_cache", "node_signatures"}) {
    Statement columns = db.prepare("SELECT name FROM pragma_table_info(?1)");
    columns.bind(table);
    std::string list;
    while (columns.step())
      list += (list.empty() ? "quote(" : " || ',' || quote(") + columns.text(0) + ")";
    // ORDER BY rowid fixes the row order, so two snapshots of unchanged tables are equal strings.
    Statement rows = db.prepare("SELECT " + list + " FROM " + table + " ORDER BY rowid");
    out += std::string(table) + ":\n";
    while (rows.step()) out += rows.text(0) + "\n";
  }
  return out;
}

// Standard error captured into a file while the object lives.
class StderrCapture {
 public:
  // saved_ keeps a duplicate of the real standard error, so it can be put back later.
  StderrCapture() : file_(std::tmpfile()), saved_(::dup(2)) {
    // Flushing first sends anything already buffered to the old target, not into the capture.
    std::fflush(stderr);
    ::dup2(::fileno(file_), 2);
  }
  ~StderrCapture() {
    restore();
    std::fclose(file_);
  }
  // text() restores first, which flushes stderr into the file and sends later output back to the
  // terminal. It then reads the whole file from the start.
  std::string text() {
    restore();
    std::rewind(file_);
    std::string out;
    for (int c; (c = std::fgetc(file_)) != EOF;) out += static_cast<char>(c);
    return out;
  }

 private:
  void restore() {
    // saved_ is set to -1 once restored, so a later call from text() or the destructor does
    // nothing.
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_;
};

class IngestTest : public test::ServerFixture {
 protected:
  // Posts a Blueprint and answers the parsed 200 answer.
  json ingest(const std::string& body) {
    const auto res = post("/blueprint", body);
    EXPECT_TRUE(res);
    if (!res) return json();
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    return res->status == 200 ? parse_json(res->body) : json();
  }

  // Posts a Blueprint that must fail, and answers the status and body.
  std::pair<int, std::string> refused(const std::string& body) {
    const auto res = post("/blueprint", body);
    EXPECT_TRUE(res);
    // A missing answer is reported as status 0 and an empty body after the expectation has failed.
    if (!res) return {0, ""};
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    return {res->status, res->body};
  }

  // These helpers read column 0 of the first row that db().one returns.
  std::int64_t count(const std::string& sql) { return db().one(sql).integer(0); }
  std::string text(const std::string& sql) { return db().one(sql).text(0); }
  bool is_null(const std::string& sql) { return db().one(sql).is_null(0); }
};

constexpr const char* kMinimal = R"({"project": "P", "blueprint": "B", "functions": []})";

std::string blueprint(const std::string& rest) {
  return R"({"project": "P", "blueprint": "B", )" + rest + "}";
}

// One function "F" whose graph is a call node n1 (exec in, exec out, a float input) feeding an
// entry node; edges from the entry's exec out to the call's exec in.
const char* kGraph = R"({"name": "F", "content": "clip", "nodes": [
    {"id": "entry", "node_type": "FEntry", "name": "F", "x": 0, "y": 0,
     "pins": [{"id": "entry-then", "name": "then", "direction": "output", "pin_type": "exec"},
              {"id": "entry-a", "name": "A", "direction": "output", "pin_type": "int"}]},
    {"id": "n1", "node_type": "F", "name": "SetSpeed", "x": 120, "y": -40.5,
     "properties": {"function_name": "SetSpeed", "class_path": "/Script/Game.Car"},
     "pins": [{"id": "n1-exec", "name": "execute", "direction": "input", "pin_type": "exec"},
              {"id": "n1-then", "name": "then", "direction": "output", "pin_type": "exec"},
              {"id": "n1-value", "name": "Value", "direction": "input", "pin_type": "float",
               "default_value": "1.0"}]}],
  "edges": [{"from_node": "entry", "from_pin": "entry-then", "to_node": "n1", "to_pin": "n1-exec"},
            {"from_node": "entry", "from_pin": "entry-then", "to_node": "n1", "to_pin": "n1-exec"}]})";

// Posts kMinimal twice and expects the same blueprint id, one project and one blueprint, which
// shows a re-post finds rows rather than adding them.
TEST_F(IngestTest, AFirstPostCreatesAndALaterOneFindsTheSameRows) {
  const json first = ingest(kMinimal);
  ASSERT_TRUE(first.is_object());
  const std::string id = first["blueprint_id"];
  // The answer's keys come out in sorted order, without spaces.
  EXPECT_EQ(post("/blueprint", kMinimal)->body,
            R"({"blueprint_id":")" + id + R"(","functions":0,"ok":true})");
  // A new project's directory is taken from its name.
  EXPECT_EQ(count("SELECT COUNT(*) FROM projects WHERE name = 'P' AND directory = 'P'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM blueprints"), 1);

  const auto seen = events();
  // Each of the two posts emitted one event, not only the first.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].name, "blueprint-received");
  EXPECT_EQ(seen[0].payload,
            R"({"blueprint":"B","blueprint_id":")" + id + R"(","functions":0,"project":"P"})");

  // Project names match exactly.
  ingest(R"({"project": "p", "blueprint": "B", "functions": []})");
  EXPECT_EQ(count("SELECT COUNT(*) FROM projects"), 2);
}

TEST_F(IngestTest, StoresTheGraphWithItsPinsEdgesAndSignatures) {
  const std::string id = ingest(blueprint(std::string(R"("blueprint_path": "/Game/B",
      "widget_tree": [{"b": 1, "a": [true]}], "functions": [)") +
                                          kGraph + "]"))["blueprint_id"];
  EXPECT_EQ(text("SELECT ue_path FROM blueprints"), "/Game/B");
  // The widget tree is stored as compact JSON with sorted keys: {"b": 1, "a": [true]} becomes
  // {"a":[true],"b":1}.
  EXPECT_EQ(text("SELECT widget_tree FROM blueprints"), R"([{"a":[true],"b":1}])");
  EXPECT_EQ(text("SELECT raw_content FROM functions"), "clip");
  const Statement node = db().one(
      "SELECT function_id, node_type, display_name, pos_x, pos_y, extra, id FROM nodes WHERE "
      "sent_id = 'n1'");
  EXPECT_EQ(node.real(3), 120.0);
  EXPECT_EQ(node.real(4), -40.5);
  // The node's properties are stored in extra with sorted keys; a node without properties gets
  // NULL, as the next line checks.
  EXPECT_EQ(node.text(5), R"({"class_path":"/Script/Game.Car","function_name":"SetSpeed"})");
  EXPECT_TRUE(is_null("SELECT extra FROM nodes WHERE sent_id = 'entry'"));
  // Pins keep the order they were sent, numbered 0, 1 and 2, and a pin without a default shows as
  // '-'.
  EXPECT_EQ(text("SELECT group_concat(sent_id || ':' || name || ':' || sort_order || ':' || "
                 "ifnull(default_val, '-'), ' ') FROM (SELECT sent_id, name, sort_order, "
                 "default_val FROM pins WHERE node_id = '" +
                 node.text(6) + "' ORDER BY sort_order)"),
            "n1-exec:execute:0:- n1-then:then:1:- n1-value:Value:2:1.0");
  // kGraph lists the same edge twice, and only one row results.
  EXPECT_EQ(count("SELECT COUNT(*) FROM edges"), 1);

  // The entry node has a data pin but never gets a signature.
  const Statement sig =
      db().one("SELECT func_name, class_path, is_pure, pins_json, source FROM node_signatures");
  EXPECT_EQ(sig.text(0), "SetSpeed");
  EXPECT_EQ(sig.text(1), "/Script/Game.Car");
  // Here n1 has exec pins and is_pure is 0. In the cases below, an F node whose only pin is a data
  // output gets 1.
  EXPECT_EQ(sig.integer(2), 0);
  // pins_json holds only the data pin, not the exec pins.
  EXPECT_EQ(sig.text(3), R"([{"direction":"input","name":"Value","pin_type":"float"}])");
  EXPECT_EQ(sig.text(4), "imported");
  EXPECT_EQ(count("SELECT COUNT(*) FROM node_signatures"), 1);
  EXPECT_EQ(events().back().payload.find(R"("functions":1)") != std::string::npos, true);
  EXPECT_EQ(id.size(), 36u);
}

// rows is the number of signatures expected for the case (0 or 1); class_path and is_pure are the
// values expected when there is one.
struct SignatureCase {
  const char* node_type;
  const char* pins;
  const char* properties;
  int rows;
  const char* class_path;
  int is_pure;
};

TEST_F(IngestTest, SignaturesAreKeptForCallableNodesWithDataPins) {
  const char* output = R"([{"id":"%1","name":"R","direction":"output","pin_type":"bool"}])";
  const char* exec_only = R"([{"id":"%1","name":"x","direction":"input","pin_type":"exec"}])";
  // A non-string class_path is stored as empty. Exec-only or pinless nodes, and Ev, Knot, FEntry
  // and FResult nodes, get no signature even when they have a data pin.
  const SignatureCase cases[] = {
      {"G", output, "", 1, "", 1},
      {"F", output, R"(, "properties": {"class_path": "/Script/A"})", 1, "/Script/A", 1},
      {"F", output, R"(, "properties": {"class_path": 7})", 1, "", 1},
      {"Mc", exec_only, "", 0, "", 0},
      {"F", "[]", "", 0, "", 0},
      {"Ev", output, "", 0, "", 0},
      {"Knot", output, "", 0, "", 0},
      {"FEntry", output, "", 0, "", 0},
      {"FResult", output, "", 0, "", 0},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string name = "Node" + std::to_string(i++);
    std::string pins = c.pins;
    // %1 becomes a pin id unique to the case, such as Node0-p, so no two cases share pin ids.
    if (const auto at = pins.find("%1"); at != std::string::npos) pins.replace(at, 2, name + "-p");
    const std::string node = R"({"id": ")" + name + R"(", "node_type": ")" + c.node_type +
                             R"(", "name": ")" + name + R"(", "x": 0, "y": 0, "pins": )" + pins +
                             c.properties + "}";
    const std::string body =
        blueprint(R"("functions": [{"name": ")" + name + R"(", "nodes": [)" + node + "]}]");
    // Twice: the second post replaces the row rather than adding one.
    ingest(body);
    ingest(body);
    Statement rows = db().prepare(
        "SELECT class_path, is_pure, COUNT(*) OVER () FROM node_signatures WHERE func_name = ?1");
    rows.bind(name);
    if (c.rows == 0) {
      EXPECT_FALSE(rows.step()) << c.node_type << " " << c.pins;
      continue;
    }
    ASSERT_TRUE(rows.step()) << c.node_type;
    EXPECT_EQ(rows.text(0), c.class_path) << c.node_type;
    EXPECT_EQ(rows.integer(1), c.is_pure) << c.node_type;
    EXPECT_EQ(rows.integer(2), 1) << c.node_type;
  }
}

// A name and class path keeps the signature of the node read last, and the rows stand in the
// order of those last nodes, in one function or across several.
TEST_F(IngestTest, RepeatedCallsLeaveTheLastSignatureOfEachName) {
  int n = 0;
  const auto call = [&](const char* name, const char* pin_type) {
    const std::string id = "c" + std::to_string(n++);
    return R"({"id": ")" + id + R"(", "node_type": "F", "name": ")" + name +
           R"(", "x": 0, "y": 0, "properties": {"class_path": "/C"}, "pins": [{"id": ")" + id +
           R"(-p", "name": "V", "direction": "input", "pin_type": ")" + pin_type + R"("}]})";
  };
  const std::string first = R"({"name": "F1", "nodes": [)" + call("A", "int") + "," +
                            call("B", "int") + "," + call("A", "float") + "," + call("C", "int") +
                            "]}";
  const std::string second =
      R"({"name": "F2", "nodes": [)" + call("B", "bool") + "," + call("A", "byte") + "]}";
  // F1 sends A:int (c0), B:int (c1), A:float (c2) and C:int (c3); F2 sends B:bool (c4) and A:byte
  // (c5). The last of each name are C at c3, B at c4 and A at c5, hence "C:int B:bool A:byte".
  ingest(blueprint(R"("functions": [)" + first + "," + second + "]"));
  EXPECT_EQ(
      text("SELECT group_concat(func_name || ':' || json_extract(pins_json, '$[0].pin_type'), "
           "' ') FROM (SELECT * FROM node_signatures ORDER BY rowid)"),
      "C:int B:bool A:byte");
}

// The log a large post leaves is folded into the database file after the answer, as the engine
// would have folded it at commit.
TEST_F(IngestTest, ALargePostEndsUpInTheDatabaseFile) {
  std::string nodes;
  // 8,000 value nodes of one pin each, a body large enough to grow the database past the size
  // checked below.
  for (int i = 0; i < 8000; ++i) {
    const std::string id = "node-" + std::to_string(i);
    if (i > 0) nodes += ',';
    nodes += R"({"id": ")" + id + R"(", "node_type": "V", "name": "Get )" + id +
             R"(", "x": 0, "y": 0, "pins": [{"id": ")" + id +
             R"(-out", "name": "Value", "direction": "output", "pin_type": "float"}]})";
  }
  ingest(blueprint(R"("functions": [{"name": "F", "nodes": [)" + nodes + "]}]"));
  const auto stored = [&] { return std::filesystem::file_size(db_path()); };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The log is folded after the answer, so this polls every 20 ms, for up to 30 seconds, until the
  // file reaches 1000 × 4096 = 4,096,000 bytes.
  while (stored() < 1000 * 4096 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GE(stored(), 1000u * 4096);
}

TEST_F(IngestTest, AGraphIsReplacedOnlyWhenNodesAreSent) {
  ingest(blueprint(std::string(R"("functions": [)") + kGraph + "]"));
  // One cache row per function, so the test can see when the graph's cache is dropped.
  db().run("INSERT INTO bgl_cache (function_id, bgl_text) SELECT id, '# BGL v2.0' FROM functions");

  // Without nodes: the graph, its edges and the cache stay, even with edges sent.
  ingest(blueprint(
      R"("functions": [{"name": "F", "edges": [["entry", "entry-a", "n1", "n1-value"]]}])"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM nodes"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM edges"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM bgl_cache"), 1);
  EXPECT_TRUE(is_null("SELECT raw_content FROM functions"));

  // With an empty list: nothing of the graph and no cache row are left.
  ingest(blueprint(R"("functions": [{"name": "F", "nodes": []}])"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM nodes") + count("SELECT COUNT(*) FROM pins") +
                count("SELECT COUNT(*) FROM edges") + count("SELECT COUNT(*) FROM bgl_cache"),
            0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM functions"), 1);

  // The same name twice in one post is one row; the later element wins.
  ingest(blueprint(std::string(R"("functions": [)") + kGraph +
                   R"(, {"name": "F", "content": "later", "nodes": [
                       {"id": "solo", "node_type": "G", "name": "Get", "x": 1, "y": 2, "pins": []}]}])"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM functions"), 1);
  EXPECT_EQ(text("SELECT raw_content FROM functions"), "later");
  EXPECT_EQ(text("SELECT group_concat(sent_id) FROM nodes"), "solo");
}

// Rows take ids scoped to their function: the same sent ids in two functions are two sets of
// rows, each wired within itself, and a later post finds its own rows again.
TEST_F(IngestTest, SentIdsAreRowsOfTheirOwnFunction) {
  std::string copy = kGraph;
  // Renames the first "name": "F" (11 characters), which is the function's name, so the copy is
  // function G with the same sent ids.
  copy.replace(copy.find(R"("name": "F")"), 11, R"("name": "G")");
  const std::string body = blueprint(std::string(R"("functions": [)") + kGraph + "," + copy + "]");
  const auto rows = [&] {
    return text(
        "SELECT group_concat(v, ' ') FROM (SELECT f.name || '.' || n.sent_id || '=' || "
        "n.id AS v FROM nodes n JOIN functions f ON f.id = n.function_id ORDER BY 1)");
  };
  ingest(body);
  const std::string first = rows();
  // Posting the same body again must give every node its earlier row id.
  ingest(body);
  EXPECT_EQ(rows(), first);
  // Two nodes per function give 4. Each function has 5 pins (2 on entry, 3 on n1), which gives 10.
  EXPECT_EQ(count("SELECT COUNT(DISTINCT id) FROM nodes"), 4);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT id) FROM pins"), 10);
  // Counts the edges whose source pin belongs to a node of the edge's own function: one per
  // function.
  EXPECT_EQ(count("SELECT COUNT(*) FROM edges e JOIN pins p ON p.id = e.from_pin_id JOIN nodes n "
                  "ON n.id = p.node_id WHERE n.function_id = e.function_id"),
            2);
}

struct VariableCase {
  const char* what;
  std::string rest;
  // A NULL default or category is shown as '-', and the variables are sorted by name.
  std::string expected;  // name:type:default:category, by name
};

TEST_F(IngestTest, AssetKindsDecideWhereVariablesComeFrom) {
  const std::string member = R"("variables": [{"name": "Old", "type": "int"}])";
  const VariableCase cases[] = {
      {"Blueprint variables", member, "Old:int:-:-"},
      {"enumeration entries",
       member + R"(, "asset_type": "UserDefinedEnum", "values": [{"name": "A", "value": 0},
          {"name": "B", "value": 2.5}, {"name": "", "value": 3}, {"value": 4}, "C",
          {"name": "Big", "value": 1e21}, {"name": "N", "value": "7"}])",
       "A:enum:0:- B:enum:2.5:- Big:enum:1000000000000000000000:- N:enum:-:-"},
      {"an empty enumeration", member + R"(, "asset_type": "UserDefinedEnum", "values": [])", ""},
      {"an enumeration without values", member + R"(, "asset_type": "UserDefinedEnum")",
       "Old:int:-:-"},
      {"structure fields",
       member + R"(, "fields": [{"name": "Health", "type": "float", "value": "100"},
          {"name": "Armor", "default": null, "value": "5"}, {"name": "Tag"},
          {"name": "Speed", "type": 3, "default": "1"}])",
       "Armor::-:- Health:float:100:- Speed::1:- Tag::-:-"},
      {"an empty field list", member + R"(, "fields": [])", "Old:int:-:-"},
      {"a data table's fields are no variables",
       member + R"(, "asset_type": "DataTable", "fields": [{"name": "X"}])", "Old:int:-:-"},
      {"a lower-case data table",
       member + R"(, "asset_type": "datatable", "fields": [{"name": "X"}])", "X::-:-"},
  };
  for (const auto& c : cases) {
    // Each case starts from no projects, so only that case's variables are counted.
    db().run("DELETE FROM projects");
    ingest(blueprint(R"("functions": [], )" + c.rest));
    EXPECT_EQ(text("SELECT ifnull(group_concat(v, ' '), '') FROM (SELECT name || ':' || var_type "
                   "|| ':' || ifnull(default_value, '-') || ':' || ifnull(category, '-') AS v "
                   "FROM variables ORDER BY name)"),
              c.expected)
        << c.what;
  }

  // A data table keeps its columns and rows, an absent one as an empty list.
  ingest(blueprint(R"("functions": [], "asset_type": "DataTable", "rows": [{"b": 1, "a": 2}])"));
  // Absent columns are stored as an empty list, and the row keys come out sorted.
  EXPECT_EQ(text("SELECT data_table FROM blueprints"), R"({"columns":[],"rows":[{"a":2,"b":1}]})");
  EXPECT_EQ(text("SELECT asset_type FROM blueprints"), "DataTable");
}

// A local never takes the place of a Blueprint variable or of another function's local.
TEST_F(IngestTest, LocalVariablesLiveBesideMembersOfTheSameName) {
  const std::string body = blueprint(R"(
      "variables": [{"name": "Speed", "type": "float"}],
      "functions": [
        {"name": "A", "local_variables": [{"name": "Speed", "type": "int"}, {"name": "i", "type": "int"}]},
        {"name": "B", "local_variables": [{"name": "Speed", "var_type": "bool", "default_value": "true"}]}])");
  ingest(body);
  // A second identical post leaves the same four rows, not eight.
  ingest(body);
  EXPECT_EQ(text("SELECT group_concat(v, ' ') FROM (SELECT ifnull(f.name, '-') || '.' || v.name || "
                 "':' || v.var_type || ':' || v.is_local AS v FROM variables v LEFT JOIN functions "
                 "f ON f.id = v.function_id ORDER BY 1)"),
            "-.Speed:float:0 A.Speed:int:1 A.i:int:1 B.Speed:bool:1");

  // Sending a function's locals replaces only those.
  ingest(blueprint(R"("functions": [{"name": "A", "local_variables": []}])"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM variables"), 2);
}

TEST_F(IngestTest, AFailingStatementLeavesTheDatabaseAsItWas) {
  ingest(blueprint(std::string(R"("functions": [)") + kGraph + "]"));
  // Takes the directory 'Taken', so a new project named Taken breaks the directory's UNIQUE
  // constraint.
  db().run("INSERT INTO projects (id, name, directory) VALUES ('x', 'Other', 'Taken')");
  const std::string before = snapshot(db());
  const std::string pin = R"({"id": "p", "name": "A", "direction": "input", "pin_type": "int"})";
  const std::string node =
      R"({"id": "g1", "node_type": "F", "name": "X", "x": 0, "y": 0, "pins": [)";
  struct Case {
    std::string body;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {R"({"project": "Taken", "blueprint": "B", "functions": []})", 500,
       "UNIQUE constraint failed: projects.directory"},
      // An id sent twice within a function is the body's fault, named, whatever came before it.
      {blueprint(R"("functions": [{"name": "G", "nodes": [)" + node + pin + "," + pin + "]}]}]"),
       422, "duplicate pin id `p` in function `G`"},
      {blueprint(R"("functions": [{"name": "G", "nodes": [)" + node + "]}, " + node + pin +
                 "]}]}]"),
       422, "duplicate node id `g1` in function `G`"},
      {blueprint(R"("functions": [{"name": "G", "nodes": [
          {"id": "g1", "node_type": "F", "name": "X", "x": 0, "y": 0, "pins": [
            {"id": "q", "name": "A", "direction": "both", "pin_type": "int"}]}]}])"),
       500, "CHECK constraint failed: direction IN ('input','output')"},
      {blueprint(
           R"("functions": [{"name": "F", "nodes": [], "edges": [["a", "nowhere", "b", "gone"]]}])"),
       500, "FOREIGN KEY constraint failed"},
      {R"({"project": "New", "blueprint": "B", "functions": [{"name": "G", "nodes": [], "edges": [["a", "nowhere", "b", "gone"]]}]})",
       500, "FOREIGN KEY constraint failed"},
      // Pins of another function are not this one's to wire.
      {blueprint(
           R"("functions": [{"name": "G", "nodes": [], "edges": [["entry", "entry-then", "n1", "n1-exec"]]}])"),
       500, "FOREIGN KEY constraint failed"},
  };
  const std::size_t events_before = events().size();
  for (const auto& [body, status, message] : cases) {
    EXPECT_EQ(refused(body), std::make_pair(status, message)) << body;
    // After every refusal, each table must match the snapshot taken before.
    EXPECT_EQ(snapshot(db()), before) << body;
  }
  // Refused posts emit no events.
  EXPECT_EQ(events().size(), events_before);
  // The connection is usable afterwards: no transaction was left open.
  ingest(kMinimal);
}

TEST_F(IngestTest, ABodyThatDoesNotReadIsRefusedWithoutWriting) {
  const auto [status, body] = refused(R"({"project": "P", "blueprint": "B"})");
  EXPECT_EQ(status, 422);
  // A missing required field is answered with 422 and the parser's message, and nothing is stored.
  EXPECT_EQ(body, "JSON error: missing field `functions` at line 1 column 34");
  EXPECT_EQ(count("SELECT COUNT(*) FROM projects"), 0);
  EXPECT_TRUE(events().empty());
}

TEST_F(IngestTest, EachPathWritesItsLogLines) {
  StderrCapture capture;
  ingest(kMinimal);
  // Two bytes that are not UTF-8, which the log's body preview shows as replacement characters.
  refused("{\"project\": \xFF\xFE");
  db().run("INSERT INTO projects (id, name, directory) VALUES ('x', 'Other', 'Taken')");
  // This post fails at the database save, after its project line has been logged.
  refused(R"({"project": "Taken", "blueprint": "B", "functions": [{"name": "F"}]})");
  // Only P's blueprint exists, because the third post rolled back.
  const std::string id = text("SELECT id FROM blueprints");
  const std::string log = capture.text();
  // The byte counts are the body lengths: 51 for kMinimal, 14 for the broken body and 68 for the
  // Taken one. Only the successful post logs a Saved line.
  EXPECT_EQ(log,
            "[Wirevane] POST /blueprint \u2014 51 bytes\n"
            "[Wirevane] project='P' blueprint='B' functions=0\n"
            "[Wirevane] Saved blueprint_id=" +
                id +
                "\n"
                "[Wirevane] POST /blueprint \u2014 14 bytes\n"
                "[Wirevane] JSON parse error: expected value at line 1 column 13\n"
                "[Wirevane] Body preview: {\"project\": \uFFFD\uFFFD\n"
                "[Wirevane] POST /blueprint \u2014 68 bytes\n"
                "[Wirevane] project='Taken' blueprint='B' functions=1\n"
                "[Wirevane] DB save error: UNIQUE constraint failed: projects.directory\n");
}

}  // namespace
}  // namespace wv
