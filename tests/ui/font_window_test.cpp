// The Font window: opened from the Target window by keyboard, named for
// assistive technology, converting off the GUI thread; and parity: for each
// option set, the command line it shows makes the real converter write
// exactly the text (or the one-line refusal and the notes) the window shows.
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <QThreadPool>
#include <functional>
#include <set>
#include <sys/resource.h>

#include "frm_font.h"
#include "frm_target.h"
#include "target_choice.h"
#include "ui_test_support.h"

using namespace bitloom;

namespace {

const QString kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const QString kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const QString kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const QString kFixed = "/usr/share/fonts/X11/misc/6x13.pcf.gz";

struct Harness {
    QTemporaryDir dir;
    frmMain window;
    frmTarget* target = nullptr;
    frmFont* font = nullptr;

    Harness() {
        window.ShowTargetWindow();
        target = window.TargetWindow();
        target->ShowFontWindow();
        font = target->FontWindow();
    }

    bool Settled() { return QTest::qWaitFor([&] { return !font->Busy(); }, kPatienceMs * 2); }

    struct Run {
        int status = -1;
        QByteArray out, err;
    };
    // The shown command line in a shell, the converter found on PATH as the line names it.
    Run RunCommandLine() {
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", QFileInfo(BITLOOM_CONVERT).absolutePath() + ":" + env.value("PATH"));
        shell.setProcessEnvironment(env);
        shell.start("/bin/sh", {"-c", font->txtCommandLine->text()});
        if (!shell.waitForFinished(60000)) return {};
        return {shell.exitCode(), shell.readAllStandardOutput(), shell.readAllStandardError()};
    }
};

QByteArray Bytes(const std::string& text) { return QByteArray(text.data(), static_cast<qsizetype>(text.size())); }

// The CPU time this process has used, every thread's, in milliseconds.
long long ProcessCpuMs() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000LL +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

}  // namespace

class FontWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The Target window remembers its choice: each case starts from the window's own.
    void init() { ForgetSettings(); }
    void openedByKeyboardNamedAndClosedWithTheTargetWindow();
    void outputIsTheConvertersByteForByte_data();
    void outputIsTheConvertersByteForByte();
    void convertsOffTheGuiThreadAndFollowsTheTargetWindow();
    void buildFollowsTheOutputAndChoicesAreRemembered();
    void anInstalledFontIsPickedByFamilyAndStyle();
    void aConversionNoLongerWantedStops_data();
    void aConversionNoLongerWantedStops();
};

void FontWindowTest::openedByKeyboardNamedAndClosedWithTheTargetWindow() {
    frmMain window;
    window.ShowTargetWindow();
    frmTarget* target = window.TargetWindow();
    QVERIFY(QTest::qWaitForWindowExposed(target, kPatienceMs));
    target->cmdFont->setFocus();
    QTest::keyClick(target->cmdFont, Qt::Key_Space);
    frmFont* font = target->FontWindow();
    QVERIFY(font);
    QTRY_VERIFY_WITH_TIMEOUT(font->isVisible(), kPatienceMs);
    QCOMPARE(font->windowTitle(), QString("Font"));
    QVERIFY(!font->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(QTest::qWaitFor([&] { return !font->Busy(); }, kPatienceMs * 2));

    // Accelerators are not repeated, and every other control is named.
    std::set<QChar> keys;
    auto accelerator = [&](QString text) {
        const int at = text.indexOf('&');
        if (at < 0 || at + 1 >= text.size()) return;
        QVERIFY2(keys.insert(text.at(at + 1).toLower()).second, qPrintable("accelerator used twice: " + text));
    };
    for (QLabel* label : font->findChildren<QLabel*>()) accelerator(label->text());
    for (QAbstractButton* button : font->findChildren<QAbstractButton*>()) accelerator(button->text());
    for (QWidget* widget : font->findChildren<QWidget*>())
        if (widget->focusPolicy() & Qt::TabFocus && !qobject_cast<QAbstractButton*>(widget) &&
            !widget->inherits("QComboBoxPrivateContainer") &&
            !(widget->parentWidget() && widget->parentWidget()->inherits("QComboBoxPrivateContainer")) && !qobject_cast<QLineEdit*>(widget->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) &&
            !qobject_cast<QComboBox*>(widget->parentWidget()) && !qobject_cast<QAbstractScrollArea*>(widget->parentWidget()))
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->metaObject()->className()));
    QVERIFY(keys.size() >= 15);
    QVERIFY(!font->lblPreview->accessibleName().isEmpty());
    QVERIFY(!font->txtOutput->accessibleName().isEmpty());

    // Closing the Target window closes this one.
    target->close();
    QVERIFY(!font->isVisible());
}

void FontWindowTest::outputIsTheConvertersByteForByte_data() {
    QTest::addColumn<std::function<void(Harness&)>>("set");
    QTest::addColumn<bool>("refused");
    auto row = [](const char* name, bool refused, std::function<void(Harness&)> set) {
        QTest::newRow(name) << set << refused;
    };
    row("monospace glyph tables, the window's own layout", false, [](Harness&) {});
    row("SSD1306 pages in 8 x 8 cells, C", false, [](Harness& h) {
        h.target->Choose(TargetIndex("ssd1306"));
        TargetChoice choice = h.window.Target();
        choice.layout.format = TextFormat::C;
        h.target->Customise(choice);
        h.font->spnSize->setValue(8);
        h.font->cboBuild->setCurrentIndex(2);
        h.font->spnCellWidth->setValue(8);
        h.font->spnCellHeight->setValue(8);
        h.font->txtName->setText("font8");
    });
    row("GFXfont, proportional, extra characters", false, [](Harness& h) {
        h.font->cboFontFile->setEditText(kLiberation);
        h.font->spnSize->setValue(12);
        h.font->cboBuild->setCurrentIndex(0);
        h.font->txtChars->setText("0x41-0x5A,0x30-0x39");
        h.font->txtCharText->setText("äöü€ 'q\"");
        h.font->cboOutput->setCurrentIndex(1);
        h.font->txtName->setText("Liberation12");
    });
    row("grey, Atkinson, cells through a turned custom layout", false, [](Harness& h) {
        h.font->cboFontFile->setEditText(kSans);
        h.font->spnSize->setValue(20);
        h.font->cboRendering->setCurrentIndex(3);
        h.font->cboDither->setCurrentIndex(2);
        h.font->spnThreshold->setValue(300);
        h.font->cboBuild->setCurrentIndex(2);
        h.font->spnCellWidth->setValue(16);
        h.font->spnCellHeight->setValue(24);
        TargetChoice choice = h.window.Target();
        choice.layout.byteOrder = ByteOrder::Page;
        choice.layout.bitOrder = BitOrder::LsbFirst;
        choice.layout.rotation = Rotation::Quarter;
        choice.layout.lineEnd = LineEnd::Lf;
        h.target->Customise(choice);
    });
    row("a bitmap font at its native size as BDF", false, [](Harness& h) {
        h.font->cboFontFile->setEditText(kFixed);
        h.font->spnSize->setValue(0);
        h.font->cboBuild->setCurrentIndex(0);
        h.font->cboOutput->setCurrentIndex(3);
    });
    row("PSF2 bytes", false, [](Harness& h) {
        h.font->txtChars->setText("32-126,0xA0-0xFF");
        h.font->cboOutput->setCurrentIndex(4);
    });
    row("u8g2 with characters missing and a fallback", false, [](Harness& h) {
        h.font->cboFontFile->setEditText(kSans);
        h.font->cboRendering->setCurrentIndex(1);
        h.font->cboBuild->setCurrentIndex(0);
        h.font->txtChars->setText("0x41-0x43,0x3000-0x3002");
        h.font->txtFallback->setText("?");
        h.font->cboOutput->setCurrentIndex(2);
        h.font->txtSample->setText("CAB\u3001");
    });
    row("Game Boy tiles without hinting", false, [](Harness& h) {
        h.target->Choose(TargetIndex("gb-1bpp"));
        h.font->spnSize->setValue(8);
        h.font->cboRendering->setCurrentIndex(2);
        h.font->cboBuild->setCurrentIndex(2);
        h.font->spnCellWidth->setValue(8);
        h.font->spnCellHeight->setValue(8);
    });
    row("refused: GFXfont's 8-bit line height", true, [](Harness& h) {
        h.font->spnSize->setValue(300);
        h.font->txtChars->setText("65-66");
        h.font->cboOutput->setCurrentIndex(1);
    });
    row("refused: not a font", true, [](Harness& h) {
        QFile bad(h.dir.filePath("bad font.ttf"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("\0\1\0\0garbage, no tables", 22);
        bad.close();
        h.font->cboFontFile->setEditText(bad.fileName());
    });
    row("refused: no such file", true, [](Harness& h) { h.font->cboFontFile->setEditText(h.dir.filePath("gone.ttf")); });
    row("refused: a character range backwards", true, [](Harness& h) { h.font->txtChars->setText("z-a"); });
    row("refused: a label C keeps for itself", true, [](Harness& h) { h.font->txtName->setText("int"); });
}

void FontWindowTest::outputIsTheConvertersByteForByte() {
    QFETCH(std::function<void(Harness&)>, set);
    QFETCH(bool, refused);
    Harness h;
    QCOMPARE(h.font->cboFontFile->currentText(), kMono);
    set(h);
    QVERIFY(h.Settled());
    const FontWindowResult& shown = h.font->Result();
    const Harness::Run run = h.RunCommandLine();
    const QString line = h.font->txtCommandLine->text();
    QByteArray notes;
    for (const std::string& note : shown.notes) notes += "bitloom-convert: " + Bytes(note) + "\n";
    if (refused) {
        QVERIFY2(!shown.error.empty(), qPrintable(line));
        QVERIFY2(run.status == 1 || run.status == 2, qPrintable(line));
        QCOMPARE(run.err, notes + "bitloom-convert: " + Bytes(shown.error) + "\n");
        QVERIFY(run.out.isEmpty());
        QVERIFY(h.font->txtOutput->toPlainText().isEmpty());
        QCOMPARE(h.font->lblStatus->text().section('\n', -1), QString::fromStdString(shown.error));
        return;
    }
    QVERIFY2(shown.error.empty(), shown.error.c_str());
    QVERIFY2(run.status == 0, qPrintable(line + "\n" + run.err));
    QCOMPARE(run.err, notes);
    QVERIFY(!shown.text.empty());
    QVERIFY2(run.out == Bytes(shown.text), qPrintable(line));
    // The box shows lines (without their CR); copying takes the text as written.
    if (!shown.binary) QCOMPARE(h.font->txtOutput->toPlainText().toUtf8(), Bytes(shown.text).replace("\r\n", "\n"));
    // The preview holds ink, read back from the written data where the format allows.
    const BitImage& preview = shown.preview.image;
    QVERIFY(std::count(preview.bits.begin(), preview.bits.end(), 1) > 20);
    QVERIFY(!h.font->lblPreview->pixmap().isNull());
}

void FontWindowTest::convertsOffTheGuiThreadAndFollowsTheTargetWindow() {
    Harness h;
    QVERIFY(h.Settled());
    const std::string before = h.font->Result().text;
    // A change returns at once; the conversion ends later, on its own thread.
    h.font->txtChars->setText("32-126,0xA0-0x24F");
    QVERIFY(h.font->Busy());
    QVERIFY(h.Settled());
    QVERIFY(h.font->Result().text.size() > before.size());
    QVERIFY(h.font->txtOutput->toPlainText().contains("DejaVuSansMono_0100:"));
    // Characters typed beside the default range are taken with it, not in its place.
    h.font->txtChars->setText("32-126");
    h.font->txtCharText->setText("\u00E9");
    QVERIFY(h.Settled());
    for (const char* label : {"DejaVuSansMono_0020:", "DejaVuSansMono_007E:", "DejaVuSansMono_00E9:"})
        QVERIFY2(h.font->txtOutput->toPlainText().contains(label), label);
    // A layout chosen in the Target window reaches the glyph tables.
    h.target->Choose(TargetIndex("ssd1306"));
    QVERIFY(h.font->txtCommandLine->text().contains("--target ssd1306"));
    QVERIFY(h.Settled());
    QVERIFY(h.RunCommandLine().out == Bytes(h.font->Result().text));
}

// An output takes the converter's build for it unless another was chosen;
// sample characters the set lacks are named; the choices come back in the
// next run, and stored values that make no sense give the window's own.
void FontWindowTest::buildFollowsTheOutputAndChoicesAreRemembered() {
    {
        Harness h;
        QCOMPARE(h.font->cboBuild->currentIndex(), 1);  // monospace glyph tables
        h.font->cboOutput->setCurrentIndex(1);          // GFXfont: proportional
        QCOMPARE(h.font->cboBuild->currentIndex(), 0);
        h.font->cboOutput->setCurrentIndex(0);
        QCOMPARE(h.font->cboBuild->currentIndex(), 1);
        h.font->cboBuild->setCurrentIndex(2);
        h.font->cboOutput->setCurrentIndex(1);
        QCOMPARE(h.font->cboBuild->currentIndex(), 2);  // chosen, so kept
        h.font->spnSize->setValue(20);
        h.font->txtChars->setText("65-70");
        h.font->txtSample->setText("ABZ");
        h.font->txtName->setText("mine");
        QVERIFY(h.Settled());
        const QString note = h.font->lblPreviewNote->text();
        QVERIFY2(note.contains("Not in the written set, so not drawn: Z (U+005A)") && note.contains("shown at ") &&
                     !note.contains("A ("),
                 qPrintable(note));
    }
    {
        Harness again;
        QCOMPARE(again.font->cboOutput->currentIndex(), 1);
        QCOMPARE(again.font->cboBuild->currentIndex(), 2);
        QCOMPARE(again.font->spnSize->value(), 20);
        QCOMPARE(again.font->txtChars->text(), QString("65-70"));
        QCOMPARE(again.font->txtSample->text(), QString("ABZ"));
        QCOMPARE(again.font->txtName->text(), QString("mine"));
    }
    ForgetSettings();
    {
        QSettings settings("Bitloom", "Bitloom");
        settings.setValue("Font/size", "huge");
        settings.setValue("Font/output", "99");
        settings.setValue("Font/build", QVariant::fromValue(QList<int>{2}));
    }
    Harness fresh;
    QCOMPARE(fresh.font->spnSize->value(), 16);
    QCOMPARE(fresh.font->cboOutput->currentIndex(), 0);
    QCOMPARE(fresh.font->cboBuild->currentIndex(), 1);
    QCOMPARE(fresh.font->cboFontFile->currentText(), kMono);
}

// The installed fonts by family and style, as fontconfig lists them: picking
// one sets its file.
void FontWindowTest::anInstalledFontIsPickedByFamilyAndStyle() {
    Harness h;
    h.font->cboFontFile->setEditText(kSans);
    const int at = h.font->cboInstalled->findData(kMono);
    QVERIFY2(at > 0, "DejaVu Sans Mono is installed");
    QVERIFY2(h.font->cboInstalled->itemText(at).startsWith("DejaVu Sans Mono, "), qPrintable(h.font->cboInstalled->itemText(at)));
    h.font->cboInstalled->setCurrentIndex(at);
    emit h.font->cboInstalled->activated(at);
    QCOMPARE(h.font->cboFontFile->currentText(), kMono);
    QVERIFY(h.Settled());
    QVERIFY(h.font->Result().error.empty());
}

void FontWindowTest::aConversionNoLongerWantedStops_data() {
    QTest::addColumn<QString>("way");
    for (const char* way : {"a new change", "the window closed", "Exit"}) QTest::newRow(way) << QString(way);
}

// A font whose every glyph takes about 0.1 s of CPU time to hint: the default
// set would run on to the renderer's CPU budget (3 s) if nobody stopped it.
// Once its result is no longer wanted, it stops at its next glyph: the CPU
// time spent after that is a fraction of what finishing would take.
void FontWindowTest::aConversionNoLongerWantedStops() {
    QFETCH(QString, way);
    Harness h;
    h.window.onEndProgram = [] {};
    QVERIFY(h.Settled());
    const QString slow = h.dir.filePath("slow.ttf");
    QCOMPARE(QProcess::execute("python3", {BITLOOM_SLOW_TTF, slow, "9000", "32000"}), 0);
    h.font->cboFontFile->setEditText(slow);
    QVERIFY(h.font->Busy());
    // Well into the glyphs: a few of them drawn.
    const long long started = ProcessCpuMs();
    QVERIFY(QTest::qWaitFor([&] { return ProcessCpuMs() - started > 300; }, kPatienceMs * 2));
    QVERIFY(h.font->Busy());
    const long long stopped = ProcessCpuMs();
    if (way == "a new change") {
        h.font->txtChars->setText("65");  // one glyph: the next conversion is short
        QVERIFY(h.Settled());
        QVERIFY2(h.font->Result().error.empty(), h.font->Result().error.c_str());
        QVERIFY(h.font->txtOutput->toPlainText().contains("slow_0041:"));
    } else {
        if (way == "Exit") h.window.mnuExit->trigger();
        else h.font->close();
        QVERIFY(!h.font->isVisible());
        QVERIFY(QThreadPool::globalInstance()->waitForDone(kPatienceMs * 2));
    }
    const long long after = ProcessCpuMs() - stopped;
    QVERIFY2(after < 1500, qPrintable(QString("%1 ms of CPU after the result was no longer wanted").arg(after)));
}

QTEST_MAIN(FontWindowTest)
#include "font_window_test.moc"
