// Cost of one store write (a durable commit) and one read, on a file store in a temporary directory.
// Each SetInt repetition times a single write, so the median reported is the median of one commit.
// OOBLECK_BENCH_DIR picks the directory (the disk under it is what is measured).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/store/Store.h"

namespace {
namespace fs = std::filesystem;

class BenchStore {
public:
    BenchStore() {
        const char* root = std::getenv("OOBLECK_BENCH_DIR");
        _dir = (root ? fs::path(root) : fs::temp_directory_path()) /
               ("oob-store-bench-" + std::to_string(::getpid()));
        std::string error;
        _store = oob::Store::Open(_dir / "store.db", &error);
        if (!_store) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(1);
        }
        // The first commit makes the WAL; keep it out of the measurement.
        _store->SetInt("money", 0);
    }
    ~BenchStore() {
        _store.reset();
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    oob::Store& Get() { return *_store; }

private:
    fs::path _dir;
    std::unique_ptr<oob::Store> _store;
};

oob::Store& Shared() {
    static BenchStore store;
    return store.Get();
}

double Percentile(const std::vector<double>& values, double p) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1))];
}

void BM_SetInt(benchmark::State& state) {
    oob::Store& store = Shared();
    static std::int32_t value = 0;
    for (auto _ : state) {
        if (!store.SetInt("money", ++value)) state.SkipWithError("SetInt failed");
    }
}
BENCHMARK(BM_SetInt)
    ->Iterations(1)
    ->Repetitions(500)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("p90", [](const std::vector<double>& v) { return Percentile(v, 0.9); })
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return Percentile(v, 1.0); })
    ->ReportAggregatesOnly(true);

void BM_GetInt(benchmark::State& state) {
    oob::Store& store = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("money"));
}
BENCHMARK(BM_GetInt)
    ->Repetitions(10)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->ReportAggregatesOnly(true);

void BM_GetIntAbsent(benchmark::State& state) {
    oob::Store& store = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(store.GetInt("never-written"));
}
BENCHMARK(BM_GetIntAbsent)
    ->Repetitions(10)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->ReportAggregatesOnly(true);

}  // namespace
