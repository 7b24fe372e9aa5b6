// Header and implementation parsing speed over generated Unreal sources of growing size.
// Run: build-<tag>/cpp_parse_bench
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "commands/cpp_parse.h"

namespace {

// A header of `bytes` size made of one Unreal class block repeated, each block with its own
// method names, and the matching implementation text; both carry comments and string literals,
// which the parsers step over.
struct Sources {
  std::string header;
  std::string impl;
};

Sources make_sources(std::size_t bytes) {
  Sources s;
  for (int i = 0; s.header.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    s.header += "UCLASS()\nclass MYGAME_API AThing" + n +
                " : public AActor\n{\n\tGENERATED_BODY()\n" +
                "\t/** Fires once; see {Power}. */\n" +
                "\tUFUNCTION(BlueprintCallable, Category = \"Combat\")\n\tvoid Fire" + n +
                "(float Power);\n\tvirtual void Tick" + n + "(float Dt) override;\n" +
                "\tint32 Count" + n + "() const { return Items.Num(); }\n};\n";
    s.impl += "void AThing" + n + "::Fire" + n +
              "(float Power)\n{\n\t// Only when charged }\n\tif (Power > 0) { Shoot(TEXT(\"}\")); "
              "}\n}\n" +
              "void AThing" + n + "::Tick" + n + "(float Dt)\n{\n\tSuper::Tick(Dt);\n}\n";
  }
  return s;
}

void BM_ParseHeader(benchmark::State& state) {
  const Sources s = make_sources(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(wv::parse_cpp_header(s.header, std::nullopt));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.header.size()));
}
BENCHMARK(BM_ParseHeader)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond);

void BM_ParseImpl(benchmark::State& state) {
  const Sources s = make_sources(static_cast<std::size_t>(state.range(0)));
  const std::vector<wv::ParsedMethod> methods =
      wv::parse_cpp_header(s.header, std::nullopt).methods;
  for (auto _ : state) {
    benchmark::DoNotOptimize(wv::parse_cpp_impl(methods, s.impl));
  }
  state.counters["methods"] = static_cast<double>(methods.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.impl.size()));
}
BENCHMARK(BM_ParseImpl)->Arg(64 << 10)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

// Names that are not single words (destructors, operators): their speed should match the word
// names' above, in bytes per second, at every size.
void BM_ParseImplOddNames(benchmark::State& state) {
  std::vector<wv::ParsedMethod> methods;
  std::string impl;
  for (int i = 0; impl.size() < static_cast<std::size_t>(state.range(0)); ++i) {
    const std::string n = std::to_string(i);
    methods.push_back({"~AThing" + n, "~AThing" + n + "()", std::nullopt});
    methods.push_back({"operator==" + n, "bool operator==" + n + "()", std::nullopt});
    impl += "AThing" + n + "::~AThing" + n + "()\n{\n\tClear();\n}\n" + "bool AThing" + n +
            "::operator==" + n + " (const AThing& Other) const\n{\n\treturn Id == Other.Id;\n}\n";
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(wv::parse_cpp_impl(methods, impl));
  }
  state.counters["methods"] = static_cast<double>(methods.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * impl.size()));
}
BENCHMARK(BM_ParseImplOddNames)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(10 << 20)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
