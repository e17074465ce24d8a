// Drives the real main window offscreen and times, per size, the path from
// an option change to the repainted listing, beside two baselines from the
// same run: the generation alone (the same DumpPictureData without any
// window), and a bare QPlainTextEdit of the same size and font given the same
// text and painted. Prints the ratios. Also times the rest of the path to the
// screen: a size change (composition, preview, generation, listing) and a
// "Radix:" change (the refill's generation, then the radix's own). Then the
// Target window open beside it at 999 x 999, wrap 1, every thumbnail shown:
// an option change and a target chosen, to the last thumbnail painted, in
// wall time and in the GUI thread's CPU time, beside the generation alone.
// "window_bench --target [RUNS]" times the Target window alone.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <tuple>
#include <vector>

#include "frm_main.h"
#include "frm_sprite.h"
#include "frm_target.h"

using namespace bitloom;

namespace {

int kRuns = 15;

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Timing { double wall, cpu; };

Timing MedianTiming(const std::function<void()>& run) {
    std::vector<double> walls, cpus;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        const double cpu = ThreadCpuMs();
        timer.start();
        run();
        walls.push_back(timer.nsecsElapsed() / 1e6);
        cpus.push_back(ThreadCpuMs() - cpu);
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    return {walls[walls.size() / 2], cpus[cpus.size() / 2]};
}

double MedianMs(const std::function<void()>& run) {
    std::vector<double> samples;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

QImage Pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, ((x / 3 + y / 5) % 4 == 0) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

}  // namespace

// The Target window at 999 x 999, wrap 1, with every thumbnail shown.
void TargetWindowFigures() {
    frmMain window;
    window.show();
    window.txtWrapPt->setText("1");
    window.ImportImage(Pattern(999, 999));
    window.txtClip[0]->setText("999");
    window.txtClip[1]->setText("999");
    window.RefreshPicture();
    window.ShowTargetWindow();
    frmTarget* target = window.TargetWindow();
    target->resize(target->sizeHint());
    QApplication::processEvents();
    int hidden = 0;
    for (TargetThumbnail* thumb : target->thumbnails) hidden += thumb->visibleRegion().isEmpty();
    // One frame: the change, then every window painted as the event loop paints it.
    const auto frame = [&](const std::function<void()>& change) {
        return MedianTiming([&] {
            change();
            QApplication::processEvents();
        });
    };
    auto generation = [&](const TargetChoice& choice) {
        const ResolvedOptions options = EffectiveTarget(choice, ResolveOptions(window.ReadOptions()));
        const PixelSurface& canvas = window.Sprite()->Canvas();
        EncodedSprite packing;
        return MedianTiming([&] {
            (void)DumpPictureData(packing, true, [&canvas](int x, int y) { return canvas.GetPixel(x, y); }, options);
        });
    };
    const int paintsBefore = target->thumbnails.back()->paints;
    const Timing change = frame([&] { window.cboByteOrder->setCurrentIndex(1 - window.cboByteOrder->currentIndex()); });
    const Timing changeGeneration = generation(window.Target());
    const int paints = target->thumbnails.back()->paints - paintsBefore;
    const int ssd = TargetIndex("ssd1306"), gfx = TargetIndex("adafruit-gfx");
    int turn = 0;
    const Timing choose = frame([&] { target->Choose(turn++ % 2 ? gfx : ssd); });
    OutputOptions main = window.ReadOptions();
    const Timing ssdGeneration = generation(ChooseTarget(ssd, main)), gfxGeneration = generation(ChooseTarget(gfx, main));
    const Timing chooseGeneration{(ssdGeneration.wall + gfxGeneration.wall) / 2, (ssdGeneration.cpu + gfxGeneration.cpu) / 2};
    std::printf("\nThe Target window open, 999 x 999, wrap 1, %d of %zu thumbnails shown (%d pictures read in %d "
                "changes), median of %d runs:\n",
                static_cast<int>(target->thumbnails.size()) - hidden, target->thumbnails.size(), paints, kRuns, kRuns);
    std::printf("%-16s %10s %12s %14s %14s %9s %9s\n", "", "wall", "GUI CPU", "gen. wall", "gen. CPU", "/gen wall",
                "/gen CPU");
    for (const auto& [name, t, g] : {std::tuple{"option change", change, changeGeneration},
                                     std::tuple{"target chosen", choose, chooseGeneration}})
        std::printf("%-16s %7.2f ms %9.2f ms %11.2f ms %11.2f ms %8.2fx %8.2fx\n", name, t.wall, t.cpu, g.wall, g.cpu,
                    t.wall / g.wall, t.cpu / g.cpu);
    std::printf("(targets: at most 3x the generation and 16.7 ms, one 60 Hz frame)\n");
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window reads and writes its remembered choice: never the user's.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    QApplication app(argc, argv);
    // "--target [RUNS]": the Target window's figures alone (quicker, and a clean profile).
    if (argc > 1 && QByteArray(argv[1]) == "--target") {
        if (argc > 2) kRuns = std::max(1, std::atoi(argv[2]));
        TargetWindowFigures();
        return 0;
    }
    struct Case { const char* name; int width, height; const char* wrap; };
    const Case cases[] = {{"240 x 128, wrap 12", 240, 128, "12"},
                          {"999 x 999, wrap 12", 999, 999, "12"},
                          {"999 x 999, wrap 1", 999, 999, "1"}};
    std::printf("Option change (\"Byte Order:\") to the repainted listing, median of %d runs:\n", kRuns);
    std::printf("%-20s %10s %10s %12s %10s %12s\n", "sprite", "change", "generation", "QPlainText", "/gen",
                "/QPlainText");
    struct Extra { const char* name; double size, radix, generation; };
    std::vector<Extra> extras;
    for (const Case& c : cases) {
        frmMain window;
        window.show();
        window.txtWrapPt->setText(c.wrap);
        window.ImportImage(Pattern(c.width, c.height));
        window.txtClip[0]->setText(QString::number(c.width));
        window.txtClip[1]->setText(QString::number(c.height));
        window.RefreshPicture();
        const double change = MedianMs([&] {
            window.cboByteOrder->setCurrentIndex(1 - window.cboByteOrder->currentIndex());
            window.txtPreview->viewport()->repaint();
        });
        const ResolvedOptions options = ResolveOptions(window.ReadOptions());
        const PixelSurface& canvas = window.Sprite()->Canvas();
        EncodedSprite packing;
        const double generation = MedianMs([&] {
            (void)DumpPictureData(packing, true, [&canvas](int x, int y) { return canvas.GetPixel(x, y); }, options);
        });
        const QString shown = window.txtPreview->toPlainText();
        QPlainTextEdit bare;
        bare.setFont(window.txtPreview->font());
        bare.resize(window.txtPreview->size());
        bare.setLineWrapMode(QPlainTextEdit::NoWrap);
        bare.show();
        const double plain = MedianMs([&] {
            bare.setPlainText(shown);
            bare.viewport()->repaint();
        });
        std::printf("%-20s %7.2f ms %7.2f ms %9.2f ms %9.2fx %11.3fx\n", c.name, change, generation, plain,
                    change / generation, change / plain);

        // A typed size: composition, preview repaint, generation and listing.
        int side = 0;
        const double size = MedianMs([&] {
            window.txtClip[0]->setText(QString::number(c.width - (side++ % 2)));
            window.RefreshPicture();
            window.txtPreview->viewport()->repaint();
        });
        // "Radix:" runs two generations without re-read (the refill's, then its own).
        const double radix = MedianMs([&] {
            window.cboRadix->setCurrentIndex((window.cboRadix->currentIndex() + 1) % 3);
            window.txtPreview->viewport()->repaint();
        });
        extras.push_back({c.name, size, radix, generation});
    }
    std::printf("(targets at 999 x 999 wrap 1: at most 3x the generation and 0.05x QPlainTextEdit)\n\n");
    std::printf("The rest of the path to the screen, against the generation with re-read:\n");
    std::printf("%-20s %12s %8s %12s %8s\n", "sprite", "size change", "/gen", "radix change", "/gen");
    for (const Extra& e : extras)
        std::printf("%-20s %9.2f ms %7.2fx %9.2f ms %7.2fx\n", e.name, e.size, e.size / e.generation, e.radix,
                    e.radix / e.generation);
    TargetWindowFigures();
    return 0;
}
