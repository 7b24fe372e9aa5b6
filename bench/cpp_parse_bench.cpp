// Header and implementation parsing of generated Unreal sources of 4 MiB and 32 MiB, each parsed
// over and over, the fastest round kept. For each text: the speed at 32 MiB over the limit's speed
// (10 MiB in a second, goal at least 1), and the time per byte at 32 MiB over the time per byte at
// 4 MiB (goal at most 2: linear, while a quadratic parse would give 8). Both sizes lie beyond the
// processor's own cache, so the per-byte figure measures the parse, not the cache. The sources
// hold every style the parsers read across lines, with template specialisations, bodies after
// the class and code under #if 0; the unbalanced ones never close their braces and parentheses;
// in the conditional ones, one side of each class's #if ... #else leaves a brace open that the
// other does not. Each run is timed by the processor time of its thread, so that what else the
// machine runs does not count, from the parse's call to its return: what a parse is given is
// made before. Both sizes take their large blocks of memory from the system alike (see main).
// Run: build/cpp_parse_bench [rounds]
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "commands/cpp_parse.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kLimitBytesPerSecond = 10 * kMiB;
constexpr double kGrowthLimit = 2;
constexpr std::size_t kSmall = 4 << 20;
constexpr std::size_t kLarge = 32 << 20;

struct Sources {
  std::string header;
  std::string impl;
};

// One class block after another, each with its own names, until the header has `bytes`.
Sources make_sources(std::size_t bytes) {
  Sources s;
  for (int i = 0; s.header.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    s.header += "UCLASS(Blueprintable)\nclass MYGAME_API AThing" + n +
                " : public AActor\n{\n\tGENERATED_BODY()\n\npublic:\n" +
                "\t/** Fires once; see {Power} and Other::Fire(). */\n" +
                "\tUFUNCTION(BlueprintCallable, Category = \"Combat\",\n" +
                "\t\tmeta = (DisplayName = \"Fire {now}\"))\n\tvoid Fire" + n +
                "(float Power);\n\tUFUNCTION(BlueprintPure) int32\n\tGetAmmo" + n +
                "() const;\n\tvirtual void TickComponent(float DeltaTime, ELevelTick Tick,\n" +
                "\t\tFActorComponentTickFunction* Fn) override;\n" + "\tAThing" + n +
                "(int32 InAmmo)\n\t\t: Super(), Ammo(InAmmo)\n\t{\n\t}\n" +
                "\tint32 Count() const\n\t{\n\t\treturn Items.IndexOfByPredicate([&](int32 X) "
                "{\n\t\t\treturn X > 0;\n\t\t});\n\t}\n" +
                "#if WITH_EDITOR\n\tvirtual void PostEdit" + n + "() override;\n#endif\n" +
                "\tvirtual void Activate" + n + "()\n\t\tPURE_VIRTUAL(AThing::Activate, );\n" +
                "#if 0\n\tUFUNCTION()\n\tvoid Old" + n + "(int32 Unused) {\n#else\n" +
                "\tvirtual bool IsReady" + n + "() const;\n#endif\n};\n" +
                "template <>\ninline bool Helper<AThing" + n + ">(const AThing" + n +
                "& Thing) { return true; }\n" + "inline bool AThing" + n + "::IsReady" + n +
                "() const\n{\n\treturn Ammo > 0;\n}\n";
    s.impl += "template <> bool AThing" + n + "::Set<int32>(int32 Value) { return Value > 0; }\n" +
              "#if 0\nvoid AThing" + n + "::Fire" + n + "(float Power) { Old(); }\n#endif\n" +
              "void AThing" + n + "::Fire" + n +
              "(float Power)\n{\n\t// Only when charged }\n\tif (Power > 0) { Shoot(TEXT(\"}\")); "
              "}\n\tSuper::GetAmmo" +
              n + "();\n}\n" + "int32 AThing" + n + "::GetAmmo" + n +
              "() const\n{\n\treturn Ammo;\n}\n" + "void AThing" + n +
              "::TickComponent(float DeltaTime, ELevelTick Tick,\n\tFActorComponentTickFunction* "
              "Fn)\n{\n\tSuper::TickComponent(DeltaTime, Tick, Fn);\n}\n" +
              "void FHelper::Fire" + n + "(float Power) { Other::Fire(Power); }\n";
  }
  return s;
}

// Braces and parentheses that never close, with declarations between them.
Sources make_unbalanced(std::size_t bytes) {
  Sources s;
  for (int i = 0; s.header.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    s.header += "virtual void Open" + n + "() override {\n\tUFUNCTION(\n\tvoid Call" + n + "(\n";
    s.impl += "void AThing::Open" + n + "() {\n\tif (Ready(\n";
  }
  return s;
}

// One class after another whose #if ... #else leaves a method's body open on one side only.
Sources make_conditional(std::size_t bytes) {
  Sources s;
  for (int i = 0; s.header.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    s.header += "class MYGAME_API AThing" + n + " : public AActor\n{\npublic:\n#if WITH_EDITOR\n" +
                "\tvirtual void Edit" + n + "() {\n#else\n\tvirtual void Edit" + n +
                "();\n#endif\n\tvirtual void Run" + n + "();\n};\n";
    s.impl += "#if WITH_EDITOR\nvoid AThing" + n + "::Run" + n + "() {\n#else\nvoid AThing" + n +
              "::Run" + n + "() { Ship(); }\n#endif\n\tGo();\n}\nvoid AThing" + n + "::Edit" + n +
              "() { Edited(); }\n";
  }
  return s;
}

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double seconds(const std::function<void()>& parse) {
  const double start = thread_seconds();
  parse();
  return thread_seconds() - start;
}

// One parse, answering the time it took; what it is given is made before the clock starts.
using Run = std::function<double()>;

struct Fastest {
  double small = std::numeric_limits<double>::max();
  double large = std::numeric_limits<double>::max();
};

// The fastest round of each size. The sizes take turns, so both meet the same load of a busy
// machine; in each round the small one runs as many more times as it is smaller, and those runs
// count as one, so that neither size is kept from more tries than the other.
Fastest fastest(int rounds, const Run& small, const Run& large) {
  constexpr std::size_t kRuns = kLarge / kSmall;
  Fastest best;
  for (int round = 0; round < rounds; ++round) {
    double batch = 0;
    for (std::size_t i = 0; i < kRuns; ++i) batch += small();
    best.small = std::min(best.small, batch / kRuns);
    best.large = std::min(best.large, large());
  }
  return best;
}

// Prints the speed at the larger size against the limit and the growth of the time per byte.
void report(const char* what, std::size_t small_bytes, double small_seconds,
            std::size_t large_bytes, double large_seconds) {
  const double speed = static_cast<double>(large_bytes) / large_seconds;
  const double ratio = speed / kLimitBytesPerSecond;
  const double growth = (large_seconds / static_cast<double>(large_bytes)) /
                        (small_seconds / static_cast<double>(small_bytes));
  std::printf(
      "%-18s %5.1f MiB in %.3f s, %5.1f MiB/s: speed / limit's speed %.2f, goal at least 1: %s; "
      "time per byte / at %.1f MiB %.2f, goal at most %.0f: %s\n",
      what, static_cast<double>(large_bytes) / kMiB, large_seconds, speed / kMiB, ratio,
      ratio >= 1 ? "met" : "NOT MET", static_cast<double>(small_bytes) / kMiB, growth, kGrowthLimit,
      growth <= kGrowthLimit ? "met" : "NOT MET");
}

void measure(const char* name, Sources (*make)(std::size_t), int rounds) {
  const Sources small = make(kSmall);
  const Sources large = make(kLarge);
  const auto header = [](const Sources& s) -> Run {
    return [&s] { return seconds([&] { (void)wv::parse_cpp_header(s.header, std::nullopt); }); };
  };
  const Fastest headers = fastest(rounds, header(small), header(large));
  report((std::string(name) + " header").c_str(), small.header.size(), headers.small,
         large.header.size(), headers.large);

  // The implementation parse takes the header's methods as the command does: its own copy, moved
  // in, made before the clock starts.
  const auto impl = [](const Sources& s) -> Run {
    return [&s, methods = wv::parse_cpp_header(s.header, std::nullopt).methods] {
      std::vector<wv::ParsedMethod> given = methods;
      return seconds([&] { (void)wv::parse_cpp_impl(std::move(given), s.impl); });
    };
  };
  const Fastest impls = fastest(rounds, impl(small), impl(large));
  report((std::string(name) + " .cpp").c_str(), small.impl.size(), impls.small, large.impl.size(),
         impls.large);
}

}  // namespace

int main(int argc, char** argv) {
  // After a large block is freed, the allocator takes blocks up to that size from its own heap,
  // up to 32 MiB: the smaller texts' parses would reuse memory already mapped while the larger
  // ones' blocks, beyond that limit, are mapped anew at every parse. A fixed limit has both sizes
  // take their large blocks from the system, as a single import does.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  measure("realistic", make_sources, rounds);
  measure("unbalanced", make_unbalanced, rounds);
  measure("conditional", make_conditional, rounds);
  return 0;
}
