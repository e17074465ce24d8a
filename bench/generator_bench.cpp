// Times the generator at the largest size (1000 x 999 pixels, 124,875 bytes)
// beside a baseline measured in the same run: one pass that reads every pixel
// of the canvas and one copy of the finished listing's bytes. Prints the
// ratio of each whole generation to that baseline.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "canvas_composition.h"
#include "command_line.h"
#include "convert_options.h"
#include "generator.h"

using namespace bitloom;

namespace {

const PixelSurface& Canvas() {
    static const PixelSurface canvas = [] {
        PixelSurface c(kCanvasWidth, kCanvasHeight, kPreviewBackColour);
        std::mt19937 rng(7);
        // Blocks of dark and light, so that compression finds runs and literals.
        for (int y = 0; y < kCanvasHeight; ++y)
            for (int x = 0; x < kCanvasWidth; ++x)
                c.SetPixelV(x, y, ((x / 24 + y / 16) % 3 == 0 || rng() % 50 == 0) ? kBlack : kWhite);
        return c;
    }();
    return canvas;
}

ResolvedOptions Largest(int byteOrder, int rle, int radix, const char* wrap) {
    OutputOptions o;
    o.widthText = "999";
    o.heightText = "999";
    o.byteOrder = byteOrder;
    o.rle = rle;
    o.radix = radix;
    o.wrapText = wrap;
    return ResolveOptions(o);
}

auto Reader() {
    return [](int x, int y) { return Canvas().GetPixel(x, y); };
}

// The encoder's stages before the text: packing (and compression when on),
// into the storage of the last encoding as the window's generation does.
ByteString Encode(const ResolvedOptions& o, ByteString reuse = {}) {
    return std::move(EncodeBits(o.size.width, o.size.height, o.size.paddedWidth,
                                [](int x, int y) { return PixelToBit(Canvas().GetPixel(x, y)); }, o, std::move(reuse))
                         ->cells.Take());
}

void Baseline(benchmark::State& state) {
    EncodedSprite packing;
    std::string listing = DumpPictureData(packing, true, Reader(), Largest(0, 0, kRadixBinary, "12"))->listing;
    std::string copy(listing.size(), '\0');
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int y = 0; y < 999; ++y)
            for (int x = 0; x < 1000; ++x) sum += Canvas().GetPixel(x, y);
        benchmark::DoNotOptimize(sum);
        std::memcpy(copy.data(), listing.data(), listing.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(Baseline)->Unit(benchmark::kMillisecond);

void Scan(benchmark::State& state) {
    const ResolvedOptions o = Largest(static_cast<int>(state.range(0)), 0, 0, "12");
    ByteString packed;
    for (auto _ : state) {
        packed = Encode(o, std::move(packed));
        benchmark::DoNotOptimize(packed.data());
    }
    state.SetLabel(state.range(0) == 0 ? "horizontal" : "vertical");
}
BENCHMARK(Scan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void Compression(benchmark::State& state) {
    const ByteString packed = Encode(Largest(0, 0, 0, "12"));
    for (auto _ : state) benchmark::DoNotOptimize(RleCompress(packed).data());
}
BENCHMARK(Compression)->Unit(benchmark::kMillisecond);

void Layout(benchmark::State& state) {
    const bool hex = state.range(0) == 1;
    const ResolvedOptions o = Largest(0, 0, hex ? kRadixHexadecimal : kRadixBinary, hex ? "1" : "12");
    const ByteString packed = Encode(o);
    for (auto _ : state) benchmark::DoNotOptimize(LayoutListing(packed, o).data());
    state.SetLabel(hex ? "hexadecimal, wrap 1" : "binary, wrap 12");
}
BENCHMARK(Layout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A whole generation: scan, compression when on, layout and caption.
void Generation(benchmark::State& state) {
    const int variant = static_cast<int>(state.range(0));
    const ResolvedOptions o = variant == 0   ? Largest(0, 0, kRadixBinary, "12")
                            : variant == 1 ? Largest(1, 0, kRadixHexadecimal, "1")
                                           : Largest(0, 1, kRadixBinary, "12");
    EncodedSprite packing;
    for (auto _ : state) benchmark::DoNotOptimize(DumpPictureData(packing, true, Reader(), o)->listing.data());
    state.SetLabel(variant == 0 ? "binary, wrap 12" : variant == 1 ? "vertical hex, wrap 1" : "RLE, binary, wrap 12");
}
BENCHMARK(Generation)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The converter's output of one picture with a command line's layout and
// text: encoding (transform, cells, packing) and the text, as one run of
// bitloom-convert does after decoding. 984 x 840 is a whole number of every
// preset's cells (8 x 8, 24 x 21); a size header holds at most 255 x 255.
// The options and the name the converter writes sprite.png under.
std::pair<ResolvedOptions, std::string> FromCommandLine(std::vector<std::string> args, const char* size) {
    args.push_back("sprite.png");
    ParseOutcome parsed = ParseConvertOptions(args);
    if (!parsed.options) {
        std::cerr << parsed.error << "\n";
        std::exit(1);
    }
    ResolvedOptions o = parsed.options->resolved;
    const std::string text = size;
    o.size = FixClipsTexts(text.substr(0, text.find('x')), text.substr(text.find('x') + 1));
    return {o, parsed.options->NameOf("sprite.png")};
}

// Each case: its name, its command line, the sprite's size, and the plain
// case (the same text format and size, no cells, no preset) it is held against.
struct OutputCase {
    const char* name;
    std::vector<std::string> args;
    const char* size;
    const char* plain;
};

const std::vector<OutputCase>& OutputCases() {
    static const std::vector<OutputCase> cases = {
        {"plain", {}, "984x840", nullptr},
        {"plain-c", {"--format", "c"}, "984x840", nullptr},
        {"plain-label", {"--label", "sprite"}, "984x840", nullptr},
        {"plain-small", {}, "240x240", nullptr},
        {"plain-small-c", {"--format", "c"}, "240x240", nullptr},
        {"cell-8x8-page-lsb-c", {"--cell", "8x8", "--byte-order", "page", "--bit-order", "lsb", "--format", "c"}, "984x840", "plain-c"},
        {"cell-8x8", {"--cell", "8x8"}, "984x840", "plain"},
        {"cell-24x24-label", {"--cell", "24x24", "--label", "sprite"}, "984x840", "plain-label"},
        {"cell-1x1", {"--cell", "1x1"}, "984x840", "plain"},
        {"cell-1x1-label", {"--cell", "1x1", "--label", "sprite"}, "984x840", "plain-label"},
        {"cell-1x1-c", {"--cell", "1x1", "--format", "c"}, "984x840", "plain-c"},
        {"target-ssd1306", {"--target", "ssd1306"}, "984x840", "plain"},
        {"target-arduboy", {"--target", "arduboy"}, "240x240", "plain-small"},
        {"target-xbm-bits", {"--target", "xbm-bits"}, "984x840", "plain"},
        {"target-gb-1bpp", {"--target", "gb-1bpp"}, "984x840", "plain"},
        {"target-gba-1bpp", {"--target", "gba-1bpp"}, "984x840", "plain"},
        {"target-c64-sprite", {"--target", "c64-sprite"}, "984x840", "plain"},
        {"target-epaper", {"--target", "epaper"}, "984x840", "plain"},
        {"target-ssd1306-c", {"--target", "ssd1306", "--format", "c"}, "984x840", "plain-c"},
        {"target-arduboy-c", {"--target", "arduboy", "--format", "c"}, "240x240", "plain-small-c"},
        {"target-gb-1bpp-c", {"--target", "gb-1bpp", "--format", "c"}, "984x840", "plain-c"},
        {"target-c64-sprite-c", {"--target", "c64-sprite", "--format", "c"}, "984x840", "plain-c"},
    };
    return cases;
}

std::map<std::string, size_t>& TextSizes() {
    static std::map<std::string, size_t> sizes;
    return sizes;
}

void Output(benchmark::State& state) {
    const OutputCase& c = OutputCases()[static_cast<size_t>(state.range(0))];
    const auto [o, name] = FromCommandLine(c.args, c.size);
    size_t textSize = 0;
    for (auto _ : state) {
        Result<EncodedSprite> encoded = EncodeBits(
            o.size.width, o.size.height, o.size.paddedWidth,
            [](int x, int y) { return PixelToBit(Canvas().GetPixel(x, y)); }, o);
        if (!encoded) {
            state.SkipWithError(encoded.error().message.c_str());
            break;
        }
        const std::string text = WriteText(*encoded, o, name);
        textSize = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    TextSizes()[c.name] = textSize;
    state.SetLabel(c.name);
}

void OutputArgs(benchmark::internal::Benchmark* b) {
    for (size_t k = 0; k < OutputCases().size(); ++k) b->Arg(static_cast<int64_t>(k));
}
BENCHMARK(Output)->Apply(OutputArgs)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The converter's heap: large blocks reused rather than mapped afresh.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto base = reporter.times.find("Baseline");
    if (base != reporter.times.end()) {
        std::cout << "\nWhole generation at 1000 x 999 against the baseline (target: at most 5x):\n";
        for (const auto& [name, time] : reporter.times)
            if (name.rfind("Generation", 0) == 0)
                std::cout << "  " << name << ": " << time / base->second << "x\n";
    }
    // Cells and presets against the plain output of the same picture in the
    // same text format, from this run, in CPU time (the machine may be shared);
    // and per character of text, as tiny cells write many more lines.
    std::map<std::string, double> output;
    for (size_t k = 0; k < OutputCases().size(); ++k) {
        // The median of repetitions when there are some.
        auto found = reporter.cpuTimes.find("Output/" + std::to_string(k) + "_median");
        if (found == reporter.cpuTimes.end()) found = reporter.cpuTimes.find("Output/" + std::to_string(k));
        if (found != reporter.cpuTimes.end()) output[OutputCases()[k].name] = found->second;
    }
    if (!output.empty())
        std::cout << "\nOutput against the plain output of the same picture, CPU time (target: at most 1.2x):\n";
    for (const OutputCase& c : OutputCases())
        if (c.plain && output.count(c.name) && output.count(c.plain)) {
            const double ratio = output[c.name] / output[c.plain];
            const double sizeRatio = static_cast<double>(TextSizes()[c.name]) / static_cast<double>(TextSizes()[c.plain]);
            std::printf("  %-22s %6.2fx %-14s text %6.2fx as long, %5.2fx the time per character\n", c.name, ratio,
                        c.plain, sizeRatio, ratio / sizeRatio);
        }
    return 0;
}
