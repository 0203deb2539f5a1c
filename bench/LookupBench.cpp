// Name lookup: what the ordinary lookups cost with and without a cancel signal watching them
// (a numeric address, and localhost from the hosts file), and how long Cancel takes to end a
// lookup whose resolver never answers, from Raise to the Cancelled caught by the waiting thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "common/Cancelled.h"
#include "platform/CancelSignal.h"
#include "platform/NameLookup.h"
#include "support/SilentResolver.h"

namespace fotomanta {
namespace {

void LookUp(benchmark::State& state, const char* host, bool watched) {
    CancelSignal cancel;
    for (auto _ : state)
        benchmark::DoNotOptimize(LookUpHost(host, 443, watched ? &cancel : nullptr));
}

// The system's resolver alone, as every lookup went before a cancel signal could end one.
void SystemAlone(benchmark::State& state, const char* host) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SystemNameLookup(host, 443));
}

BENCHMARK_CAPTURE(SystemAlone, numeric, "127.0.0.1");
BENCHMARK_CAPTURE(SystemAlone, localhost, "localhost");
BENCHMARK_CAPTURE(LookUp, numeric_unwatched, "127.0.0.1", false);
BENCHMARK_CAPTURE(LookUp, numeric_watched, "127.0.0.1", true);
BENCHMARK_CAPTURE(LookUp, localhost_unwatched, "localhost", false);
BENCHMARK_CAPTURE(LookUp, localhost_watched, "localhost", true);

void CancelSilentLookup(benchmark::State& state) {
    std::vector<double> latencies;
    for (auto _ : state) {
        test::SilentResolver silent;
        CancelSignal cancel;
        std::chrono::steady_clock::time_point ended;
        std::thread lookup([&] {
            try {
                LookUpHost("shop.fotomanta.test", 443, &cancel, silent.Resolver());
            } catch (const Cancelled&) {
                ended = std::chrono::steady_clock::now();
            }
        });
        silent.WaitUntilAsked(1);
        // The lookup thread is in poll by now, or about to be: either way the signal finds it waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto raised = std::chrono::steady_clock::now();
        cancel.Raise();
        lookup.join();
        const double seconds = std::chrono::duration<double>(ended - raised).count();
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1e6);
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
    state.counters["max_us"] = latencies.back();
}

BENCHMARK(CancelSilentLookup)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fotomanta

BENCHMARK_MAIN();
