/*
 * Tests parse_cpp_header, which reads C++ header text plus an optional path and returns the class
 * name, the first public base, the text echoed back and a list of methods, each with a name, a
 * whitespace-collapsed signature and an optional body. Some tests call the function directly;
 * others go through the parse_cpp_header command on a CommandFixture, where each method also
 * carries an owner. The cases are grouped by feature: class heads and the path fallback, which
 * declarations count as methods and how each is named, comments and literals, multi-line layouts,
 * owners and out-of-class definitions, preprocessor groups, and malformed or ten-megabyte input.
 * Methods are flattened to strings so that a failing case prints a readable difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/cpp_parse.h"
#include "support/fixture.h"

namespace wv {
namespace {

// "name | signature | body", with "-" for no body: readable when a case fails.
std::vector<std::string> describe(const std::vector<ParsedMethod>& methods) {
  std::vector<std::string> out;
  for (const ParsedMethod& m : methods) {
    // A missing body prints as "-"; a body of exactly "{}" is also reported as missing, so it
    // prints the same way.
    out.push_back(m.name + " | " + m.signature + " | " + m.body.value_or("-"));
  }
  return out;
}

// The methods as the page receives them from the command.
std::vector<std::string> methods_of(test::CommandFixture& f, std::string_view header) {
  // The header goes in as "content", and the answer's list is flattened to the same form as
  // describe, with a JSON null body standing for none.
  const json answer = f.ok("parse_cpp_header", json{{"content", header}}.dump());
  std::vector<std::string> out;
  for (const json& m : answer["methods"]) {
    out.push_back(m["name"].get<std::string>() + " | " + m["signature"].get<std::string>() + " | " +
                  (m["body"].is_null() ? "-" : m["body"].get<std::string>()));
  }
  return out;
}

struct ClassCase {
  const char* header;
  // Left empty, no path is passed and the stem fallback cannot apply.
  std::optional<std::string_view> path;
  const char* name;
  // Left empty, the case expects no base to be found.
  std::optional<std::string> parent;
};

// The name is taken from "class" or "struct" followed by a word ending in "_API"; without such a
// word it comes from the path stem, or "Unknown" when there is no path. A "final" before the
// colon, "publicAActor" or "::" yields no parent, while non-ASCII letters count as word characters
// and no-break, ideographic and em spaces count as whitespace. "subclass" still matches, and
// "_API" alone does not count, so that case falls back to "Thing".
TEST(CppHeaderParse, FindsClassNameAndFirstPublicBase) {
  const ClassCase cases[] = {
      {"class MYGAME_API AMyActor : public AActor\n{", {}, "AMyActor", "AActor"},
      {"class MYGAME_API AMyActor final : public AActor", {}, "AMyActor", {}},
      {"class AMyActor : public AActor", "Source/Game/MyActor.h", "MyActor", {}},
      {"struct MYGAME_API FMyData", {}, "Unknown", {}},
      {"class MYGAME_API UMyThing : public UObject, public IMyInterface",
       {},
       "UMyThing",
       "UObject"},
      {"class MYGAME_API\n  AMyActor\n  :\n  public\tAActor", {}, "AMyActor", "AActor"},
      {"class _API AThing : public AActor", "Thing.h", "Thing", {}},
      {"subclass X_API AThing : public AActor", {}, "AThing", "AActor"},
      {"class MYGAME_API AMy : publicAActor", {}, "AMy", {}},
      {"class MYGAME_API AMy :: public AActor", {}, "AMy", {}},
      {"class MYGAME_API AÄrger : public UÖbject", {}, "AÄrger", "UÖbject"},
      {"class\u00A0MYGAME_API\u3000AWide\u2003:\u2003public\u00A0UBase", {}, "AWide", "UBase"},
      // The two searches are independent: the base may belong to a later class.
      {"class A_API First;\nclass A_API Second : public Base {};", {}, "First", "Base"},
      {"class classy class X_API Y", {}, "Y", {}},
      {"", "Game/Empty.h", "Empty", {}},
      {"", {}, "Unknown", {}},
  };
  for (const auto& c : cases) {
    const ParsedCppFile file = parse_cpp_header(c.header, c.path);
    EXPECT_EQ(file.class_name, c.name) << c.header;
    EXPECT_EQ(file.parent, c.parent) << c.header;
    // The header text is echoed unchanged, and header parsing never fills impl_content.
    EXPECT_EQ(file.header, c.header);
    EXPECT_FALSE(file.impl_content);
  }
}

// "int x;" has no class head, so each name comes from the path: the last component after either
// slash, with only the final extension removed, so "MyActor.generated.h" gives
// "MyActor.generated". A trailing slash uses the folder, a leading-dot name is kept whole, and
// "..", "/" or an empty path give "Unknown".
TEST(CppHeaderParse, FallsBackToTheFileStem) {
  const std::pair<const char*, const char*> cases[] = {
      {"Source/Game/MyActor.h", "MyActor"},
      {"MyActor.generated.h", "MyActor.generated"},
      {"C:\\Project\\Source\\Thing.h", "Thing"},
      {"mixed\\dirs/Widget.hpp", "Widget"},
      {"Source/Folder/", "Folder"},
      {"Source/.hidden", ".hidden"},
      {"Source/Makefile", "Makefile"},
      {"Source/..", "Unknown"},
      {"/", "Unknown"},
      {"", "Unknown"},
  };
  for (const auto& [path, name] : cases) {
    EXPECT_EQ(parse_cpp_header("int x;", std::string_view(path)).class_name, name) << path;
  }
}

struct MethodCase {
  const char* header;
  std::vector<std::string> methods;
};

// A declaration counts only when it carries a marker: a UFUNCTION before it, a whole-word
// "virtual" or "override", or an inline body, so a bare "void Fire();" yields nothing. The
// signature loses its trailing semicolons ("= 0;;" keeps "= 0"), and any whitespace run, line
// breaks included, becomes one space.
TEST(CppHeaderParse, ReadsDeclarationsAndInlineBodies) {
  // A body "{ }" is kept while "{}" counts as none, and an unclosed "{" leaves the method without
  // a body. if, for, while, switch, else if and UCLASS open no method, and of two declarations
  // with the same name only the first is kept.
  const MethodCase cases[] = {
      {"UFUNCTION(BlueprintCallable)\nvoid Fire();", {"Fire | void Fire() | -"}},
      {"void Fire();", {}},
      {"UFUNCTION(BlueprintCallable) void Fire();", {"Fire | void Fire() | -"}},
      {"UFUNCTION()\n\n\n\nvoid Fire();", {"Fire | void Fire() | -"}},
      {"UFUNCTION(BlueprintPure, Category = \"Stats\")\n\n\nfloat GetHealth() const;",
       {"GetHealth | float GetHealth() const | -"}},
      {"virtual void BeginPlay() override;", {"BeginPlay | virtual void BeginPlay() override | -"}},
      {"void Tick(float DeltaTime) override;", {"Tick | void Tick(float DeltaTime) override | -"}},
      {"virtual ~UMyThing();", {"~UMyThing | virtual ~UMyThing() | -"}},
      {"virtual void Reset() = 0;;", {"Reset | virtual void Reset() = 0 | -"}},
      {"virtual void SetLabel(FString L = GetDefaultLabel());",
       {"SetLabel | virtual void SetLabel(FString L = GetDefaultLabel()) | -"}},
      {"virtual void Foo(TFunction<void(int32)> Cb);",
       {"Foo | virtual void Foo(TFunction<void(int32)> Cb) | -"}},
      {"FORCEINLINE int32 Num() const { return Items.Num(); }",
       {"Num | FORCEINLINE int32 Num() const | { return Items.Num(); }"}},
      {"int32 GetX() const { return FMath::Max(X, 0); }",
       {"GetX | int32 GetX() const | { return FMath::Max(X, 0); }"}},
      {"void Foo() {}", {"Foo | void Foo() | -"}},
      {"void Foo() { }", {"Foo | void Foo() | { }"}},
      {"virtual void Foo() override {", {"Foo | virtual void Foo() override | -"}},
      {"void Spaced()   \t{ Go(); }  ", {"Spaced | void Spaced() | { Go(); }"}},
      {"if (bReady) {\nfor (auto& A : Arr) {\nwhile (Run()) {\nswitch (Mode) {", {}},
      // Block words count only as whole first words.
      {"formatLine() { }", {"formatLine | formatLine() | { }"}},
      {"UCLASS(Blueprintable) {", {}},
      // A call in a condition is no parameter list.
      {"else if (IsValid(X)) {", {}},
      {"UFUNCTION()\nvoid Foo(int32 A,\n    int32 B);", {"Foo | void Foo(int32 A, int32 B) | -"}},
      {"virtual void Fire();\nvirtual void Fire(int32 N);", {"Fire | virtual void Fire() | -"}},
      {"UFUNCTION()\nvirtual void Fire();", {"Fire | virtual void Fire() | -"}},
      {"virtual\tvoid Foo();", {"Foo | virtual void Foo() | -"}},
      {"virtual\tvoid Foo() override;", {"Foo | virtual void Foo() override | -"}},
      // Only the words count: "virtuality" and "overrides" are no markers.
      {"void SetVirtuality(bool virtuality);\nvoid Overrides(int32 overrides);", {}},
      {"// virtual void Old() override;\n// Draw() { }", {}},
      {"UFUNCTION()\n// Fires(); then reloads\nvoid Fire();", {"Fire | void Fire() | -"}},
      {"UFUNCTION()\nif (Check()) {", {}},
      {"virtual bool operator()(int32 X) override;",
       {"operator() | virtual bool operator()(int32 X) override | -"}},
      {"bool operator==(const FMy& O) const { return X == O.X; }",
       {"operator== | bool operator==(const FMy& O) const | { return X == O.X; }"}},
      {"template <typename T> T* FindComp() const { return Cast<T>(Find(T::StaticClass())); }",
       {"FindComp | template <typename T> T* FindComp() const | "
        "{ return Cast<T>(Find(T::StaticClass())); }"}},
      {"FString Describe() const { return TEXT(\"}{\"); }",
       {"Describe | FString Describe() const | { return TEXT(\"}{\"); }"}},
      {"virtual void Größe() override;", {"Größe | virtual void Größe() override | -"}},
      // A name must start a word: "é" is a word character, so "Foo" is inside one.
      {"virtual void éFoo() override;", {}},
      {"virtual void Foo_2 (int32) override;", {"Foo_2 | virtual void Foo_2 (int32) override | -"}},
      {"\u00A0virtual void Padded();\u3000", {"Padded | virtual void Padded() | -"}},
  };
  // One fixture serves every case, since each call carries its whole input in its arguments.
  test::CommandFixture f;
  for (const auto& c : cases) {
    EXPECT_EQ(methods_of(f, c.header), c.methods) << c.header;
  }
}

// The name is the word right before the parameter list that ends the declaration, not before inner
// parentheses, so calls, lambdas, braces inside strings and braced default arguments in a body or
// list do not move it. A constructor's initialiser list, PURE_VIRTUAL(...) and noexcept(true) stay
// in the signature. A class body, and a member initialised with a lambda, yield no method.
TEST(CppHeaderParse, NamesEachMethodAfterItsOwnParameterList) {
  const MethodCase cases[] = {
      {"void Foo() { Bar(); }", {"Foo | void Foo() | { Bar(); }"}},
      {"void Go() { if (A) { B(); } }", {"Go | void Go() | { if (A) { B(); } }"}},
      {"void Run() { auto L = [](int32 X) { return X; }; L(2); }",
       {"Run | void Run() | { auto L = [](int32 X) { return X; }; L(2); }"}},
      {"void Url() { Log(TEXT(\"http://x{\")); }",
       {"Url | void Url() | { Log(TEXT(\"http://x{\")); }"}},
      {"virtual ~AMy() { Clean(); }", {"~AMy | virtual ~AMy() | { Clean(); }"}},
      {"AMy() { Init(); }\nvirtual ~AMy() override;",
       {"AMy | AMy() | { Init(); }", "~AMy | virtual ~AMy() override | -"}},
      {"void Init(FVector V = FVector{0,0,0}) { Setup(); }",
       {"Init | void Init(FVector V = FVector{0,0,0}) | { Setup(); }"}},
      {"virtual void Init(FVector V = FVector{0,0,0});",
       {"Init | virtual void Init(FVector V = FVector{0,0,0}) | -"}},
      {"AMyActor() : Super(), V{1,2} { T(); }",
       {"AMyActor | AMyActor() : Super(), V{1,2} | { T(); }"}},
      {"AMyActor() : Items{ {1}, {2} }, Map(TMap<int32, int32>{}), bOn(true) { Go(); }",
       {"AMyActor | AMyActor() : Items{ {1}, {2} }, Map(TMap<int32, int32>{}), bOn(true) | "
        "{ Go(); }"}},
      {"AMyActor() : Super() {}", {"AMyActor | AMyActor() : Super() | -"}},
      {"operator bool() const { return bOn; }",
       {"operator bool | operator bool() const | { return bOn; }"}},
      {"decltype(auto) Get() const { return (X); }",
       {"Get | decltype(auto) Get() const | { return (X); }"}},
      // What follows a parameter list belongs to the declaration, not to a name.
      {"virtual void Foo() PURE_VIRTUAL(UMy::Foo, );",
       {"Foo | virtual void Foo() PURE_VIRTUAL(UMy::Foo, ) | -"}},
      {"void Tick() const noexcept(true) override;",
       {"Tick | void Tick() const noexcept(true) override | -"}},
      {"virtual void Bind(TDelegate<FOnX(int32)> D) override;",
       {"Bind | virtual void Bind(TDelegate<FOnX(int32)> D) override | -"}},
      {"UE_DEPRECATED(5.1, \"Use Go\") virtual void Went() override;",
       {"Went | UE_DEPRECATED(5.1, \"Use Go\") virtual void Went() override | -"}},
      {"class MYGAME_API AMy : public AActor { GENERATED_BODY() };", {}},
      {"FDelegate OnHit = FDelegate::Create([](int32 X) { Hit(X); });", {}},
  };
  test::CommandFixture f;
  for (const auto& c : cases) {
    EXPECT_EQ(methods_of(f, c.header), c.methods) << c.header;
  }
}

// Block and line comments are dropped, and braces inside string, character and raw string literals
// neither open nor close a body; the digit separator in "1'000" does not start a character literal
// either. A comment between the signature and the body leaves the signature clean, and a member
// initialised by a call is no method.
TEST(CppHeaderParse, CommentsAndLiteralsMakeNoMethods) {
  const MethodCase cases[] = {
      {"/*\n  Fake() { }\n*/", {}},
      {"/* Fake() { } */ virtual void After() override;",
       {"After | virtual void After() override | -"}},
      {"virtual void SetLabel(FString L = TEXT(\"a { b }\"));",
       {"SetLabel | virtual void SetLabel(FString L = TEXT(\"a { b }\")) | -"}},
      {"UFUNCTION()\nvoid SetLabel(FString L = TEXT(\"a { b }\"), TCHAR C = '{');",
       {"SetLabel | void SetLabel(FString L = TEXT(\"a { b }\"), TCHAR C = '{') | -"}},
      {"virtual void Move(FVector V = FVector(0,0,0), float T = Now()) override;",
       {"Move | virtual void Move(FVector V = FVector(0,0,0), float T = Now()) override | -"}},
      {"virtual void Parse(FString J = R\"x({ \"a\": \"}\" })x\");",
       {"Parse | virtual void Parse(FString J = R\"x({ \"a\": \"}\" })x\") | -"}},
      {"FVector V = FVector(0,0,0);\nFVector Offset = FVector(0, 0, 0); // { note }", {}},
      {"virtual void Fire() override; // { comment }", {"Fire | virtual void Fire() override | -"}},
      {"UFUNCTION() // { why }\nvoid Fire(); // { comment }", {"Fire | void Fire() | -"}},
      {"int32 Get() const { return 1'000; } // { note }",
       {"Get | int32 Get() const | { return 1'000; }"}},
      {"TCHAR Open() const /* { */ { return '{'; }",
       {"Open | TCHAR Open() const | { return '{'; }"}},
      {"UFUNCTION()\nif (A == Check()) {", {}},
  };
  test::CommandFixture f;
  for (const auto& c : cases) {
    EXPECT_EQ(methods_of(f, c.header), c.methods) << c.header;
  }
}

struct StyleCase {
  // what labels the case in a failure message, since these headers are too long to print usefully.
  const char* what;
  const char* header;
  std::vector<std::string> methods;
};

// Declarations that span lines are joined with single spaces: the line break in "Reset(\n    bool"
// leaves "Reset( bool". Bodies keep their line breaks. Directive lines inside a parameter list are
// dropped while the lines between them are kept, and the #define line yields nothing.
TEST(CppHeaderParse, ReadsEachDeclarationWholeAcrossLines) {
  // Parentheses in class heads (alignas, UE_DEPRECATED) are not taken as parameter lists, and
  // "class UObject* FindOwner()" is a method. Macros inside a class body, such as UPROPERTY with a
  // call as its default, DECLARE_ delegate lines and UMETA inside an enum, add nothing.
  const StyleCase cases[] = {
      {"specifiers over several lines",
       R"h(UFUNCTION(BlueprintCallable, Category = "Inventory",
          meta = (WorldContext = "WorldContextObject", DisplayName = "Add Item"))
static bool AddItem(UObject* WorldContextObject, FName ItemId);)h",
       {"AddItem | static bool AddItem(UObject* WorldContextObject, FName ItemId) | -"}},
      {"the return type on its own line",
       "UFUNCTION(BlueprintPure, Category = \"Inventory\")\nstatic int32\nCountItems(const "
       "UObject* Owner);",
       {"CountItems | static int32 CountItems(const UObject* Owner) | -"}},
      {"the specifiers and the declaration on one line",
       "UFUNCTION(BlueprintCallable) void Fire();\nUFUNCTION() virtual void Reload() override;",
       {"Fire | void Fire() | -", "Reload | virtual void Reload() override | -"}},
      {"an Allman body",
       "bool IsSprinting() const\n{\n    return bSprinting;\n}",
       {"IsSprinting | bool IsSprinting() const | {\n    return bSprinting;\n}"}},
      {"a K&R body with nested blocks",
       "void Toggle() {\n    if (bOn) {\n        Stop();\n    } else {\n        Start();\n    }\n}",
       {"Toggle | void Toggle() | {\n    if (bOn) {\n        Stop();\n    } else {\n        "
        "Start();\n    }\n}"}},
      {"a lambda in a body",
       R"h(int32 FindSlot(FName Id) const
{
    return Items.IndexOfByPredicate([&](const FItem& Item) {
        return Item.Id == Id;
    });
})h",
       {"FindSlot | int32 FindSlot(FName Id) const | {\n    return "
        "Items.IndexOfByPredicate([&](const FItem& Item) {\n        return Item.Id == Id;\n    "
        "});\n}"}},
      {"a lambda in a default argument",
       "UFUNCTION()\nvoid Run(TFunction<void()> Done = []() { Log(TEXT(\"done;\")); });",
       {"Run | void Run(TFunction<void()> Done = []() { Log(TEXT(\"done;\")); }) | -"}},
      {"a lambda held by a member",
       "TFunction<int32(int32)> Twice = [](int32 X) {\n    return Double(X);\n};",
       {}},
      {"initialisers over lines",
       "FSpawnAction(UClass* InClass)\n    : FAction(InClass), NodeTemplate(nullptr) {}\n"
       "FSlot()\n    : Items{ 1, 2 }\n    , Count(2)\n{\n    Sort();\n}",
       {"FSpawnAction | FSpawnAction(UClass* InClass) : FAction(InClass), NodeTemplate(nullptr) | "
        "-",
        "FSlot | FSlot() : Items{ 1, 2 } , Count(2) | {\n    Sort();\n}"}},
      {"virtual and override over lines",
       "virtual void TickComponent(float DeltaTime, ELevelTick TickType,\n"
       "                           FActorComponentTickFunction* ThisTickFunction) override;\n"
       "virtual\nvoid Land(const FHitResult& Hit)\n    override;",
       {"TickComponent | virtual void TickComponent(float DeltaTime, ELevelTick TickType, "
        "FActorComponentTickFunction* ThisTickFunction) override | -",
        "Land | virtual void Land(const FHitResult& Hit) override | -"}},
      {"pure virtual",
       "virtual float GetSpeed() const = 0;\nvirtual void Reset(\n    bool bHard) = 0;",
       {"GetSpeed | virtual float GetSpeed() const = 0 | -",
        "Reset | virtual void Reset( bool bHard) = 0 | -"}},
      {"PURE_VIRTUAL on the next line",
       "virtual void Activate()\n    PURE_VIRTUAL(UMyAbility::Activate, );\n"
       "virtual int32 GetCost() const\n    PURE_VIRTUAL(UMyAbility::GetCost, return 0;);",
       {"Activate | virtual void Activate() PURE_VIRTUAL(UMyAbility::Activate, ) | -",
        "GetCost | virtual int32 GetCost() const PURE_VIRTUAL(UMyAbility::GetCost, return 0;) | "
        "-"}},
      {"editor-only blocks",
       "#if WITH_EDITOR\n    virtual void PostEditChangeProperty(FPropertyChangedEvent& E) "
       "override;\n#endif\nvirtual void Fire(\n#if WITH_EDITOR\n    bool bDebug,\n#endif\n"
       "    int32 Count) override;\n#define MAKE_GETTER(X) int32 Get##X() const { return X; }",
       {"PostEditChangeProperty | virtual void PostEditChangeProperty(FPropertyChangedEvent& E) "
        "override | -",
        "Fire | virtual void Fire( bool bDebug, int32 Count) override | -"}},
      {"operators",
       "bool operator==(const FSlot& Other) const\n{\n    return Id == Other.Id;\n}\n"
       "FSlot& operator=(const FSlot& Other) = default;\n"
       "virtual bool operator<(const FSlot& Other)\n    const override;",
       {"operator== | bool operator==(const FSlot& Other) const | {\n    return Id == "
        "Other.Id;\n}",
        "operator< | virtual bool operator<(const FSlot& Other) const override | -"}},
      {"comments and literals holding braces and \"::\"",
       R"h(// Old: void ULegacy::Fire() {
/* UFUNCTION()
   void Hidden(); */
UFUNCTION(BlueprintCallable, meta = (ToolTip = "Opens { and :: too"))
void Open(FString Path = TEXT("a::b{"), // where from
          TCHAR Sep = '}');)h",
       {"Open | void Open(FString Path = TEXT(\"a::b{\"), TCHAR Sep = '}') | -"}},
      {"class heads with parentheses",
       "struct alignas(16) FRow\n{\n    bool IsSet() const { return bSet; }\n};\n"
       "class UE_DEPRECATED(5.1, \"Use UNew\") MYGAME_API UOld : public UObject {\n"
       "    UFUNCTION() void Old();\n};\n"
       "class UObject* FindOwner() const { return Owner; }",
       {"IsSet | bool IsSet() const | { return bSet; }", "Old | void Old() | -",
        "FindOwner | class UObject* FindOwner() const | { return Owner; }"}},
      {"a class body with its macros",
       R"h(UCLASS(Blueprintable,
       meta = (BlueprintSpawnableComponent))
class MYGAME_API UInventory : public UActorComponent
{
    GENERATED_BODY()

public:
    UPROPERTY(EditAnywhere, BlueprintReadWrite,
              meta = (ClampMin = "0"))
    int32 Slots = DefaultSlots();

    DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnChanged, int32, NewCount)

    UFUNCTION(BlueprintCallable)
    void Clear();

protected:
    struct FEntry
    {
        FName Id;
        bool IsEmpty() const { return Id.IsNone(); }
    };
    enum class EMode : uint8 { Fast UMETA(DisplayName = "Fast()"), Slow };
};)h",
       {"Clear | void Clear() | -", "IsEmpty | bool IsEmpty() const | { return Id.IsNone(); }"}},
  };
  // The cases are labelled by what, so a failure names the layout rather than printing the whole
  // header.
  test::CommandFixture f;
  for (const auto& c : cases) {
    EXPECT_EQ(methods_of(f, c.header), c.methods) << c.what;
  }
}

// "owner | name | signature | body", with "-" for no body.
std::vector<std::string> owned_methods_of(test::CommandFixture& f, std::string_view header) {
  const json answer = f.ok("parse_cpp_header", json{{"content", header}}.dump());
  std::vector<std::string> out;
  for (const json& m : answer["methods"]) {
    out.push_back(m["owner"].get<std::string>() + " | " + m["name"].get<std::string>() + " | " +
                  m["signature"].get<std::string>() + " | " +
                  (m["body"].is_null() ? "-" : m["body"].get<std::string>()));
  }
  return out;
}

// A nested class's owner is written as "Outer::Inner", and namespaces are not included. The first
// method of each name across the whole header is kept: FB's Reset is dropped because FA already
// has one, while FB's Tick is listed. UOuter::Stroll has no declaration and is listed under UOuter
// with its own signature.
TEST(CppHeaderParse, NamesEachMethodsClassAndListsNoPhantoms) {
  // Attributes with arguments before a class name are skipped, while those on a method stay in its
  // signature. SLATE argument blocks add nothing, and SMyWidget's Construct has no marker; friend
  // declarations and friend functions are not listed. Across #if/#elif/#else the constructor keeps
  // its #if side, each branch is read, and later Debug declarations fall to the name rule.
  const StyleCase cases[] = {
      {"classes one after another, the first of each name kept",
       "class FA { public: void Reset() { A = 0; } };\n"
       "class FB { public: virtual void Reset(); virtual void Tick(); };\n"
       "void Free() { Go(); }",
       {"FA | Reset | void Reset() | { A = 0; }", "FB | Tick | virtual void Tick() | -",
        " | Free | void Free() | { Go(); }"}},
      {"nested classes, namespaces and a definition after its class",
       "namespace Game {\nclass MYGAME_API UOuter : public UObject {\n"
       "  struct FInner { virtual void Run(); };\n  virtual void Walk();\n};\n}\n"
       "inline void UOuter::Stroll() { Walk(); }",
       {"UOuter::FInner | Run | virtual void Run() | -", "UOuter | Walk | virtual void Walk() | -",
        "UOuter | Stroll | inline void UOuter::Stroll() | { Walk(); }"}},
      {"an attribute with an argument before the class name",
       "struct [[deprecated(\"use FNew\")]] FOld { void G() { Go(); } virtual void H(); };\n"
       "class [[nodiscard(\"keep\")]] MYGAME_API FKeep final { virtual bool Done() const; };\n"
       "struct [[deprecated]] alignas(16) FRow { virtual void Set(); };",
       {"FOld | G | void G() | { Go(); }", "FOld | H | virtual void H() | -",
        "FKeep | Done | virtual bool Done() const | -", "FRow | Set | virtual void Set() | -"}},
      {"attributes on methods",
       "struct FA { [[nodiscard(\"use it\")]] virtual int32 Count() const; "
       "[[nodiscard]] bool Ok() const { return true; } };",
       {"FA | Count | [[nodiscard(\"use it\")]] virtual int32 Count() const | -",
        "FA | Ok | [[nodiscard]] bool Ok() const | { return true; }"}},
      {"a Slate widget's arguments",
       R"h(class MYGAME_API SMyWidget : public SCompoundWidget
{
public:
    SLATE_BEGIN_ARGS(SMyWidget)
        : _Label()
        , _bShown(true)
    {}
        SLATE_ARGUMENT(FText, Label)
        SLATE_ATTRIBUTE(bool, bShown)
        SLATE_EVENT(FOnClicked, OnClicked)
    SLATE_END_ARGS()

    void Construct(const FArguments& InArgs);
    virtual int32 OnPaint(const FPaintArgs& Args) const override;
};
class SOther : public SLeafWidget { public: SLATE_BEGIN_ARGS(SOther) {} SLATE_END_ARGS()
    virtual FVector2D ComputeDesiredSize(float) const override { return FVector2D(1, 1); } };
class SUser : public SUserWidget {
    SLATE_USER_ARGS(SUser)
    {
        // Arguments here.
    }
    SLATE_END_ARGS()
    virtual void Construct(const FArguments& InArgs) = 0;
};
struct HUD { HUD() { Make(); } };)h",
       {"SMyWidget | OnPaint | virtual int32 OnPaint(const FPaintArgs& Args) const override | -",
        "SOther | ComputeDesiredSize | virtual FVector2D ComputeDesiredSize(float) const override "
        "| { return FVector2D(1, 1); }",
        "SUser | Construct | virtual void Construct(const FArguments& InArgs) = 0 | -",
        "HUD | HUD | HUD() | { Make(); }"}},
      {"friends",
       "class MYGAME_API UInv : public UObject {\n  friend class FInvHelper;\n  friend FInvSaved;\n"
       "  friend bool operator==(const UInv& A, const UInv& B) { return A.Id == B.Id; }\n"
       "  friend uint32 GetTypeHash(const UInv& I);\n  virtual void Clear();\n};",
       {"UInv | Clear | virtual void Clear() | -"}},
      {"alternatives of #if and #else",
       R"h(class MYGAME_API FPrediction : public FBase
{
public:
#if ENGINE_MAJOR_VERSION >= 5
    FPrediction(const UMovement& Movement, int32 Slots)
#else
    FPrediction(const UMovement& Movement)
#endif
        : Super(Movement) { Init(); }
#if WITH_EDITOR
    virtual void Debug(int32 Level) override;
#elif UE_BUILD_TEST
    virtual void Debug(bool bAll) override;
#else
    virtual void Debug() override;
    virtual void ShippingOnly() override;
#endif
    virtual void After() override;
};)h",
       {"FPrediction | FPrediction | FPrediction(const UMovement& Movement, int32 Slots) : "
        "Super(Movement) | { Init(); }",
        "FPrediction | Debug | virtual void Debug(int32 Level) override | -",
        "FPrediction | ShippingOnly | virtual void ShippingOnly() override | -",
        "FPrediction | After | virtual void After() override | -"}},
  };
  test::CommandFixture f;
  for (const auto& c : cases) {
    EXPECT_EQ(owned_methods_of(f, c.header), c.methods) << c.what;
  }
}

// A definition after its class gives its body to the matching declaration, which keeps its own
// signature when it carried a marker (Ready, Count, Draw). An unmarked declaration is listed at
// its definition with the definition's signature (Plain, Set), which is why Set comes after Draw.
// Overloads pair by parameter types, so Go(int32 N) takes the body of Go(const int32 Count).
TEST(CppHeaderParse, ReadsEveryDefinitionAndNothingCompiledOut) {
  // An empty body "{}" still counts as none (FA::Stop), and FB's Go and Stop, FC's Stop and
  // UOuter::Run fall to the first-of-each-name rule. The TBox<T>:: prefix still finds TBox.
  // Anything under #if 0 is skipped, even an unclosed "{", while its #else, or its first #elif, is
  // live; the lines removed inside Kept leave a space before ")".
  const StyleCase cases[] = {
      {"a free function's specialisation before definitions after a class",
       "class FY { public: void Run(); void Stop(); };\n"
       "template<> inline bool Helper<int>(int A) { return A > 0; }\n"
       "inline void FY::Run() { Go(); }\ninline void FY::Stop() { Halt(); }",
       {" | Helper | template<> inline bool Helper<int>(int A) | { return A > 0; }",
        "FY | Run | inline void FY::Run() | { Go(); }",
        "FY | Stop | inline void FY::Stop() | { Halt(); }"}},
      {"member specialisations one after another, with and without inline",
       R"h(struct FX { template <typename T> bool Set(T A); UFUNCTION() void Draw(int32 B); };
template<> bool FX::Set<int>(int A) { return true; }
template <>
inline bool FX::Set<TArray<TPair<int32, float>>>(TArray<TPair<int32, float>> A)
{
    return A.Num() > 0;
}
template<> FORCEINLINE bool FX::Set<void(int32)>(void (*A)(int32)) { return !!A; }
template<> struct TIsPODType<FX> { enum { Value = true }; };
inline void FX::Draw(int32 B) { Go(B); })h",
       {"FX | Draw | void Draw(int32 B) | { Go(B); }",
        "FX | Set | template<> bool FX::Set<int>(int A) | { return true; }"}},
      {"a body after the class for a virtual and a UFUNCTION declaration",
       R"h(UCLASS()
class MYGAME_API UFoo : public UObject
{
    GENERATED_BODY()
public:
    virtual bool Ready() const;
    UFUNCTION(BlueprintCallable)
    int32 Count() const;
    void Plain();
};
inline bool UFoo::Ready() const { return true; }
FORCEINLINE int32 UFoo::Count() const
{
    return N;
}
inline void UFoo::Plain() { Walk(); })h",
       {"UFoo | Ready | virtual bool Ready() const | { return true; }",
        "UFoo | Count | int32 Count() const | {\n    return N;\n}",
        "UFoo | Plain | inline void UFoo::Plain() | { Walk(); }"}},
      {"bodies after the classes in any order of overloads and classes",
       "class FA { public: virtual void Go(int32 N); virtual void Go(float F); "
       "virtual void Stop(); };\n"
       "class FB { public: virtual void Go(int32 N); virtual void Stop(); };\n"
       "inline void FB::Go(int32 N) { B(N); }\ninline void FA::Go(float F) { AFloat(F); }\n"
       "inline void FA::Go(const int32 Count) { AInt(Count); }\ninline void FB::Stop() { B(); }\n"
       "inline void FC::Stop() { C(); }\ninline void FA::Stop() {}\n",
       {"FA | Go | virtual void Go(int32 N) | { AInt(Count); }",
        "FA | Stop | virtual void Stop() | -"}},
      {"bodies after nested and template classes",
       "namespace Game {\nclass UOuter { struct FInner { virtual void Run() const; };\n"
       "  virtual void Run(); };\n"
       "inline void UOuter::Run() { Outer(); }\ninline void UOuter::FInner::Run() const { In(); }\n"
       "}\ntemplate <typename T> class TBox { virtual void Put(const T& V); };\n"
       "template <typename T> inline void TBox<T>::Put(const T& Value) { Set(Value); }",
       {"UOuter::FInner | Run | virtual void Run() const | { In(); }",
        "TBox | Put | virtual void Put(const T& V) | { Set(Value); }"}},
      {"declarations under #if 0",
       R"h(UCLASS()
class UWire : public UObject
{
    GENERATED_BODY()
public:
#if 0 // kept for later
    UFUNCTION(BlueprintCallable)
    void SetLength(float L);
    UFUNCTION(BlueprintCallable)
    void SetColor(FColor C) { Paint(C); }
    void Open() {
#endif
    UFUNCTION(BlueprintCallable)
    void Reset();
};)h",
       {"UWire | Reset | void Reset() | -"}},
      {"#if 0 with #else: the live side's declaration and body",
       "class FP {\n#if 0\n    virtual void Debug(int32 Level) { Old(Level); }\n#else\n"
       "    virtual void Debug() { New(); }\n#endif\n};",
       {"FP | Debug | virtual void Debug() | { New(); }"}},
      {"#elif alternatives after #if 0, and nested groups",
       R"h(class FQ {
#if 0
  #if WITH_EDITOR
    virtual void EditorOnly();
  #else
    virtual void GameOnly();
  #endif
    virtual void Old();
#elif WITH_EDITOR
    virtual void Edit(int32 A);
#else
    virtual void Edit();
    virtual void Ship();
#endif
#if WITH_EDITOR
  #if 0
    virtual void Gone();
  #endif
    virtual void Kept(int32 A
  #if 0
        , int32 B
  #endif
        );
#endif
};)h",
       {"FQ | Edit | virtual void Edit(int32 A) | -", "FQ | Ship | virtual void Ship() | -",
        "FQ | Kept | virtual void Kept(int32 A ) | -"}},
  };
  test::CommandFixture f;
  for (const auto& c : cases) {
    EXPECT_EQ(owned_methods_of(f, c.header), c.methods) << c.what;
  }
}

// When a class declares a name once, a later definition is attached whatever its parameter
// spelling: "FVector const&" or even "MyNs::FCount" for int32. With overloads the types must
// match, and "int" does not match "int32", so the first Aim stays without a body. A
// function-try-block's body includes its catch handlers.
TEST(CppHeaderParse, GivesADefinitionAfterTheClassWhateverItsSpelling) {
  const StyleCase cases[] = {
      {"a definition that spells the types another way",
       "class FY { public: virtual void Aim(const FVector& T); virtual void Load(int32 N); };\n"
       "inline void FY::Aim(FVector const& Target) { Go(); }\n"
       "inline void FY::Load(MyNs::FCount N) { Read(); }",
       {"FY | Aim | virtual void Aim(const FVector& T) | { Go(); }",
        "FY | Load | virtual void Load(int32 N) | { Read(); }"}},
      {"overloads: the other one's definition is not this one's",
       "class FY { public: virtual void Aim(const FVector& T); virtual void Aim(int32 N); };\n"
       "inline void FY::Aim(int N) { Int(); }",
       {"FY | Aim | virtual void Aim(const FVector& T) | -"}},
      {"a function-try-block in the class",
       "class FZ { void Run() try { Go(); } catch (const FError& E) { Log(E); } catch (...) {} "
       "virtual void Stop(); };",
       {"FZ | Run | void Run() | try { Go(); } catch (const FError& E) { Log(E); } catch (...) {}",
        "FZ | Stop | virtual void Stop() | -"}},
  };
  test::CommandFixture f;
  for (const auto& c : cases) {
    EXPECT_EQ(owned_methods_of(f, c.header), c.methods) << c.what;
  }
}

// A brace left unbalanced by one side of an #if does not change nesting: FA's unclosed Edit body
// does not hold Run or the later classes inside FA, and FB's stray "}" does not close FB. Two
// heads for the same class in both branches open just one FD.
TEST(CppHeaderParse, ABraceOneSideOfAnIfLeavesOpenNestsNoClass) {
  const StyleCase cases[] = {
      {"a body left open on one side",
       R"h(class FA {
#if WITH_EDITOR
    virtual void Edit() {
#else
    virtual void Edit();
#endif
    virtual void Run();
};
class FB {
#if WITH_EDITOR
    virtual void Walk();
#else
    }
#endif
    virtual void Stop();
};
class FC { virtual void Jump(); };)h",
       {"FA | Edit | virtual void Edit() | -", "FA | Run | virtual void Run() | -",
        "FB | Walk | virtual void Walk() | -", "FB | Stop | virtual void Stop() | -",
        "FC | Jump | virtual void Jump() | -"}},
      {"both sides open the class they name",
       R"h(#if WITH_EDITOR
class FD : public FEditorBase {
#else
class FD : public FBase {
#endif
    virtual void Tick();
};
class FE { virtual void Jump(); };)h",
       {"FD | Tick | virtual void Tick() | -", "FE | Jump | virtual void Jump() | -"}},
  };
  test::CommandFixture f;
  for (const auto& c : cases) {
    EXPECT_EQ(owned_methods_of(f, c.header), c.methods) << c.what;
  }
}

// A header with deep, uneven indentation: the constructor has no marker, the second ApplyDamage
// falls to the first-of-each-name rule, the UPROPERTY is no method, and the comment holds a stray
// brace.
constexpr const char* kActorHeader = R"cpp(// Copyright Example Studio.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "MyActor.generated.h"

                                           UCLASS(Blueprintable, BlueprintType)
                                           class MYGAME_API AMyActor : public AActor {
                                             GENERATED_BODY()

                                            public:
                                             AMyActor();

                                             UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Combat")
                                             float Health = 100.f;

                                             UFUNCTION(BlueprintCallable, Category = "Combat")
                                             void ApplyDamage(float Amount, AActor* Source);

                                             UFUNCTION(BlueprintPure)
                                             FORCEINLINE bool IsDead() const { return Health <= 0.f; }

                                             virtual void Tick(float DeltaTime) override;

                                            protected:
                                             virtual void BeginPlay() override;

                                             /* Braces in comments { do not matter here */
                                             void ApplyDamage(int32 Amount);
                                             int32 CountItems() const { return Items.Num(); }
                                           };
)cpp";

// Both copies must parse the same, and each is echoed back exactly, carriage returns included.
TEST(CppHeaderParse, ReadsARealHeaderWithEitherLineEnd) {
  const std::vector<std::string> expected = {
      "ApplyDamage | void ApplyDamage(float Amount, AActor* Source) | -",
      "IsDead | FORCEINLINE bool IsDead() const | { return Health <= 0.f; }",
      "Tick | virtual void Tick(float DeltaTime) override | -",
      "BeginPlay | virtual void BeginPlay() override | -",
      "CountItems | int32 CountItems() const | { return Items.Num(); }",
  };
  std::string crlf;
  for (const char c : std::string_view(kActorHeader)) {
    // Inserting '\r' before each '\n' turns every LF line end into CRLF.
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  for (const std::string& text : {std::string(kActorHeader), crlf}) {
    const ParsedCppFile file = parse_cpp_header(text, "Source/MyActor.h");
    EXPECT_EQ(file.class_name, "AMyActor");
    EXPECT_EQ(file.parent, "AActor");
    EXPECT_EQ(file.header, text);
    EXPECT_EQ(describe(file.methods), expected);
  }
}

// The unclosed comment hides everything after it, so no method remains.
TEST(CppHeaderParse, SurvivesHostileText) {
  // A comment that never closes runs to the end of the text.
  EXPECT_EQ(parse_cpp_header("/* unterminated { comment\nvirtual void A() override;", std::nullopt)
                .methods.size(),
            0u);
  // Each text holds one marked declaration amid broken input: an unclosed string (which does not
  // hide the next line), unbalanced braces, stray high bytes, an unclosed UFUNCTION(, zero bytes,
  // stray closers, an unclosed class, a trailing macro name, split access labels, a brace on an
  // #else side, and a #define whose backslash continuation holds a declaration that must not
  // count.
  const std::string cases[] = {
      "\"unterminated { string\nvirtual void B() override;",
      "}}}}{{{\nvirtual void C() override;\n{{{{",
      "virtual void D(\xff\xfe) override;",
      "virtual void E(\xe2\x82) override;",
      "UFUNCTION(\nvirtual void G() override;",
      std::string("virtual void F() override;") + std::string(2, '\0') + ";",
      ")))virtual void H() override;",
      ">>virtual void I() override;\n<",
      "class X_API A : public B {\nvirtual void J() override;",
      "virtual void K() override;\nUFUNCTION",
      "public:\nprivate\n:virtual void L() override;\npublic",
      "#if A\nvirtual void M() override;\n#else\n{\n#endif",
      "virtual void N() override;\n#define X \\\n  virtual void O() override; \\",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(parse_cpp_header(text, std::nullopt).methods.size(), 1u) << text;
  }
}

// The block repeats one class head and the same three names until the text passes ten million
// bytes, so the first-of-each-name rule leaves three methods, and Get's body keeps its nested
// braces.
TEST(CppHeaderParse, HandlesTenMegabytes) {
  // Whole blocks are appended, so the text ends just past ten million bytes on a block boundary.
  std::string repeated;
  const std::string block =
      "class MYGAME_API AThing : public AActor\n\tUFUNCTION()\n\tvoid Fire();\n"
      "\tvirtual void Tick(float Dt) override;\n\tint32 Get() const { return { X }; }\n";
  while (repeated.size() < 10'000'000) repeated += block;
  const ParsedCppFile file = parse_cpp_header(repeated, std::nullopt);
  EXPECT_EQ(file.class_name, "AThing");
  EXPECT_EQ(describe(file.methods),
            (std::vector<std::string>{"Fire | void Fire() | -",
                                      "Tick | virtual void Tick(float Dt) override | -",
                                      "Get | int32 Get() const | { return { X }; }"}));

  // One long line of candidates, and texts where "class" never completes a match.
  std::string line = "void Long() {";
  while (line.size() < 10'000'000) line += " Call(a) ";
  // The single body never closes, so only Long's name and signature are checked.
  const ParsedCppFile long_line = parse_cpp_header(line, std::nullopt);
  ASSERT_EQ(long_line.methods.size(), 1u);
  EXPECT_EQ(long_line.methods[0].name, "Long");
  EXPECT_EQ(long_line.methods[0].signature, "void Long()");
  std::string classes;
  while (classes.size() < 10'000'000) classes += "class ";
  // "class " repeated has no word after it to take as a name, and with no path the result is
  // "Unknown".
  EXPECT_EQ(parse_cpp_header(classes, std::nullopt).class_name, "Unknown");
  // The long word ends in "_AP" rather than "_API", so no export word is found and no name
  // results.
  const std::string long_word = "class " + std::string(10'000'000, 'A') + "_AP X";
  EXPECT_EQ(parse_cpp_header(long_word, std::nullopt).class_name, "Unknown");
}

}  // namespace
}  // namespace wv
