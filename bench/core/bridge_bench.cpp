/*
 * Micro-benchmarks for the bridge's access check and argument reader, each run against fixed
 * inputs built once before its timed loop. The three access benchmarks call check_access on the
 * generated policy with three different inputs: a plugin command from a local origin,
 * secure_store_get from a local origin, and the same plugin command from a remote page address.
 * The reader benchmarks build a new ArgumentReader on every iteration, so its construction is
 * timed along with the string reads.
 */
#include <benchmark/benchmark.h>

#include "bridge/argument_reader.h"
#include "bridge/generated_policy.h"

namespace corvane {
namespace {

void BM_CheckAccessGranted(benchmark::State& state) {
    const AccessPolicy policy = generated::access_policy();
    const std::string window = "main";
    const CallOrigin origin = CallOrigin::local();
    for (auto _ : state) {
        auto grants = policy.check_access("plugin:window|title", window, window, origin);
        benchmark::DoNotOptimize(grants);
    }
}
BENCHMARK(BM_CheckAccessGranted);

void BM_CheckAccessUnknownName(benchmark::State& state) {
    const AccessPolicy policy = generated::access_policy();
    const std::string window = "main";
    const CallOrigin origin = CallOrigin::local();
    for (auto _ : state) {
        auto grants = policy.check_access("secure_store_get", window, window, origin);
        benchmark::DoNotOptimize(grants);
    }
}
BENCHMARK(BM_CheckAccessUnknownName);

void BM_CheckAccessRemotePage(benchmark::State& state) {
    const AccessPolicy policy = generated::access_policy();
    const std::string window = "main";
    const CallOrigin origin = CallOrigin::remote("https://app.corva.example/supplier.html");
    for (auto _ : state) {
        auto grants = policy.check_access("plugin:window|title", window, window, origin);
        benchmark::DoNotOptimize(grants);
    }
}
BENCHMARK(BM_CheckAccessRemotePage);

void BM_ArgumentReaderString(benchmark::State& state) {
    Call call;
    call.command = "secure_store_set";
    // The value is 256 bytes long, so copying a value much larger than the key is part of what is
    // measured.
    call.body = Json{{"key", "cvn:native-shell:session"}, {"value", std::string(256, 'v')}};
    for (auto _ : state) {
        const ArgumentReader args(call, call.command);
        auto key = args.string("key");
        auto value = args.string("value");
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ArgumentReaderString);

// The call's body is never set, so every iteration takes the reader's path for a key that is not
// there.
void BM_ArgumentReaderMissingKey(benchmark::State& state) {
    Call call;
    call.command = "secure_store_get";
    for (auto _ : state) {
        auto key = ArgumentReader(call, call.command).string("key");
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_ArgumentReaderMissingKey);

}  // namespace
}  // namespace corvane
