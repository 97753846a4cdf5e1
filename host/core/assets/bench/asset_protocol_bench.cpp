// Cost of answering the webview's requests from the embedded page: every
// answer decompresses its file afresh.
#include <benchmark/benchmark.h>

#include "core/assets/asset_protocol.hpp"
#include "core/assets/page_assets.hpp"

namespace quillane {
namespace {

// Built once on first use and shared by every benchmark. The global digests carry the digest of
// the injected script, and "/index.html" has an empty digest entry.
const AssetProtocol& protocol() {
  static const AssetProtocol served(page_assets(), {"quillane://localhost",
                                                    "default-src 'self'; style-src 'self' 'unsafe-inline'",
                                                    {script_digest("globalThis.x = 1")},
                                                    {{"/index.html", {}}},
                                                    "globalThis.x = 1"});
  return served;
}

// The largest file of each kind that the table holds.
std::string largest(std::string_view suffix) {
  // Compares the sizes recorded in the table entries and keeps the first of any equal largest.
  const EmbeddedAsset* best = nullptr;
  for (const auto& asset : page_assets().entries())
    if (asset.path.ends_with(suffix) && (!best || asset.size > best->size)) best = &asset;
  // With no file of that kind, the run measures the document instead.
  return best ? "quillane://localhost" + std::string(best->path) : "quillane://localhost/";
}

void answer(benchmark::State& state, const std::string& url) {
  HttpRequest request;
  request.url = url;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto response = protocol().handle(request);
    // Summing body sizes lets the report give throughput in bytes per second.
    bytes += response.body.size();
    // Keeps the compiler from dropping the unused response.
    benchmark::DoNotOptimize(response);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void Document(benchmark::State& state) { answer(state, "quillane://localhost/"); }
void Stylesheet(benchmark::State& state) { answer(state, largest(".css")); }
void Script(benchmark::State& state) { answer(state, largest(".js")); }
void FontWoff2(benchmark::State& state) { answer(state, largest(".woff2")); }
// No such file exists, so this measures the fallback look-ups ending at the document, query cut.
void UnknownPath(benchmark::State& state) { answer(state, "quillane://localhost/records/7?tab=seating"); }

BENCHMARK(Document);
BENCHMARK(Stylesheet);
BENCHMARK(Script);
BENCHMARK(FontWoff2);
BENCHMARK(UnknownPath);

}  // namespace
}  // namespace quillane

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
