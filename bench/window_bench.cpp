// Drives the real main window offscreen and times, per size, an option change
// ("Byte Order:", which re-reads the canvas) through to the repainted listing,
// beside a baseline from the same run: the same text put into a bare
// QPlainTextEdit of the same size and font, and painted. Prints the ratio.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "frm_main.h"

using namespace bitloom;

namespace {

double MedianMs(std::vector<double> samples) {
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

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = 15;
    struct Case { const char* name; int width, height; const char* wrap; };
    const Case cases[] = {{"240 x 128, wrap 12", 240, 128, "12"},
                          {"999 x 999, wrap 12", 999, 999, "12"},
                          {"999 x 999, wrap 1", 999, 999, "1"}};
    std::printf("%-22s %14s %14s %8s\n", "sprite", "regeneration", "baseline", "ratio");
    for (const Case& c : cases) {
        frmMain window;
        window.show();
        window.txtWrapPt->setText(c.wrap);
        window.ImportImage(Pattern(c.width, c.height));
        window.txtClip[0]->setText(QString::number(c.width));
        window.txtClip[1]->setText(QString::number(c.height));
        window.RefreshPicture();
        std::vector<double> regeneration, baseline;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            window.cboByteOrder->setCurrentIndex(1 - window.cboByteOrder->currentIndex());
            window.txtPreview->viewport()->repaint();
            regeneration.push_back(timer.nsecsElapsed() / 1e6);
        }
        const QString shown = window.txtPreview->toPlainText();
        QPlainTextEdit bare;
        bare.setFont(window.txtPreview->font());
        bare.resize(window.txtPreview->size());
        bare.setLineWrapMode(QPlainTextEdit::NoWrap);
        bare.show();
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            bare.setPlainText(shown);
            bare.viewport()->repaint();
            baseline.push_back(timer.nsecsElapsed() / 1e6);
        }
        const double r = MedianMs(regeneration), b = MedianMs(baseline);
        std::printf("%-22s %11.2f ms %11.2f ms %7.2fx\n", c.name, r, b, r / b);
    }
    std::printf("(target: at most 1.5x the baseline at every size)\n");
    return 0;
}
