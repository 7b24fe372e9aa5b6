/*
 * Tests for parse_cpp_impl, which takes the methods read from a class header and the text of a
 * .cpp file, and gives back the same methods in the same order, each with the block of its
 * definition as its body. Cases are tables of labelled inputs and expected results, and every
 * failure message carries the label. impl_of drives the "parse_cpp_impl" command with hand-made
 * methods and reads name, signature and body back. imported first runs "parse_cpp_header" and
 * passes its methods on unchanged, so owners and signatures come from a real header. The last two
 * tests call parse_cpp_impl directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/cpp_parse.h"
#include "support/fixture.h"

namespace wv {
namespace {

// Builds a header method with no owner and the signature "void name()", so method("Tick") has the
// signature "void Tick()". The last two fields stay empty; the parameter-type test sets the fourth
// one to the class name instead.
ParsedMethod method(std::string name, std::optional<std::string> body = std::nullopt) {
  return {name, "void " + name + "()", std::move(body), std::nullopt, std::nullopt};
}

// Keeps only the bodies, in order, so a whole case is checked by one comparison and a failure
// prints every body at once.
std::vector<std::optional<std::string>> bodies(const std::vector<ParsedMethod>& methods) {
  std::vector<std::optional<std::string>> out;
  for (const ParsedMethod& m : methods) out.push_back(m.body);
  return out;
}

// The methods as the page receives them from the command.
std::vector<ParsedMethod> impl_of(test::CommandFixture& f, const std::vector<ParsedMethod>& methods,
                                  std::string_view content) {
  // The methods go through parsed_methods_json, the form the command reads. The .cpp text travels
  // as a JSON string, so the tabs, escaped quotes and non-ASCII letters in the cases must survive
  // JSON encoding on the way in.
  const json answer = f.ok(
      "parse_cpp_impl",
      to_json_text(ojson{{"headerMethods", parsed_methods_json(methods)}, {"content", content}}));
  std::vector<ParsedMethod> out;
  // The answer is an array with one object per method. A JSON null body becomes nullopt, and the
  // owner and last field are not read back, so these tests compare only name, signature and body.
  for (const json& m : answer) {
    std::optional<std::string> body;
    if (!m["body"].is_null()) body = m["body"].get<std::string>();
    out.push_back({m["name"], m["signature"], std::move(body), std::nullopt, std::nullopt});
  }
  return out;
}

// One table row: a label, the header methods, the .cpp text, and the expected body of each method,
// in the order of methods.
struct ImplCase {
  const char* what;
  std::vector<ParsedMethod> methods;
  const char* content;
  std::vector<std::optional<std::string>> bodies;
};

TEST(CppImplParse, TakesTheBlockOfTheMethodsDefinition) {
  // A body runs from the opening brace to its matching closing brace, both included, and without
  // the line break that follows. A function-try-block starts at "try" and keeps its initialisers
  // and handlers. When no definition is found, or its block or parameter list never closes, the
  // method keeps the body it came with. Two entries named "Go" both take the first definition. An
  // empty name matches nothing, even though "::  (" occurs in the text.
  const ImplCase cases[] = {
      {"definition over several lines",
       {method("BeginPlay")},
       "void AMyActor::BeginPlay()\n{\n\tSuper::BeginPlay();\n}\n",
       {"{\n\tSuper::BeginPlay();\n}"}},
      {"a call in an earlier method is no definition",
       {method("Tick")},
       "void AMyActor::Reset()\n{\n\tSuper::Tick(0.f);\n\tClear();\n}\n"
       "void AMyActor::Tick(float Dt)\n{\n\tMove(Dt);\n}\n",
       {"{\n\tMove(Dt);\n}"}},
      {"a comment naming the method",
       {method("Fire")},
       "// calls AMyActor::Fire()\nvoid AMyActor::Fire() { Shoot(); }\n",
       {"{ Shoot(); }"}},
      {"a declaration without a block takes none",
       {method("Fire")},
       "void AMyActor::Fire();\nvoid AMyActor::Other() { A(); }\n",
       {std::nullopt}},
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
      {"an empty name matches nothing",
       {method("")},
       "int X = A::B;\nauto F = ::  (Make) { Made(); };\nvoid A::Run() { Ran(); }\n",
       {std::nullopt}},
      {"header bodies stay unless a definition is found",
       {method("Inline", "{ return 1; }"), method("Defined", "{ return 2; }")},
       "int32 A::Defined() const\n{\n\treturn 3;\n}",
       {"{ return 1; }", "{\n\treturn 3;\n}"}},
      {"an empty text changes nothing",
       {method("Kept", "{ kept; }"), method("None")},
       "",
       {"{ kept; }", std::nullopt}},
      {"a block before the definition on its line belongs to no method",
       {method("Late")},
       "{ Early(); } void A::Late() { Late(); }",
       {"{ Late(); }"}},
      {"braces in the parameter list and in member initialisers",
       {method("A"), method("Init"), method("Make")},
       "A::A() : Super(), V{1,2} { T(); }\n"
       "void A::Init(FVector V = FVector{0,0,0}) { Setup(); }\n"
       "A::Make()\n\t: Items{ {1}, {2} }\n\t, Map(TMap<int32, int32>{})\n{\n\tGo();\n}",
       {"{ T(); }", "{ Setup(); }", "{\n\tGo();\n}"}},
      {"initialisers over several lines with a body on its own line",
       {method("AMyActor")},
       "AMyActor::AMyActor()\n\t: Super()\n\t, Speed(1.f)\n{\n\tTick();\n}",
       {"{\n\tTick();\n}"}},
      {"a constructor's function-try-block keeps its initialisers",
       {method("AProbe")},
       "AProbe::AProbe(int32 N)\ntry : Super(), Count{N}\n{\n\tGo();\n}\ncatch (...)\n{\n}",
       {"try : Super(), Count{N}\n{\n\tGo();\n}\ncatch (...)\n{\n}"}},
      {"destructors and operators",
       {method("~AMy"), method("operator=="), method("AMy")},
       "AMy::AMy() : Ids{1} { Make(); }\nAMy::~AMy() { Clean(); }\n"
       "bool AMy::operator==(const AMy& O) const { return Id == O.Id; }",
       {"{ Clean(); }", "{ return Id == O.Id; }", "{ Make(); }"}},
      {"a parameter list that never closes defines nothing",
       {method("Open", "{ old; }")},
       "void A::Open(int X = Y{1} { Z(); }",
       {"{ old; }"}},
      {"names are literal text, never a pattern",
       {method("a.b"), method("operator()"), method("x\\d")},
       "void A::aXb() { wrong(); }\nbool A::operator()(int N) { call(); }\n"
       "void A::xd() { slash(); }",
       {std::nullopt, "{ call(); }", std::nullopt}},
      {"names with letters beyond ASCII",
       {method("Größe"), method("Grö")},
       "float A::Größe() const { return S; }\nvoid A::Grö\u00A0() { G(); }",
       {"{ return S; }", "{ G(); }"}},
      {"a nested class's method is its own class's",
       {method("Fire")},
       "void UOuter::FInner::Fire() { Inner(); }",
       {"{ Inner(); }"}},
      {"a template class's method",
       {method("Put")},
       "template <typename T>\nvoid TBox<T>::Put(T V)\n{\n\tSet(V);\n}",
       {"{\n\tSet(V);\n}"}},
  };
  // One fixture serves every case; each case is a separate command call.
  test::CommandFixture f;
  for (const auto& c : cases) {
    const auto result = impl_of(f, c.methods, c.content);
    // The bodies are compared before the sizes, so a wrong count still shows what came back. The
    // size check is an ASSERT, which ends the whole test, because the loop below indexes result by
    // the positions of c.methods.
    EXPECT_EQ(bodies(result), c.bodies) << c.what;
    ASSERT_EQ(result.size(), c.methods.size()) << c.what;
    for (std::size_t i = 0; i < result.size(); ++i) {
      // Only the body may change; name and signature must come back exactly as they were sent.
      EXPECT_EQ(result[i].name, c.methods[i].name) << c.what;
      EXPECT_EQ(result[i].signature, c.methods[i].signature) << c.what;
    }
  }
}

TEST(CppImplParse, CommentsAndLiteralsNeitherNameAMethodNorCountTheirBraces) {
  // Braces inside comments, strings, character literals and raw strings must not count toward a
  // block, and a method named inside them must not count as a definition. The string "}\"}" holds
  // an escaped quote, '\'' is an escaped apostrophe, and the raw string R"x(...)x" holds quotes
  // and braces. In 1'000'000 the apostrophes sit between digits and must not open a character
  // literal, or the expected body would not end at its first brace.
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
  // The fixture is shared as in the test above; only the bodies are checked here.
  test::CommandFixture f;
  for (const auto& c : cases) {
    EXPECT_EQ(bodies(impl_of(f, c.methods, c.content)), c.bodies) << c.what;
  }
}

TEST(CppImplParse, CallsAndOtherClassesLendNoBody) {
  // These methods have no owner. The cases expect calls such as Super::StopJumping() or
  // ImGui::GetDrawData() inside a body to lend no block. A header body stays when no definition is
  // found. When another class defines the same name, the class that defines the other listed
  // methods wins: ATurret::Init is chosen over the earlier FHelper::Init, and when ATurret never
  // defines Init, the inline body stays. A declaration ending in ";" is passed over. A "#define"
  // line gives no body, while code inside a namespace or a "#if WITH_EDITOR" block does.
  const ImplCase cases[] = {
      {"a call to the parent's method",
       {method("Tick"), method("StopJumping")},
       R"h(void AHero::Tick(float Dt)
{
    Super::StopJumping();
    Super::Tick(Dt);
}

void AHero::Land()
{
    Settle();
})h",
       {"{\n    Super::StopJumping();\n    Super::Tick(Dt);\n}", std::nullopt}},
      {"calls to other classes keep the header's body",
       {method("GetDrawData", "{ return Data; }"), method("Get", "{ return *Settings; }"),
        method("Draw")},
       R"h(void UOverlay::Draw()
{
    if (ImDrawData* DrawData = ImGui::GetDrawData()) {
        Render(DrawData, UImGuiSettings::Get());
    }
})h",
       {"{ return Data; }", "{ return *Settings; }",
        "{\n    if (ImDrawData* DrawData = ImGui::GetDrawData()) {\n        Render(DrawData, "
        "UImGuiSettings::Get());\n    }\n}"}},
      {"a helper's method of the same name",
       {method("Init"), method("Tick"), method("Fire")},
       R"h(struct FHelper { void Init(); };
void FHelper::Init() { Helped(); }

void ATurret::Fire() { Shoot(); }
void ATurret::Init()
{
    Ready();
}
void ATurret::Tick(float Dt) { Aim(Dt); })h",
       {"{\n    Ready();\n}", "{ Aim(Dt); }", "{ Shoot(); }"}},
      {"a helper's method when the class defines it nowhere",
       {method("Init", "{ Inline(); }"), method("Fire"), method("Tick")},
       "void FHelper::Init() { Helped(); }\nvoid ATurret::Fire() { Shoot(); }\n"
       "void ATurret::Tick(float Dt) { Aim(Dt); }\nvoid ATurret::Reload() { Load(); }",
       {"{ Inline(); }", "{ Shoot(); }", "{ Aim(Dt); }"}},
      {"a declaration without a body before the definition",
       {method("Fire")},
       "void ATurret::Fire();\nvoid ATurret::Aim() { Look(); }\nvoid ATurret::Fire() { Shoot(); }",
       {"{ Shoot(); }"}},
      {"definitions after qualifiers, initialisers and on the next line",
       {method("ATurret"), method("Count"), method("Find"), method("Update")},
       R"h(ATurret::ATurret(const FObjectInitializer& Init)
    : Super(Init)
    , Ammo{ 10, 20 }
{
    Setup();
}

int32 ATurret::Count() const
{
    return Ammo.Num();
}

auto ATurret::Find(FName Id) const -> AActor* { return Lookup(Id); }

void ATurret::Update(float Dt) noexcept
{
    Tick(Dt);
})h",
       {"{\n    Setup();\n}", "{\n    return Ammo.Num();\n}", "{ return Lookup(Id); }",
        "{\n    Tick(Dt);\n}"}},
      {"only definitions outside every function's body",
       {method("Inner"), method("Outer")},
       R"h(void ATurret::Outer()
{
    struct FLocal { static void Run() { ATurret::Inner(); } };
    auto Later = [this]() { ATurret::Inner(); };
}
void ATurret::Inner() { In(); })h",
       {"{ In(); }",
        "{\n    struct FLocal { static void Run() { ATurret::Inner(); } };\n    auto Later = "
        "[this]() { ATurret::Inner(); };\n}"}},
      {"namespaces, editor-only blocks and macros",
       {method("Fire"), method("PostEditChangeProperty"), method("Load")},
       R"h(#define DEFINE_FIRE void ATurret::Fire() { Macro(); }
namespace Game
{
void ATurret::Fire() { Real(); }
}
#if WITH_EDITOR
void ATurret::PostEditChangeProperty(FPropertyChangedEvent& E)
{
    Super::PostEditChangeProperty(E);
}
#endif
UE_DISABLE_OPTIMIZATION
void ATurret::Load() { Loaded(); })h",
       {"{ Real(); }", "{\n    Super::PostEditChangeProperty(E);\n}", "{ Loaded(); }"}},
  };
  // The fixture is shared across the cases, as above.
  test::CommandFixture f;
  for (const auto& c : cases) {
    EXPECT_EQ(bodies(impl_of(f, c.methods, c.content)), c.bodies) << c.what;
  }
}

// "owner::name | body" for each method, with "-" for no body, after the header and the .cpp text
// went through both commands as the page sends them: the header's methods passed back unchanged.
std::vector<std::string> imported(test::CommandFixture& f, std::string_view header,
                                  std::string_view content) {
  // The header's "methods" array is passed on as it is, so each method keeps the owner and
  // signature that the header command gave it.
  const json parsed = f.ok("parse_cpp_header", json{{"content", header}}.dump());
  const json methods = f.ok(
      "parse_cpp_impl", json{{"headerMethods", parsed["methods"]}, {"content", content}}.dump());
  std::vector<std::string> out;
  // Every method must have an owner string. A null body prints as "-", so a missing definition
  // still yields one line, for example "FA::Fire | -".
  for (const json& m : methods) {
    out.push_back(m["owner"].get<std::string>() + "::" + m["name"].get<std::string>() + " | " +
                  (m["body"].is_null() ? "-" : m["body"].get<std::string>()));
  }
  return out;
}

// methods holds the expected "owner::name | body" lines in the order the command returns them. In
// these cases that is the header's order, not the .cpp's, and there is one line for each owner and
// name even where the header declares overloads.
struct FlowCase {
  const char* what;
  const char* header;
  const char* content;
  std::vector<std::string> methods;
};

TEST(CppImplParse, GivesEachMethodItsOwnClassesOwnOverload) {
  // In the overload case, GetMeshId keeps its inline body although the .cpp defines the other
  // overload. The CreateSection line belongs to the first declaration, which has four parameters
  // (int32, int32, const FSectionProps&, bool). So it takes the second definition, "Four()",
  // despite its renamed parameters and tight spacing, and skips the three-parameter one. An inline
  // header body is never replaced, as with FA::Reset and FOld::G. "void FInner::Run()" without
  // UOuter is not the nested class's definition.
  const FlowCase cases[] = {
      {"another class's method of the same name never replaces an inline body",
       "class FA{public: void Reset() { A = 0; }}; "
       "class FB{public: virtual void Reset(); virtual void Tick();};",
       "void FB::Reset(){ B = 0; } void FB::Tick(){ B++; }",
       {"FA::Reset | { A = 0; }", "FB::Tick | { B++; }"}},
      {"overloads: an inline body stays, and the parameter types choose the definition",
       R"h(UCLASS()
class RUNTIMEMESH_API URuntimeMesh : public UObject
{
    GENERATED_BODY()
public:
    uint32 GetMeshId() const { return MeshId; }
    UFUNCTION(BlueprintCallable)
    void GetMeshId(FString& OutMeshId);
    UFUNCTION(BlueprintCallable)
    void CreateSection(int32 LOD, int32 Section, const FSectionProps& Props,
                       bool bCreateCollision = false);
    void CreateSection(int32 LOD, int32 Section, const FSectionProps& Props);
};)h",
       R"c(void URuntimeMesh::GetMeshId(FString& OutMeshId) { OutMeshId = Name; }
void URuntimeMesh::CreateSection(int32 LOD, int32 Section, const FSectionProps& Props)
{
    Three();
}
void URuntimeMesh::CreateSection(int32 InLOD,int32 InSection,const FSectionProps &InProps,
    bool bCollide)
{
    Four();
})c",
       {"URuntimeMesh::GetMeshId | { return MeshId; }",
        "URuntimeMesh::CreateSection | {\n    Four();\n}"}},
      {"every class of a header gets its own bodies",
       R"h(class MYGAME_API FMoveData : public FCharacterNetworkMoveData
{
    using Super = FCharacterNetworkMoveData;
public:
    virtual void ClientFillNetworkMoveData(const FSavedMove_Character& Move,
                                           ENetworkMoveType MoveType) override;
    virtual bool Serialize(UCharacterMovementComponent& Movement, FArchive& Archive,
                           UPackageMap* Map, ENetworkMoveType MoveType) override;
};

class MYGAME_API FMySavedMove : public FSavedMove_Character
{
public:
    virtual void Clear() override;
    virtual bool CanCombineWith(const FSavedMovePtr& NewMove, ACharacter* Character,
                                float MaxDelta) const override;
};

class MYGAME_API FMyPredictionData : public FNetworkPredictionData_Client_Character
{
public:
    explicit FMyPredictionData(const UCharacterMovementComponent& Movement);
    virtual FSavedMovePtr AllocateNewMove() override;
};

UCLASS()
class MYGAME_API UMyMovement : public UCharacterMovementComponent
{
    GENERATED_BODY()
    friend FMySavedMove;
public:
    virtual void Serialize(FArchive& Ar) override;
    virtual FNetworkPredictionData_Client* GetPredictionData_Client() const override;
    virtual void UpdateFromCompressedFlags(uint8 Flags) override;
    virtual void OnMovementUpdated(float Dt, const FVector& OldLocation,
                                   const FVector& OldVelocity) override;
};)h",
       R"c(void UMyMovement::Serialize(FArchive& Ar) { Super::Serialize(Ar); }
FNetworkPredictionData_Client* UMyMovement::GetPredictionData_Client() const { return Data; }
void UMyMovement::UpdateFromCompressedFlags(const uint8 Flags) { Flagged(); }
void UMyMovement::OnMovementUpdated(const float Dt, const FVector& OldLocation,
                                    const FVector& OldVelocity) { Moved(); }

void FMoveData::ClientFillNetworkMoveData(const FSavedMove_Character& Move,
                                          const ENetworkMoveType MoveType) { Filled(); }
bool FMoveData::Serialize(UCharacterMovementComponent& Movement, FArchive& Archive,
                          UPackageMap* Map, const ENetworkMoveType MoveType) { return true; }
void FMySavedMove::Clear() { Super::Clear(); }
bool FMySavedMove::CanCombineWith(const FSavedMovePtr& NewMovePtr, ACharacter* Character,
                                  const float MaxDelta) const { return false; }
FMyPredictionData::FMyPredictionData(const UCharacterMovementComponent& Movement)
    : Super(Movement) {}
FSavedMovePtr FMyPredictionData::AllocateNewMove() { return MakeShared<FMySavedMove>(); })c",
       {"FMoveData::ClientFillNetworkMoveData | { Filled(); }",
        "FMoveData::Serialize | { return true; }", "FMySavedMove::Clear | { Super::Clear(); }",
        "FMySavedMove::CanCombineWith | { return false; }",
        "FMyPredictionData::AllocateNewMove | { return MakeShared<FMySavedMove>(); }",
        "UMyMovement::GetPredictionData_Client | { return Data; }",
        "UMyMovement::UpdateFromCompressedFlags | { Flagged(); }",
        "UMyMovement::OnMovementUpdated | { Moved(); }"}},
      {"a class marked with an attribute that has an argument",
       "struct [[deprecated(\"use FNew\")]] FOld { void G() { Go(); } virtual void H(); };",
       "void FOld::H() { Ho(); }\nvoid FOld::G() { Replaced(); }",
       {"FOld::G | { Go(); }", "FOld::H | { Ho(); }"}},
      {"a Slate widget, its friends and its argument block",
       "class SMyWidget : public SCompoundWidget {\npublic:\n"
       "    SLATE_BEGIN_ARGS(SMyWidget) {}\n    SLATE_END_ARGS()\n"
       "    friend bool operator==(const SMyWidget& A, const SMyWidget& B);\n"
       "    virtual int32 OnPaint(const FPaintArgs& Args) const override;\n};",
       "bool operator==(const SMyWidget& A, const SMyWidget& B) { return true; }\n"
       "int32 SMyWidget::OnPaint(const FPaintArgs& Args) const { return 0; }",
       {"SMyWidget::OnPaint | { return 0; }"}},
      {"nested classes, namespaces and templates",
       "class UOuter { struct FInner { virtual void Run(); }; virtual void Run(int32 N); };\n"
       "template <typename T> class TBox { virtual void Put(const T& Value); };",
       "void FInner::Run() { Stranger(); }\nvoid Game::UOuter::Run(int32) { Outer(); }\n"
       "namespace Game { void UOuter::FInner::Run() { Inner(); } }\n"
       "template <typename T> void TBox<T>::Put(const T& V) { Set(V); }",
       {"UOuter::FInner::Run | { Inner(); }", "TBox::Put | { Set(V); }"}},
      {"alternatives of #if and #else, in the header and in the .cpp",
       "class FPrediction {\n#if WITH_EDITOR\n    virtual void Debug(int32 Level);\n#else\n"
       "    virtual void Debug();\n    virtual void ShippingOnly();\n#endif\n};",
       "#if WITH_EDITOR\nvoid FPrediction::Debug(int32 Level)\n#else\n"
       "void FPrediction::Debug()\n#endif\n{\n    Log();\n}\n"
       "#if !WITH_EDITOR\nvoid FPrediction::ShippingOnly() { Ship(); }\n#endif",
       {"FPrediction::Debug | {\n    Log();\n}", "FPrediction::ShippingOnly | { Ship(); }"}},
      {"no definition of the class: nothing",
       "class FA { virtual void Fire(); virtual void Aim(int32 N); virtual void Aim(FVector V); };",
       "void FB::Fire() { Other(); }\nvoid FA::Aim(float N) { Float(); }\nvoid FA::Fire();",
       {"FA::Fire | -", "FA::Aim | -"}},
  };
  // Each case runs both commands through the shared fixture.
  test::CommandFixture f;
  for (const auto& c : cases) {
    EXPECT_EQ(imported(f, c.header, c.content), c.methods) << c.what;
  }
}

struct Spelling {
  // The declaration in the class, then the definition that spells it another way.
  const char* declaration;
  // Always starts with "void AProbe::", which is 13 characters; the loop below cuts those off to
  // find the method's name.
  const char* definition;
  // The types differ indeed: only a name declared once takes the definition.
  bool declared_once_only = false;
};

TEST(CppImplParse, FindsTheDefinitionWhateverTheSpellingOfItsParameterTypes) {
  // Each pair below spells the same parameter types in a different way: const before or after the
  // type, a leading "::", a namespace written on one side only, int32 as int, uint8 as unsigned
  // char, unsigned as unsigned int, an array as a pointer, a default argument holding "<" that
  // opens no template, and spaces inside template arguments. Only float against double is a real
  // difference.
  const Spelling spellings[] = {
      {"virtual void Aim(const FVector& Target);", "void AProbe::Aim(FVector const& Target)"},
      {"virtual void Load(FMyData Data);", "void AProbe::Load(::FMyData Data)"},
      {"virtual void Load(const FMyData& Data);", "void AProbe::Load(const MyNs::FMyData& Data)"},
      {"virtual void Load(MyNs::FMyData);", "void AProbe::Load(MyNs::FMyData Data)"},
      {"virtual void Count(int32 N, uint8 Flags);", "void AProbe::Count(int N, unsigned char F)"},
      {"virtual void Count(unsigned N);", "void AProbe::Count(unsigned int N)"},
      {"virtual void Fill(float Arr[]);", "void AProbe::Fill(float* Arr)"},
      {"virtual void Pick(bool B = X<Y, int32 N = 0);", "void AProbe::Pick(bool B, int32 N)"},
      {"virtual void Move(float Speed);", "void AProbe::Move(double Speed)", true},
      {"virtual void Aim(const FVector& Target);", "void AProbe::Aim(const ::FVector& Target)"},
      {"virtual void Aim(const FVector* Target);", "void AProbe::Aim(const ::FVector* Target)"},
      {"virtual void Aim(volatile ::FVector* Target);", "void AProbe::Aim(volatile FVector* T)"},
      {"virtual void Fill(const TArray<const ::FVector*>& Points);",
       "void AProbe::Fill(const TArray<const FVector*>& Points)"},
      {"virtual void Fill(const TMap<int32, FString>& Names);",
       "void AProbe::Fill(const TMap <int32, FString>& Names)"},
      {"virtual void Fill(const TMap<int32, TArray<FString>>& Names);",
       "void AProbe::Fill(const TMap <int32 , TArray <FString> > & Names)"},
  };
  test::CommandFixture f;
  for (const Spelling& s : spellings) {
    // For "void AProbe::Aim(FVector const& Target)", after is "Aim(FVector const& Target)" and
    // name is "Aim".
    const std::string_view after = std::string_view(s.definition).substr(13);
    const std::string name(after.substr(0, after.find('(')));
    // The class declares a single name, so exactly one line is expected, holding the definition's
    // block.
    const std::vector<std::string> found{"AProbe::" + name + " | { Done(); }"};
    const std::string definition = std::string(s.definition) + " { Done(); }";
    // The class is built around the one declaration, and the .cpp holds only the definition
    // followed by " { Done(); }".
    EXPECT_EQ(imported(f, std::string("class AProbe {\n  ") + s.declaration + "\n};", definition),
              found)
        << s.declaration << " / " << s.definition;
    // Float against double differs, so the definition is taken only when no overload competes with
    // it; the overloaded check is skipped for that row.
    if (s.declared_once_only) continue;
    // Overloaded, the types alone decide, and the other overload's definition comes first.
    const std::string sibling = "void " + name + "(FSibling* Other)";
    EXPECT_EQ(imported(f,
                       std::string("class AProbe {\n  ") + s.declaration + "\n  virtual " +
                           sibling + ";\n};",
                       "void AProbe::" + sibling.substr(5) + " { Sibling(); }\n" + definition),
              found)
        << "overloaded: " << s.declaration << " / " << s.definition;
  }

  // With two overloads declared, the one line per name follows the first declaration. If only the
  // other overload is defined, it stays "-". A definition by AOther never counts. AProbe's own
  // Aim(double) is taken for the only Aim(float), because no other overload competes. A
  // function-try-block body ends after its last catch handler.
  const FlowCase cases[] = {
      {"among overloads, each spelling finds its own definition",
       "class AProbe {\n  virtual void Aim(const FVector& Target);\n  virtual void Aim(int32 N);\n"
       "  virtual void Load(MyNs::FMyData Data);\n  virtual void Load(int32 N, float F);\n};",
       "void AProbe::Aim(int N) { Int(); }\nvoid AProbe::Aim(FVector const& T) { Vector(); }\n"
       "void AProbe::Load(int32 N, float F) { Two(); }\nvoid AProbe::Load(FMyData D) { One(); }",
       {"AProbe::Aim | { Vector(); }", "AProbe::Load | { One(); }"}},
      {"two overloads declared and the other one defined: none",
       "class AProbe {\n  virtual void Aim(const FVector& Target);\n  virtual void Aim(int32 "
       "N);\n};",
       "void AProbe::Aim(int32 N) { Int(); }",
       {"AProbe::Aim | -"}},
      {"declared once, defined once by another class and once by its own",
       "class AProbe { virtual void Aim(float Range); };",
       "void AOther::Aim(float Range) { Other(); }\nvoid AProbe::Aim(double R) { Own(); }",
       {"AProbe::Aim | { Own(); }"}},
      {"a function-try-block runs to the end of its last handler",
       "class AProbe { virtual void Run(); virtual void Stop(); };",
       "void AProbe::Run() try { Go(); } catch (const FError& E) { Log(E); } catch (...) { }\n"
       "void AProbe::Stop() { Halt(); }",
       {"AProbe::Run | try { Go(); } catch (const FError& E) { Log(E); } catch (...) { }",
        "AProbe::Stop | { Halt(); }"}},
  };
  // These cases reuse the fixture from the spelling loop above.
  for (const auto& c : cases) {
    EXPECT_EQ(imported(f, c.header, c.content), c.methods) << c.what;
  }
}

TEST(CppImplParse, ReadsPastSpecialisationsAndNeverIntoCompiledOutCode) {
  // Full specialisations ("template<>"), a specialised free function and an explicit instantiation
  // must be read past, so the plain definitions after them are still found; the template Set shows
  // no line in the expected result. Under "#if 0" nothing counts, not even the unclosed "void
  // FW::Open() {", which must not swallow the live "#else" branch. Reset, defined only there,
  // stays "-". Out-of-class inline and FORCEINLINE bodies from the header stay in place of the
  // .cpp's.
  const FlowCase cases[] = {
      {"specialisations before other definitions",
       "class FX { public: template <typename T> bool Set(T A); virtual void Draw(int32 B);\n"
       "  virtual void Tick(float C); virtual void Stop(); };",
       R"c(template<> bool FX::Set<int>(int A) { return true; }
template<>
inline bool FX::Set<TArray<float>>(TArray<float> A)
{
    return false;
}
template <> bool Helper<FX>(const FX& X) { return true; }
void FX::Draw(int32 B) { Go(B); }
template<> void FX::Set<FVector>(FVector A);
void FX::Tick(float C) { Go(C); }
template bool FX::Set<double>(double A);
void FX::Stop() { Halt(); })c",
       {"FX::Draw | { Go(B); }", "FX::Tick | { Go(C); }", "FX::Stop | { Halt(); }"}},
      {"definitions under #if 0, with a live #else",
       "class FW { public: virtual void SetLength(float L); virtual void Reset(); "
       "virtual void Open(); };",
       R"c(#if 0
void FW::SetLength(float L) { Old(L); }
void FW::Open() {
#else
void FW::SetLength(float L) { New(L); }
#endif
#if 0
void FW::Reset() { Gone(); }
#endif
void FW::Open() { Opened(); })c",
       {"FW::SetLength | { New(L); }", "FW::Reset | -", "FW::Open | { Opened(); }"}},
      {"a header body after the class stays, and the .cpp fills what the header leaves null",
       "class UFoo { public: virtual bool Ready() const; virtual void Tick(float Dt);\n"
       "  UFUNCTION() int32 Count() const; };\n"
       "inline bool UFoo::Ready() const { return true; }\n"
       "FORCEINLINE int32 UFoo::Count() const { return N; }",
       "bool UFoo::Ready() const { return false; }\nvoid UFoo::Tick(float Dt) { Move(Dt); }",
       {"UFoo::Ready | { return true; }", "UFoo::Tick | { Move(Dt); }",
        "UFoo::Count | { return N; }"}},
  };
  // The fixture is shared across these cases as well.
  test::CommandFixture f;
  for (const auto& c : cases) {
    EXPECT_EQ(imported(f, c.header, c.content), c.methods) << c.what;
  }
}

struct OverloadCase {
  const char* signature;
  const char* definition;
  // Whether the definition's parameter list should be taken as the same as the declaration's.
  bool same;
};

TEST(CppImplParse, ComparesParameterTypesWithoutNamesDefaultsOrWhiteSpace) {
  // Parameter names, default values and spacing never matter. Commas inside TEXT("a,b"),
  // FVector(0, 0, 0) or a lambda default must not split a parameter. UPARAM(ref) and the words
  // class and struct fall away, and so does const on the parameter itself, as in "const
  // ENetworkMoveType" or "int32* const". "(void)" equals "()". The method's own trailing const,
  // const under a pointer or reference, the number of parameters, and int8 against uint8 or int32
  // against int64 all make the lists differ.
  const OverloadCase cases[] = {
      {"virtual void F(int32 Count, float)", "void A::F(int32, float Scale)", true},
      {"void F(float X = 1.f, FString S = TEXT(\"a,b\"), FVector V = FVector(0, 0, 0))",
       "void A::F(float X, FString S, FVector V)", true},
      {"void F(const TMap< FName,int32 > &M, TArray<TPair<int32, float>>* P)",
       "void A::F(const TMap<FName, int32>& Map, TArray<TPair<int32,float> > *Ptr)", true},
      {"void F(UPARAM(ref) TArray<int32>& Out, class UObject* Obj, struct FHit Hit)",
       "void A::F(TArray<int32>& Out, UObject* Obj, FHit Hit)", true},
      {"void F(ENetworkMoveType Type, int32* P)",
       "void A::F(const ENetworkMoveType Type, int32* const P)", true},
      {"void F()", "void A::F(void)", true},
      {"void F(unsigned int, const FVector)", "void A::F(unsigned int N, FVector V)", true},
      {"void F(int32 Values[4])", "void A::F(int32 V[4])", true},
      {"void F(TFunction<void(int32)> Done = [](int32) {})", "void A::F(TFunction<void(int32)> D)",
       true},
      {"int32 F() const", "int32 A::F() const", true},
      {"int32 F() const", "int32 A::F()", false},
      {"int32 F()", "int32 A::F() const", false},
      {"void F(FVector& V)", "void A::F(const FVector& V)", false},
      {"void F(const FVector* V)", "void A::F(FVector* V)", false},
      {"void F(int32 A, int32 B)", "void A::F(int32 A)", false},
      {"void F(int32 A)", "void A::F(int64 A)", false},
      // What does not change a type.
      {"void F(const FVector& V, const TArray<int32>* P)",
       "void A::F(FVector const& V, TArray<int32> const* P)", true},
      {"void F(::FMyData D, TArray<::FMyData> L)", "void A::F(FMyData D, TArray<FMyData> L)", true},
      {"void F(unsigned N, long int L, signed S)", "void A::F(unsigned int N, long L, int S)",
       true},
      {"void F(int32 A, uint8 B, uint64 C)",
       "void A::F(int A, unsigned char B, unsigned long long C)", true},
      {"void F(float Arr[], const float C[])", "void A::F(float* Arr, const float* C)", true},
      {"void F(bool B = X<Y, int32 N = 0)", "void A::F(bool B, int32 N)", true},
      {"void F(bool B = X < Y, const TMap <int32, FString>& M)",
       "void A::F(bool B, const TMap<int32, FString>& M)", true},
      {"void F(MyNs::FMyData, int32)", "void A::F(MyNs::FMyData Data, int32 N)", true},
      {"void F(int8 A)", "void A::F(uint8 A)", false},
      {"void F(const float* A)", "void A::F(float* A)", false},
      {"void F(const TArray<FVector*>& P)", "void A::F(TArray<const FVector*>& P)", false},
  };
  for (const auto& c : cases) {
    // The method enters with no body, so has_value below tells whether the definition was matched.
    // The owner "A" matches the "A::" of each definition.
    const ParsedMethod m{"F", c.signature, std::nullopt, "A", std::nullopt};
    // The definition gets a body appended so it is a full definition rather than a declaration.
    const auto result = parse_cpp_impl({m}, std::string(c.definition) + " { Body(); }");
    EXPECT_EQ(result[0].body.has_value(), c.same) << c.signature << " / " << c.definition;
  }
}

TEST(CppImplParse, ManyMethodsOverALongUnbalancedText) {
  // 20,000 methods whose definitions each open two blocks and close none. Each piece is about 425
  // to 430 characters, so the text is roughly 8.5 million characters long.
  std::vector<ParsedMethod> methods;
  std::string content;
  for (int i = 0; i < 20'000; ++i) {
    methods.push_back(method("M" + std::to_string(i)));
    content += "void A::M" + std::to_string(i) + "() {\n\tif (x) {\n" + std::string(400, ' ');
  }
  // These two braces close the last method's "if" block and then its body; every earlier block
  // stays open.
  content += "}}";
  const auto result = parse_cpp_impl(methods, content);
  // The two closing braces end only the last method's block.
  EXPECT_EQ(result.back().body, "{\n\tif (x) {\n" + std::string(400, ' ') + "}}");
  // The first method's block never closes, so it keeps its empty body, as in the case of a block
  // that never closes.
  EXPECT_EQ(result.front().body, std::nullopt);
}

}  // namespace
}  // namespace wv
