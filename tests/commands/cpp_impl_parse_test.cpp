#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/cpp_parse.h"
#include "support/fixture.h"

namespace wv {
namespace {

ParsedMethod method(std::string name, std::optional<std::string> body = std::nullopt) {
  return {name, "void " + name + "()", std::move(body)};
}

std::vector<std::optional<std::string>> bodies(const std::vector<ParsedMethod>& methods) {
  std::vector<std::optional<std::string>> out;
  for (const ParsedMethod& m : methods) out.push_back(m.body);
  return out;
}

// The methods as the page receives them from the command.
std::vector<ParsedMethod> impl_of(test::CommandFixture& f, const std::vector<ParsedMethod>& methods,
                                  std::string_view content) {
  const json answer = f.ok(
      "parse_cpp_impl",
      to_json_text(ojson{{"headerMethods", parsed_methods_json(methods)}, {"content", content}}));
  std::vector<ParsedMethod> out;
  for (const json& m : answer) {
    std::optional<std::string> body;
    if (!m["body"].is_null()) body = m["body"].get<std::string>();
    out.push_back({m["name"], m["signature"], std::move(body)});
  }
  return out;
}

struct ImplCase {
  const char* what;
  std::vector<ParsedMethod> methods;
  const char* content;
  std::vector<std::optional<std::string>> bodies;
};

TEST(CppImplParse, TakesTheBlockAfterTheFirstLineNamingTheMethod) {
  const ImplCase cases[] = {
      {"definition over several lines",
       {method("BeginPlay")},
       "void AMyActor::BeginPlay()\n{\n\tSuper::BeginPlay();\n}\n",
       {"{\n\tSuper::BeginPlay();\n}"}},
      {"a call in an earlier method matches at the call's line",
       {method("Tick")},
       "void AMyActor::Reset()\n{\n\tSuper::Tick(0.f);\n\tClear();\n}\n"
       "void AMyActor::Tick(float Dt)\n{\n\tMove(Dt);\n}\n",
       {"{\n\tMove(Dt);\n}"}},
      {"a comment naming the method",
       {method("Fire")},
       "// calls AMyActor::Fire()\nvoid AMyActor::Fire() { Shoot(); }\n",
       {"{ Shoot(); }"}},
      {"a declaration takes the next block",
       {method("Fire")},
       "void AMyActor::Fire();\nvoid AMyActor::Other() { A(); }\n",
       {"{ A(); }"}},
      {"a block that never closes keeps the old body",
       {method("Open", "{ old; }")},
       "void A::Open() {\n{\n}\n",
       {"{ old; }"}},
      {"white space before the parenthesis, line breaks included",
       {method("Fire"), method("Aim")},
       "void AMyActor::Fire (int32 N) { N++; }\nvoid AMyActor::Aim\n\t(\n) { Look(); }\n",
       {"{ N++; }", "{ Look(); }"}},
      {"a longer name does not match",
       {method("Fire")},
       "void AMyActor::FireAll() { All(); }\n",
       {std::nullopt}},
      {"two entries of one name get the same block",
       {method("Go"), method("Go")},
       "void A::Go() { First(); }\nvoid A::Go(int32 N) { Second(); }",
       {"{ First(); }", "{ First(); }"}},
      {"an empty name matches the first \"::\" before \"(\"",
       {method("")},
       "int X = A::B;\nauto F = ::  (Make) { Made(); };\n",
       {"{ Made(); }"}},
      {"header bodies stay unless a definition is found",
       {method("Inline", "{ return 1; }"), method("Defined", "{ return 2; }")},
       "int32 A::Defined() const\n{\n\treturn 3;\n}",
       {"{ return 1; }", "{\n\treturn 3;\n}"}},
      {"an empty text changes nothing",
       {method("Kept", "{ kept; }"), method("None")},
       "",
       {"{ kept; }", std::nullopt}},
      {"the block starts at the first brace after the line start, even before the name",
       {method("Late")},
       "{ Early(); } void A::Late() { Late(); }",
       {"{ Early(); }"}},
      {"braces in the parameter list and in member initialisers",
       {method("AMyActor"), method("Init"), method("Make")},
       "AMyActor::AMyActor() : Super(), V{1,2} { T(); }\n"
       "void A::Init(FVector V = FVector{0,0,0}) { Setup(); }\n"
       "A::Make()\n\t: Items{ {1}, {2} }\n\t, Map(TMap<int32, int32>{})\n{\n\tGo();\n}",
       {"{ T(); }", "{ Setup(); }", "{\n\tGo();\n}"}},
      {"initialisers over several lines with a body on its own line",
       {method("AMyActor")},
       "AMyActor::AMyActor()\n\t: Super()\n\t, Speed(1.f)\n{\n\tTick();\n}",
       {"{\n\tTick();\n}"}},
      {"destructors and operators",
       {method("~AMy"), method("operator=="), method("AMy")},
       "AMy::AMy() : Ids{1} { Make(); }\nAMy::~AMy() { Clean(); }\n"
       "bool AMy::operator==(const AMy& O) const { return Id == O.Id; }",
       {"{ Clean(); }", "{ return Id == O.Id; }", "{ Make(); }"}},
      {"a parameter list that never closes takes the first brace",
       {method("Open")},
       "void A::Open(int X = Y{1} { Z(); }",
       {"{1}"}},
      {"names are literal text, never a pattern",
       {method("a.b"), method("operator()"), method("Get[1]"), method("x\\d")},
       "void A::aXb() { wrong(); }\nvoid A::a.b() { dot(); }\n"
       "bool A::operator()(int N) { call(); }\nvoid A::Get[1]() { idx(); }\n"
       "void A::x\\d () { slash(); }",
       {"{ dot(); }", "{ call(); }", "{ idx(); }", "{ slash(); }"}},
      {"names with letters beyond ASCII",
       {method("Größe"), method("Grö")},
       "float A::Größe() const { return S; }\nvoid A::Grö\u00A0() { G(); }",
       {"{ return S; }", "{ G(); }"}},
      {"colons run together", {method("Foo")}, "void A:::Foo() { F(); }", {"{ F(); }"}},
      {"names that hold one another after \"::\"",
       {method("B::C"), method("C"), method("::C")},
       "void A::B::C() { Both(); }\nvoid X::::C () { Quad(); }",
       {"{ Both(); }", "{ Both(); }", "{ Quad(); }"}},
      {"a name found early does not hide a longer one found later",
       {method("C"), method("B::C")},
       "x::C();\nvoid A::B::C() { Late(); }",
       {"{ Late(); }", "{ Late(); }"}},
      {"names with blanks, parentheses and line breaks",
       {method("Fire "), method("Get(int"), method("a\nb")},
       "void A::Fire (int N) { F(); }\nvoid A::Get(int (x)) { G(); }\nX::a\nb\n(\n) { L(); }",
       {"{ F(); }", "{ G(); }", "{ L(); }"}},
  };
  test::CommandFixture f;
  for (const auto& c : cases) {
    const auto result = impl_of(f, c.methods, c.content);
    EXPECT_EQ(bodies(result), c.bodies) << c.what;
    ASSERT_EQ(result.size(), c.methods.size()) << c.what;
    for (std::size_t i = 0; i < result.size(); ++i) {
      EXPECT_EQ(result[i].name, c.methods[i].name) << c.what;
      EXPECT_EQ(result[i].signature, c.methods[i].signature) << c.what;
    }
  }
}

TEST(CppImplParse, CommentsAndLiteralsNeitherNameAMethodNorCountTheirBraces) {
  const ImplCase cases[] = {
      {"a brace in a line comment",
       {method("BeginPlay")},
       "void A::BeginPlay()\n{\n\t// }\n\tSuper::BeginPlay();\n}\nvoid A::Next() {}",
       {"{\n\t// }\n\tSuper::BeginPlay();\n}"}},
      {"braces in a block comment",
       {method("Open")},
       "void A::Open() {\n/* { */\n}\n",
       {"{\n/* { */\n}"}},
      {"braces in strings, characters and raw strings",
       {method("Log")},
       "void A::Log() { Print(\"}\\\"}\"); Key('}'); Key('\\''); Parse(R\"x({\"a\": \"}\"})x\"); }",
       {"{ Print(\"}\\\"}\"); Key('}'); Key('\\''); Parse(R\"x({\"a\": \"}\"})x\"); }"}},
      {"digit separators are no character literals",
       {method("Big")},
       "int32 A::Big() { return 1'000'000; }\nvoid A::Other() { '}'; }",
       {"{ return 1'000'000; }"}},
      {"a definition in a comment or a string",
       {method("Fire")},
       "// A::Fire() { Old(); }\nLog(TEXT(\"A::Fire() {\"));\n/* A::Fire()\n{ Older(); } */\n"
       "void A::Fire() { New(); }",
       {"{ New(); }"}},
  };
  test::CommandFixture f;
  for (const auto& c : cases) {
    EXPECT_EQ(bodies(impl_of(f, c.methods, c.content)), c.bodies) << c.what;
  }
}

TEST(CppImplParse, ManyMethodsOverALongUnbalancedText) {
  std::vector<ParsedMethod> methods;
  std::string content;
  for (int i = 0; i < 20'000; ++i) {
    methods.push_back(method("M" + std::to_string(i)));
    content += "void A::M" + std::to_string(i) + "() {\n\tif (x) {\n" + std::string(400, ' ');
  }
  content += "}}";
  const auto result = parse_cpp_impl(methods, content);
  // The two closing braces end only the last method's block.
  EXPECT_EQ(result.back().body, "{\n\tif (x) {\n" + std::string(400, ' ') + "}}");
  EXPECT_EQ(result.front().body, std::nullopt);
}

}  // namespace
}  // namespace wv
