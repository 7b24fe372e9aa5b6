/*
 * Drives the server's lookup routes over HTTP and compares each reply's status and body byte for
 * byte against rows seeded with SQL. The fixture constructor seeds two projects, one blueprint and
 * two functions that differ only in updated_at. Each test then adds its own rows and calls get,
 * which also asserts that 200 replies are JSON and all others plain text. signature adds
 * node_signatures rows for project p, which /node_info consults before stored nodes.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/server_fixture.h"

namespace wv {
namespace {

class LookupTest : public test::ServerFixture {
 protected:
  // Every test starts from these rows; old and new differ only in updated_at, which decides
  // between stored nodes of the same name.
  LookupTest() {
    db().exec(R"sql(
      INSERT INTO projects (id, name, directory) VALUES ('p', 'P', 'P'), ('q', 'Q', 'Q');
      INSERT INTO blueprints (id, project_id, name) VALUES ('b', 'p', 'BP');
      INSERT INTO functions (id, blueprint_id, name, updated_at) VALUES ('old', 'b', 'Old', 100),
        ('new', 'b', 'New', 200);
    )sql");
  }

  // The path goes out as written, escapes and all.
  std::pair<int, std::string> get(const std::string& path) {
    httplib::Client raw = client();
    // Without encoding, percent escapes and '+' in the test paths reach the server untouched, so
    // the cases exercise the server's own decoding.
    raw.set_url_encode(false);
    const auto res = raw.Get(path);
    EXPECT_TRUE(res) << path;
    // A failed request returns status 0 and an empty body, which no case expects, so the case
    // fails with its path instead of dereferencing a null result.
    if (!res) return {0, ""};
    EXPECT_EQ(res->get_header_value("Content-Type"),
              res->status == 200 ? "application/json" : "text/plain; charset=utf-8")
        << path;
    return {res->status, res->body};
  }

  void signature(const std::string& name, const char* class_path, int is_pure,
                 const std::string& pins, const char* source = "imported") {
    Statement stmt = db().prepare(
        "INSERT INTO node_signatures (id, project_id, func_name, class_path, is_pure, pins_json, "
        "source) VALUES (?1, 'p', ?2, ?3, ?4, ?5, ?6)");
    // The id is name plus source (for example K2_Fooimported), so one name may appear once per
    // source; a null class_path binds SQL NULL, unlike an empty string.
    stmt.bind(name + source, name,
              class_path ? std::optional<std::string>(class_path) : std::optional<std::string>(),
              is_pure, pins, source);
    stmt.run();
  }
};

struct NodeInfoCase {
  const char* query;
  int status;
  std::string body;
};

// Signatures are tried before stored nodes, and matching folds ASCII case and ignores a leading
// K2_. The reply's function is the signature's stored name on a signature hit, but the query text
// on a stored-node hit ('stored call').
TEST_F(LookupTest, NodeInfoAnswersFromSignaturesThenStoredNodes) {
  // The expected foo shows how pins are read: pin_type wins over a numeric type, and type is used
  // when pin_type is absent. A missing name becomes '', a missing or null type becomes 'any', and
  // the sideways entry and the bare 5 are dropped.
  signature("K2_Foo", "/Script/Engine.Actor", 1,
            R"([{"direction":"input","name":"A","type":7,"pin_type":"int"},
                {"direction":"output","type":"bool","sub_type":"S","container":"array"},
                {"direction":"input"}, {"direction":"sideways","name":"X"}, 5,
                {"direction":"output","name":"N","pin_type":null}])");
  signature("Pick", nullptr, 0, R"([{"direction":"input","name":"I","pin_type":"int"}])",
            "builtin");
  signature("pick", "", 2, "not json");
  signature("Über", "", 1, "[]");
  // Both n (function new) and o (function old) are named Stored Call. The reply lists n's pins,
  // split by direction in sort_order, and not o's Z, so the node of the later-updated function is
  // used. is_pure comes out false for n, which has an exec pin, and true for the pinless Empty.
  db().exec(R"sql(
    INSERT INTO nodes (id, function_id, node_type, display_name) VALUES
      ('o', 'old', 'F', 'Stored Call'), ('n', 'new', 'F', 'Stored Call'), ('e', 'new', 'G', 'Empty');
    INSERT INTO pins (id, node_id, name, direction, pin_type, sub_type, container, sort_order) VALUES
      ('n-b', 'n', 'B', 'output', 'float', NULL, NULL, 2),
      ('n-a', 'n', 'A', 'input', 'object', 'Actor', 'array', 1),
      ('n-x', 'n', 'then', 'output', 'exec', NULL, NULL, 0),
      ('o-z', 'o', 'Z', 'input', 'int', NULL, NULL, 0);
  )sql");
  const std::string foo =
      R"({"function":"K2_Foo","class_path":"/Script/Engine.Actor","is_pure":true,"inputs":[)"
      R"({"name":"A","pin_type":"int","sub_type":null,"container":null},)"
      R"({"name":"","pin_type":"any","sub_type":null,"container":null}],"outputs":[)"
      R"({"name":"","pin_type":"bool","sub_type":"S","container":"array"},)"
      R"({"name":"N","pin_type":"any","sub_type":null,"container":null}],"source":"signatures"})";
  // A repeated function param still resolves to Foo rather than a 404 for A, and '+' and %20 both
  // decode to a space. A bare 'function' counts as present but empty (404), while a missing key is
  // a 400.
  const NodeInfoCase cases[] = {
      {"function=Foo", 200, foo},
      {"function=foo", 200, foo},
      {"function=k2_FOO", 200, foo},
      {"function=A&function=Foo&other=1", 200, foo},
      // The greater source wins; an empty class path is none, an unreadable pin list is empty.
      {"function=PICK", 200,
       R"({"function":"pick","class_path":null,"is_pure":true,"inputs":[],"outputs":[],)"
       R"("source":"signatures"})"},
      // Only ASCII letters are folded: Ü and ü differ.
      {"function=%C3%9CBER", 200,
       R"({"function":"Über","class_path":null,"is_pure":true,"inputs":[],"outputs":[],)"
       R"("source":"signatures"})"},
      {"function=%C3%BCber", 404, "Node 'über' not found in signatures or imported blueprints"},
      {"function=stored+call", 200,
       R"({"function":"stored call","class_path":null,"is_pure":false,"inputs":[)"
       R"({"name":"A","pin_type":"object","sub_type":"Actor","container":"array"}],"outputs":[)"
       R"({"name":"then","pin_type":"exec","sub_type":null,"container":null},)"
       R"({"name":"B","pin_type":"float","sub_type":null,"container":null}],"source":"imported"})"},
      {"function=Stored%20Call", 200,
       R"({"function":"Stored Call","class_path":null,"is_pure":false,"inputs":[)"
       R"({"name":"A","pin_type":"object","sub_type":"Actor","container":"array"}],"outputs":[)"
       R"({"name":"then","pin_type":"exec","sub_type":null,"container":null},)"
       R"({"name":"B","pin_type":"float","sub_type":null,"container":null}],"source":"imported"})"},
      {"function=Empty", 200,
       R"({"function":"Empty","class_path":null,"is_pure":true,"inputs":[],"outputs":[],)"
       R"("source":"imported"})"},
      {"function=", 404, "Node '' not found in signatures or imported blueprints"},
      {"function", 404, "Node '' not found in signatures or imported blueprints"},
      {"func=Foo", 400, "Missing 'function' query param"},
      {"", 400, "Missing 'function' query param"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(get(std::string("/node_info?") + c.query), std::make_pair(c.status, c.body))
        << c.query;
  }
}

TEST_F(LookupTest, ClassRoutesListAndShowImportedClasses) {
  db().exec(R"sql(
    INSERT INTO cpp_classes (id, project_id, name, parent, file_path, header, impl) VALUES
      ('z', 'p', 'Zeta', 'AActor', 'Zeta.h', 'class Zeta {};', 'impl text'),
      ('a', 'p', 'Alpha', NULL, 'Alpha.h', 'class Alpha {};', NULL),
      ('b', 'p', 'beta', NULL, 'beta.h', '', NULL),
      ('other', 'q', 'Other', NULL, 'o.h', '', NULL);
    INSERT INTO cpp_methods (id, class_id, name, signature, body, order_index) VALUES
      ('m2', 'z', 'Two', 'void Two()', NULL, 2),
      ('m0', 'z', 'Zero', 'void Zero()', '{ }', 0),
      ('m1', 'z', 'One', 'int One() const', '{ return 1; }', 1);
  )sql");
  // Listing is sorted by name byte-wise, so Alpha and Zeta precede lowercase beta. method_count
  // counts method rows, Other from project q is excluded, and header and impl are left out.
  EXPECT_EQ(get("/cpp_classes?project_id=p"),
            std::make_pair(
                200, std::string(R"([{"id":"a","project_id":"p","name":"Alpha","parent":null,)"
                                 R"("file_path":"Alpha.h","method_count":0},)"
                                 R"({"id":"z","project_id":"p","name":"Zeta","parent":"AActor",)"
                                 R"("file_path":"Zeta.h","method_count":3},)"
                                 R"({"id":"b","project_id":"p","name":"beta","parent":null,)"
                                 R"("file_path":"beta.h","method_count":0}])")));
  // An unknown or empty project_id gives 200 with an empty list; only a missing key is a 400.
  EXPECT_EQ(get("/cpp_classes?project_id=nope"), std::make_pair(200, std::string("[]")));
  EXPECT_EQ(get("/cpp_classes?project_id="), std::make_pair(200, std::string("[]")));
  EXPECT_EQ(get("/cpp_classes"),
            std::make_pair(400, std::string("Missing 'project_id' query param")));

  // The x delimiter is needed because the text holds a close parenthesis followed by a quote,
  // which would end a plain R"( string. Methods come back ordered by order_index (Zero, One, Two),
  // and a NULL body becomes null.
  EXPECT_EQ(get("/cpp_class?id=z"),
            std::make_pair(200, std::string(R"x({"id":"z","name":"Zeta","parent":"AActor",)x"
                                            R"x("file_path":"Zeta.h","header":"class Zeta {};",)x"
                                            R"x("methods":[{"id":"m0","name":"Zero",)x"
                                            R"x("signature":"void Zero()","body":"{ }"},)x"
                                            R"x({"id":"m1","name":"One",)x"
                                            R"x("signature":"int One() const",)x"
                                            R"x("body":"{ return 1; }"},{"id":"m2","name":"Two",)x"
                                            R"x("signature":"void Two()","body":null}]})x")));
  EXPECT_EQ(get("/cpp_class?id=a"),
            std::make_pair(200, std::string(R"({"id":"a","name":"Alpha","parent":null,)"
                                            R"("file_path":"Alpha.h","header":"class Alpha {};",)"
                                            R"("methods":[]})")));
  EXPECT_EQ(get("/cpp_class?id=missing"),
            std::make_pair(404, std::string("Class 'missing' not found")));
  // An empty id is looked up like any other and echoed in the 404 text.
  EXPECT_EQ(get("/cpp_class?id="), std::make_pair(404, std::string("Class '' not found")));
  EXPECT_EQ(get("/cpp_class"), std::make_pair(400, std::string("Missing 'id' query param")));
}

// Rows the program never writes, but a damaged file may hold.
TEST_F(LookupTest, UnreadableRowsAnswerTheReadersText) {
  // x'00' stores a blob where the reader expects text; the 500 body is the reader's own error
  // text, naming the column by index and name.
  db().exec(R"sql(
    INSERT INTO cpp_classes (id, project_id, name, file_path, header) VALUES ('k', 'p', 'K', 'k.h', '');
    INSERT INTO cpp_methods (id, class_id, name, signature, order_index) VALUES ('m', 'k', 'M', 'x', 0);
    UPDATE cpp_methods SET signature = x'00';
  )sql");
  const auto [status, body] = get("/cpp_class?id=k");
  EXPECT_EQ(status, 500);
  EXPECT_EQ(body, "Invalid column type Blob at index: 2, name: signature");
}

}  // namespace
}  // namespace wv
