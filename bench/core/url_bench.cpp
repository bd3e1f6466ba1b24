/*
 * Benchmarks the URL parser on three workloads. The first parses every usable case from the
 * web-platform-tests data file. The second parses a short deep link and serializes it back, and
 * the third parses an address whose host holds non-ASCII text. The test cases are read once,
 * lazily, into a static vector that every later run of the suite benchmark reuses.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "url/url.h"

namespace {

struct UrlCase {
    std::string input;
    std::optional<corvane::url::Url> base;
};

// The web-platform-tests cases whose base parses: a mix of every URL shape the parser meets.
const std::vector<UrlCase>& suite_cases() {
    // The static is initialized on the first call only. A missing or malformed file makes the
    // non-throwing parse return a value that is not an array, which leaves the vector empty.
    static const std::vector<UrlCase> cases = [] {
        std::vector<UrlCase> out;
        std::ifstream file(CORVANE_TEST_DATA_DIR "/url/urltestdata.json");
        const auto data = nlohmann::json::parse(file, nullptr, false);
        if (!data.is_array())
            return out;
        for (const auto& item : data) {
            // Entries that are not objects are skipped.
            if (!item.is_object())
                continue;
            UrlCase entry{item["input"].get<std::string>(), std::nullopt};
            if (item["base"].is_string()) {
                auto base = corvane::url::parse(item["base"].get<std::string>());
                // A case whose base does not parse is dropped whole, because it has no base to
                // parse its input against.
                if (!base)
                    continue;
                entry.base = std::move(*base);
            }
            out.push_back(std::move(entry));
        }
        return out;
    }();
    return cases;
}

void BM_UrlParseSuite(benchmark::State& state) {
    const auto& cases = suite_cases();
    if (cases.empty()) {
        state.SkipWithError("urltestdata.json not found");
        return;
    }
    for (auto _ : state) {
        for (const auto& entry : cases) {
            auto url = corvane::url::parse(entry.input, entry.base ? &*entry.base : nullptr);
            benchmark::DoNotOptimize(url);
        }
    }
    // Items are counted as iterations times cases, so the reported rate is in URLs per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cases.size()));
}
BENCHMARK(BM_UrlParseSuite);

void BM_UrlParseAndSerializeDeepLink(benchmark::State& state) {
    for (auto _ : state) {
        // The scheme is in upper case, and the timing includes the href serialization as well as
        // the parse.
        auto url = corvane::url::parse("CORVA://callback?code=1&state=abc");
        benchmark::DoNotOptimize(url->href());
    }
}
BENCHMARK(BM_UrlParseAndSerializeDeepLink);

void BM_UrlParseInternationalDomain(benchmark::State& state) {
    for (auto _ : state) {
        // The literal is split after the hex escapes because a hex escape takes every hex digit
        // that follows it, and 'c' is a hex digit.
        auto url = corvane::url::parse(
            "https://B\xC3\xBC"
            "cher.example/path?q=1");
        benchmark::DoNotOptimize(url);
    }
}
BENCHMARK(BM_UrlParseInternationalDomain);

}  // namespace
