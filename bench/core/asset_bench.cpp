/*
 * Times build_asset_response end to end on the generated embedded table, once for the root address
 * and once for the client script, so each iteration covers path extraction, lookup, Brotli
 * decompression, content typing and header building.
 */
#include <benchmark/benchmark.h>

#include "assets/asset_response.h"
#include "assets/embedded_assets.h"

namespace {

// One full request: path, lookup, decompression, sniffing and headers.
void serve(benchmark::State& state, const char* uri) {
    const corvane::AssetTable& table = corvane::generated::embedded_asset_table();
    for (auto _ : state) {
        corvane::AssetResponse response =
            corvane::build_asset_response(table, uri, "shell://localhost");
        benchmark::DoNotOptimize(response);
    }
}

BENCHMARK_CAPTURE(serve, bootstrap_page, "shell://localhost/");
BENCHMARK_CAPTURE(serve, client_script, "shell://localhost/native-shell-client.js");

}  // namespace
