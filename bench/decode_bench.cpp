// The two PNG paths on the same photo-like file, for the rows a sprite reads
// (128, the import's limit) and for the whole canvas (999): the fast path
// inflates the rows read at once, libpng stops at the last row it is asked
// for; FastBits is the fast path giving bits, as the converter reads them.
// Usage: decode_bench PHOTO.png (any PNG; a 1000 x 999 photo is the case
// that matters).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "decoders.h"
#include "png_fast.h"

using namespace bitloom;

namespace {
std::string photo;

void FastPath(benchmark::State& state) {
    const ReadArea area{1000, static_cast<int>(state.range(0))};
    for (auto _ : state) {
        auto decoded = DecodePngFast(photo, area);
        if (!decoded) state.SkipWithError("the fast path does not take this file");
        benchmark::DoNotOptimize(decoded);
    }
}
// The converter's way when only the bits are read: no surface of colours.
void FastBits(benchmark::State& state) {
    const ReadArea area{1000, static_cast<int>(state.range(0))};
    for (auto _ : state) {
        auto decoded = DecodePngFastBits(photo, area);
        if (!decoded) state.SkipWithError("the fast path does not take this file");
        benchmark::DoNotOptimize(decoded);
    }
}
void Libpng(benchmark::State& state) {
    const ReadArea area{1000, static_cast<int>(state.range(0))};
    for (auto _ : state) benchmark::DoNotOptimize(DecodePngLibpng(photo, area));
}
void Chosen(benchmark::State& state) {
    const ReadArea area{1000, static_cast<int>(state.range(0))};
    for (auto _ : state) benchmark::DoNotOptimize(DecodePng(photo, area));
}
BENCHMARK(FastPath)->Arg(128)->Arg(500)->Arg(700)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(FastBits)->Arg(128)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(Libpng)->Arg(128)->Arg(500)->Arg(700)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(Chosen)->Arg(128)->Arg(500)->Arg(700)->Arg(999)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    // The converter's heap settings: freed blocks stay, as in bitloom-convert.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::cerr << "usage: decode_bench PHOTO.png\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    photo.assign(std::istreambuf_iterator<char>(in), {});
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
