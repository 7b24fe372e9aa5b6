/*
 * Tests the C++ class store commands end to end through a command fixture: importing a parsed
 * header record into a project, reading it back whole or in parts, listing, resyncing, deleting,
 * and the two parse commands that produce such records. The CppStore fixture creates one project
 * in its constructor, and each test calls commands by name with JSON argument text. Tests check
 * either the answered JSON or the exact error text. They also count rows in cpp_classes and
 * cpp_methods straight from the database, so a failed command can be shown to have written
 * nothing.
 */
#include <gtest/gtest.h>

#include "lib/ids.h"
#include "support/fixture.h"

namespace wv {
namespace {

// Builds a parsed record in object form with all five fields. The header embeds the class name and
// ends in CRLF, so tests can check that the stored text comes back byte for byte.
json parsed_file(const char* name, json methods = json::array()) {
  return {{"class_name", name},
          {"parent", "AActor"},
          {"header", "class X_API " + std::string(name) + " {};\r\n"},
          {"impl_content", "// impl"},
          {"methods", std::move(methods)}};
}

// Fire has a body and Tick has a null body, so both kinds of method are covered; resync reverses
// this order to show that positions follow the new array.
const json kTwoMethods =
    json::array({{{"name", "Fire"}, {"signature", "void Fire()"}, {"body", "{ Shoot(); }"}},
                 {{"name", "Tick"}, {"signature", "void Tick(float Dt)"}, {"body", nullptr}}});

class CppStore : public ::testing::Test {
 protected:
  CppStore() {
    // Every CppStore test runs against this project; the id is held as a string so it can be
    // placed into argument objects.
    project_ = f_.ok("create_project", R"({"input": {"name": "P", "directory": "P"}})")["id"];
  }

  // Commands take their arguments as JSON text, so each argument object is serialized before it is
  // sent.
  std::string args(json values) { return values.dump(); }

  json import(const json& parsed, const char* path = "Source/Thing.h") {
    return f_.ok("import_cpp_class",
                 args({{"projectId", project_}, {"filePath", path}, {"parsed", parsed}}));
  }

  json full(const json& id) { return f_.ok("get_cpp_full", args({{"id", id}})); }

  // Reads the table directly rather than through a command, so the count also sees rows that no
  // command would answer.
  std::int64_t count(const char* table) {
    return f_.db().one(std::string("SELECT COUNT(*) FROM ") + table).integer(0);
  }

  test::CommandFixture f_;
  std::string project_;
};

TEST_F(CppStore, ImportStoresTheClassAndItsMethodsInOrder) {
  const auto before = now_seconds();
  const Outcome outcome =
      f_.invoke("import_cpp_class", args({{"projectId", project_},
                                          {"filePath", "Source/Thing.h"},
                                          {"parsed", parsed_file("AThing", kTwoMethods)}}));
  ASSERT_TRUE(outcome.ok) << outcome.body;
  // The body is checked as raw text because parsing into json would lose key order; this fixes id
  // first and the order project_id, name, parent, file_path, header, impl, created_at.
  EXPECT_TRUE(outcome.body.starts_with(R"({"id":")"));
  EXPECT_NE(outcome.body.find(R"(","project_id":")" + project_ +
                              R"(","name":"AThing","parent":"AActor","file_path":"Source/Thing.h",)"
                              R"("header":"class X_API AThing {};\r\n","impl":"// impl",)"
                              R"("created_at":)"),
            std::string::npos);
  const json cls = parse_json(outcome.body);
  // Ids are 36 characters long.
  EXPECT_EQ(cls["id"].get<std::string>().size(), 36u);
  EXPECT_GE(cls["created_at"].get<std::int64_t>(), before);
  // A fresh import stamps created_at and updated_at with the same value.
  EXPECT_EQ(cls["created_at"], cls["updated_at"]);
  EXPECT_EQ(f_.ok("get_cpp_header", args({{"id", cls["id"]}})), cls);

  const json answer = full(cls["id"]);
  EXPECT_EQ(answer["class"], cls);
  ASSERT_EQ(answer["methods"].size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const json& m = answer["methods"][i];
    EXPECT_EQ(m["class_id"], cls["id"]);
    // order_index follows the position in the parsed methods array, starting at 0: Fire is 0 and
    // Tick is 1.
    EXPECT_EQ(m["order_index"], i);
    EXPECT_EQ(m["name"], kTwoMethods[i]["name"]);
    EXPECT_EQ(m["signature"], kTwoMethods[i]["signature"]);
    EXPECT_EQ(m["body"], kTwoMethods[i]["body"]);
  }
  const Outcome method =
      f_.invoke("get_cpp_method", args({{"classId", cls["id"]}, {"methodName", "Fire"}}));
  ASSERT_TRUE(method.ok) << method.body;
  EXPECT_TRUE(method.body.starts_with(R"({"id":")"));
  // Matching the tail shows that a single method ends with order_index and carries no owner or
  // overloaded keys.
  EXPECT_TRUE(method.body.ends_with(R"j(","name":"Fire","signature":"void Fire()",)j"
                                    R"j("body":"{ Shoot(); }","order_index":0})j"));
  // The lookup by name is case sensitive, so "fire" does not find "Fire".
  EXPECT_EQ(f_.error("get_cpp_method", args({{"classId", cls["id"]}, {"methodName", "fire"}})),
            "Method not found: Query returned no rows");
}

// A parsed record may be an object, where parent, impl_content, body and unknown keys may be left
// out, or a positional array in the order class_name, parent, header, impl_content, methods.
// Methods may likewise be objects or arrays of name, signature, body, with a fourth and fifth
// element accepted and dropped. Every case must store the same null parent, impl and bodies.
TEST_F(CppStore, ReadsParsedRecordsAsObjectsOrArrays) {
  const json cases[] = {
      {{"class_name", "AObject"}, {"header", "h"}, {"methods", json::array()}},
      {{"class_name", "AObject"},
       {"parent", nullptr},
       {"header", "h"},
       {"impl_content", nullptr},
       {"methods", json::array({{{"name", "A"}, {"signature", "void A()"}}})},
       {"extra", 5}},
      json::array({"AObject", nullptr, "h", nullptr, json::array({{"A", "void A()", nullptr}})}),
      // The owner that the parse gives rides along and is not stored.
      {{"class_name", "AObject"},
       {"header", "h"},
       {"methods", json::array({{{"name", "A"}, {"signature", "void A()"}, {"owner", "AObject"}},
                                {"B", "void B()", nullptr, "AObject"}})}},
      // And so does whether its class declares the name more than once.
      {{"class_name", "AObject"},
       {"header", "h"},
       {"methods", json::array({{{"name", "A"}, {"signature", "void A()"}, {"overloaded", true}},
                                {"B", "void B()", nullptr, "AObject", false}})}},
  };
  for (const json& parsed : cases) {
    const json cls = import(parsed);
    EXPECT_EQ(cls["name"], "AObject") << parsed;
    EXPECT_EQ(cls["parent"], nullptr) << parsed;
    EXPECT_EQ(cls["impl"], nullptr) << parsed;
    for (const json& m : full(cls["id"])["methods"]) {
      EXPECT_EQ(m["body"], nullptr) << parsed;
      EXPECT_FALSE(m.contains("owner")) << parsed;
      EXPECT_FALSE(m.contains("overloaded")) << parsed;
    }
  }
}

// The object form allows missing optional fields, but the array form needs all five elements, as
// the 4-element case shows. A zero count afterwards means no refused import left a class row.
TEST_F(CppStore, RejectsUnreadableArgumentsBeforeWriting) {
  const std::pair<json, std::string> cases[] = {
      {{{"projectId", project_}, {"filePath", "f"}},
       "invalid args `parsed` for command `import_cpp_class`: command import_cpp_class missing "
       "required key parsed"},
      {{{"projectId", project_}, {"parsed", parsed_file("A")}},
       "invalid args `filePath` for command `import_cpp_class`: command import_cpp_class missing "
       "required key filePath"},
      {{{"projectId", project_}, {"filePath", "f"}, {"parsed", {{"header", "h"}}}},
       "invalid args `parsed` for command `import_cpp_class`: missing field `class_name`"},
      {{{"projectId", project_},
        {"filePath", "f"},
        {"parsed", parsed_file("A", json::array({{{"name", "A"}, {"signature", 5}}}))}},
       "invalid args `parsed` for command `import_cpp_class`: invalid type: integer `5`, "
       "expected a string"},
      {{{"projectId", project_},
        {"filePath", "f"},
        {"parsed", json::array({"A", nullptr, "h", nullptr})}},
       "invalid args `parsed` for command `import_cpp_class`: invalid length 4, expected struct "
       "ParsedCppFile with 5 elements"},
  };
  for (const auto& [values, message] : cases) {
    EXPECT_EQ(f_.error("import_cpp_class", args(values)), message);
  }
  EXPECT_EQ(count("cpp_classes"), 0);
}

// Listing is per project and sorted by name in byte order, so uppercase sorts before lowercase.
// Duplicate names are kept as separate classes with distinct ids. The class "Beta" in project Q
// must not appear, and an unknown project answers an empty array rather than an error.
TEST_F(CppStore, ListsByNameInByteOrder) {
  EXPECT_EQ(f_.ok("list_cpp_classes", args({{"projectId", project_}})), json::array());
  for (const char* name : {"alpha", "Zeta", "Alpha", "Zeta"}) import(parsed_file(name));
  const json other = f_.ok("create_project", R"({"input": {"name": "Q", "directory": "Q"}})")["id"];
  f_.ok("import_cpp_class",
        args({{"projectId", other}, {"filePath", "f"}, {"parsed", parsed_file("Beta")}}));

  const json list = f_.ok("list_cpp_classes", args({{"projectId", project_}}));
  std::vector<std::string> names;
  for (const json& cls : list) names.push_back(cls["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Zeta", "Zeta", "alpha"}));
  EXPECT_NE(list[1]["id"], list[2]["id"]);
  EXPECT_EQ(list[0]["header"], "class X_API Alpha {};\r\n");
  EXPECT_EQ(f_.ok("list_cpp_classes", R"({"projectId": "nobody"})"), json::array());
}

// Resync keeps the class id, file_path and created_at. It replaces name, parent, header and impl,
// and any field left out of the parsed record becomes null. Methods are dropped and inserted again
// with fresh ids.
TEST_F(CppStore, ResyncReplacesEverythingButIdentityAndPath) {
  const json cls = import(parsed_file("AOld", kTwoMethods), "Old.h");
  const json old_ids = {full(cls["id"])["methods"][0]["id"], full(cls["id"])["methods"][1]["id"]};
  // Setting both stamps to 5 makes it visible that created_at is kept while updated_at is
  // rewritten to the current time.
  f_.db().run("UPDATE cpp_classes SET created_at = 5, updated_at = 5");
  json parsed = {{"class_name", "ANew"},
                 {"header", "new header"},
                 {"methods", json::array({kTwoMethods[1], kTwoMethods[0]})}};

  const json updated = f_.ok("resync_cpp_class", args({{"id", cls["id"]}, {"parsed", parsed}}));
  EXPECT_EQ(updated["id"], cls["id"]);
  EXPECT_EQ(updated["name"], "ANew");
  EXPECT_EQ(updated["parent"], nullptr);
  EXPECT_EQ(updated["impl"], nullptr);
  EXPECT_EQ(updated["header"], "new header");
  EXPECT_EQ(updated["file_path"], "Old.h");
  EXPECT_EQ(updated["created_at"], 5);
  EXPECT_GE(updated["updated_at"].get<std::int64_t>(), now_seconds() - 5);

  const json methods = full(cls["id"])["methods"];
  ASSERT_EQ(methods.size(), 2u);
  EXPECT_EQ(methods[0]["name"], "Tick");
  EXPECT_EQ(methods[0]["order_index"], 0);
  EXPECT_EQ(methods[1]["name"], "Fire");
  EXPECT_EQ(methods[1]["order_index"], 1);
  for (const json& m : methods) {
    EXPECT_NE(m["id"], old_ids[0]);
    EXPECT_NE(m["id"], old_ids[1]);
  }
}

// Unknown ids answer a not-found error from every reader and from resync, whether or not the
// record has methods. Delete answers null instead. An import into an unknown project fails before
// any class or method row is written.
TEST_F(CppStore, MissingRowsAnswerTheirErrors) {
  const json unknown = {{"id", "nobody"}};
  const std::string gone = "C++ class not found: Query returned no rows";
  EXPECT_EQ(f_.error("get_cpp_header", unknown.dump()), gone);
  EXPECT_EQ(f_.error("get_cpp_full", unknown.dump()), gone);
  EXPECT_EQ(f_.error("get_cpp_method", R"({"classId": "nobody", "methodName": "A"})"), gone);
  EXPECT_EQ(f_.ok("delete_cpp_class", unknown.dump()), nullptr);
  EXPECT_EQ(f_.error("resync_cpp_class", args({{"id", "nobody"}, {"parsed", parsed_file("A")}})),
            gone);
  EXPECT_EQ(f_.error("resync_cpp_class",
                     args({{"id", "nobody"}, {"parsed", parsed_file("A", kTwoMethods)}})),
            gone);
  EXPECT_EQ(f_.error("import_cpp_class", args({{"projectId", "nobody"},
                                               {"filePath", "f"},
                                               {"parsed", parsed_file("A", kTwoMethods)}})),
            "Project not found: Query returned no rows");
  EXPECT_EQ(count("cpp_classes"), 0);
  EXPECT_EQ(count("cpp_methods"), 0);
}

// The trigger aborts only the insert of a method named Boom, which comes after Fire in the same
// command. Import and resync must then both fail with the trigger's message and leave the store as
// it was, so a class is never left with only some of its methods.
TEST_F(CppStore, AFailingMethodLeavesNoHalfWrittenClass) {
  const json cls = import(parsed_file("AKept", kTwoMethods));
  f_.db().exec(
      "CREATE TEMP TRIGGER refuse_boom BEFORE INSERT ON cpp_methods WHEN NEW.name = 'Boom' "
      "BEGIN SELECT RAISE(ABORT, 'no Boom'); END;");
  const json failing = json::array(
      {kTwoMethods[0], {{"name", "Boom"}, {"signature", "void Boom()"}, {"body", nullptr}}});

  EXPECT_EQ(f_.error("import_cpp_class", args({{"projectId", project_},
                                               {"filePath", "f"},
                                               {"parsed", parsed_file("AGone", failing)}})),
            "no Boom");
  EXPECT_EQ(f_.error("resync_cpp_class",
                     args({{"id", cls["id"]}, {"parsed", parsed_file("ARenamed", failing)}})),
            "no Boom");

  EXPECT_EQ(count("cpp_classes"), 1);
  const json kept = full(cls["id"]);
  EXPECT_EQ(kept["class"], cls);
  ASSERT_EQ(kept["methods"].size(), 2u);
  // Tick still at index 1 shows that the refused resync did not replace the old methods with Fire
  // alone.
  EXPECT_EQ(kept["methods"][1]["name"], "Tick");
  // The connection is usable again afterwards.
  EXPECT_EQ(import(parsed_file("ANext"))["name"], "ANext");
}

// Deleting one class removes only its two methods, so two of four remain; deleting the project
// then removes the remaining class and its methods.
TEST_F(CppStore, DeletingAClassOrItsProjectRemovesTheMethods) {
  const json first = import(parsed_file("AFirst", kTwoMethods));
  import(parsed_file("ASecond", kTwoMethods));
  EXPECT_EQ(f_.ok("delete_cpp_class", args({{"id", first["id"]}})), nullptr);
  EXPECT_EQ(f_.error("get_cpp_full", args({{"id", first["id"]}})),
            "C++ class not found: Query returned no rows");
  EXPECT_EQ(count("cpp_classes"), 1);
  EXPECT_EQ(count("cpp_methods"), 2);

  f_.ok("delete_project", args({{"id", project_}}));
  EXPECT_EQ(count("cpp_classes"), 0);
  EXPECT_EQ(count("cpp_methods"), 0);
}

// The parse commands need no project, so this test builds its own fixture without the CppStore
// setup.
TEST(CppParseCommands, AnswerTheParsedRecords) {
  test::CommandFixture f;
  const Outcome header =
      f.invoke("parse_cpp_header",
               R"j({"content": "UFUNCTION()\nvoid Fire();\n", "filePath": "Source/AGun.h"})j");
  ASSERT_TRUE(header.ok) << header.body;
  // The class name comes from the file path: "Source/AGun.h" gives AGun. The signature drops the
  // trailing semicolon, and header parsing always fills owner and overloaded.
  EXPECT_EQ(header.body,
            R"j({"class_name":"AGun","parent":null,"header":"UFUNCTION()\nvoid Fire();\n",)j"
            R"j("impl_content":null,"methods":[{"name":"Fire","signature":"void Fire()",)j"
            R"j("body":null,"owner":"","overloaded":false}]})j");
  // With empty content and a null path the class name falls back to "Unknown".
  EXPECT_EQ(f.ok("parse_cpp_header", R"({"content": "", "filePath": null})")["class_name"],
            "Unknown");

  // Header methods may mix array and object forms. Bodies are filled from the AGun:: definitions,
  // and Aim, which has no definition, keeps a null body. Owner is echoed only when given, and
  // overloaded comes back null.
  const Outcome impl = f.invoke(
      "parse_cpp_impl",
      R"j({"headerMethods": [["Fire", "void Fire()", null], {"name": "Aim", "signature": "s"},)j"
      R"j( ["Load", "void Load()", null, "AGun"]],)j"
      R"j( "content": "void AGun::Fire() { Bang(); }\nvoid AGun::Load() { Fill(); }"})j");
  ASSERT_TRUE(impl.ok) << impl.body;
  EXPECT_EQ(impl.body,
            R"j([{"name":"Fire","signature":"void Fire()","body":"{ Bang(); }","owner":null,)j"
            R"j("overloaded":null},{"name":"Aim","signature":"s","body":null,"owner":null,)j"
            R"j("overloaded":null},{"name":"Load","signature":"void Load()","body":"{ Fill(); }",)j"
            R"j("owner":"AGun","overloaded":null}])j");
  EXPECT_EQ(f.ok("parse_cpp_impl", R"({"headerMethods": [], "content": "x"})"), json::array());

  const std::pair<const char*, const char*> errors[] = {
      {"parse_cpp_header",
       "invalid args `content` for command `parse_cpp_header`: command parse_cpp_header missing "
       "required key content"},
      {"parse_cpp_impl",
       "invalid args `headerMethods` for command `parse_cpp_impl`: command parse_cpp_impl missing "
       "required key headerMethods"},
  };
  for (const auto& [name, message] : errors) EXPECT_EQ(f.error(name, "{}"), message);
  // content is also of the wrong type here, yet the error names headerMethods, so headerMethods is
  // read first.
  EXPECT_EQ(f.error("parse_cpp_impl", R"({"headerMethods": [{"name": "A"}], "content": 1})"),
            "invalid args `headerMethods` for command `parse_cpp_impl`: missing field `signature`");
}

}  // namespace
}  // namespace wv
