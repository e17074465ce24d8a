// The Target window: its menu entry, its life beside the main window, and
// parity: whatever it shows, the command line it copies writes the same text.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>
#include <random>
#include <set>

#include "flow_grid_layout.h"
#include "frm_font.h"
#include "frm_target.h"
#include "ui_test_support.h"

using namespace bitloom;

namespace {

// Keyboard focus needs an active window, so tests that send keys wait here first. The result is
// false when the window has not become active within kPatienceMs, so callers wrap the call in
// QVERIFY rather than go on with keys that would reach nothing.
bool ShowAndActivate(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, kPatienceMs);
}

// A picture with detail everywhere, larger than the import takes, in greys
// that thresholds and dithering tell apart.
// With transparent, some pixels are transparent or half so, and some of the
// key colour FF00FF, red or yellow, cyan and pure yellow (00FFFF as RGB
// and as BGR), for masks and planes.
QImage Picture(bool transparent = false) {
    // Without transparency the picture has no alpha channel at all; with it, the ARGB32 format
    // keeps the alpha values that setPixel writes below.
    QImage picture(260, 200, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // Two patterns are compared: a fine one that repeats every 11 steps and a checkerboard
            // of 5 x 3 blocks. At (0,0) both hold, so the pixel is light; at (5,0) the first holds
            // (35 % 11 = 2) and the second does not, so it is dark.
            const bool dark = ((x * 7 + y * 13) % 11 < 5) != ((x / 5 + y / 3) % 2 == 0);
            // Dark greys run from 20 to 109 and light ones from 131 to 240, so the two never meet.
            // At (0,0) the grey is 240, at (5,0) it is 25. The gradients inside each range are
            // what make dithering and different thresholds give different bits.
            const int grey = dark ? 20 + (x + 3 * y) % 90 : 240 - (2 * x + y) % 110;
            picture.setPixel(x, y, qRgb(grey, grey, grey));
            if (!transparent) continue;
            // Blocks of 3 x 2 pixels share a kind from 0 to 8. Kinds 1 to 5 are overwritten below;
            // 0, 6, 7 and 8 keep the opaque grey just written. At (3,0) the kind is 1 and the
            // alpha there becomes 3 * 31 = 93.
            const int kind = (x / 3 + y / 2 * 5) % 9;
            if (kind == 1) picture.setPixel(x, y, qRgba(grey, grey, grey, (x * 31 + y * 17) % 256));
            if (kind == 2) picture.setPixel(x, y, qRgb(255, 0, 255));
            if (kind == 3) picture.setPixel(x, y, qRgb(230, 20 + y % 40, 10));
            if (kind == 4) picture.setPixel(x, y, qRgb(250, 230, 10 + x % 30));
            if (kind == 5) picture.setPixel(x, y, (x + y) % 2 ? qRgb(0, 255, 255) : qRgb(255, 255, 0));  // a key colour's two byte orders
        }
    return picture;
}

// The two sides that the parity tests compare: a main window with its Target window open, and the
// picture file the converter is given. The directory is declared first and so destroyed last,
// after the window. The target pointer is fetched from the window and is not deleted here.
struct Harness {
    QTemporaryDir dir;
    QString picture;
    frmMain window;
    frmTarget* target = nullptr;

    explicit Harness(bool transparent = false) {
        // The picture goes to a PNG file and the window imports what is read back from it, so the
        // window and the converter start from the same decoded pixels. Tests that use another file
        // point this path at it, and RunCommandLine() then follows.
        picture = dir.filePath("picture.png");
        Picture(transparent).save(picture);
        window.ImportImage(QImage(picture));
        window.ShowTargetWindow();
        target = window.TargetWindow();
    }

    // Takes a size such as "24x168": the part before the x goes to the first field, the part after
    // it to the second. Both texts are set before Return is pressed, so the window takes the two
    // numbers together and does not pass through a size made of one old and one new number.
    void Size(const QString& size) {
        window.txtClip[0]->setText(size.section('x', 0, 0));
        window.txtClip[1]->setText(size.section('x', 1, 1));
        QTest::keyClick(window.txtClip[0], Qt::Key_Return);
    }

    // Runs the copied command line in a shell with PICTURE standing for the picture.
    QPair<int, QByteArray> RunCommandLine() {
        // The copied line ends with the word PICTURE. The pattern is anchored to the end, so a
        // label or an option that holds the same word is left alone, and the path goes in between
        // single quotes for the shell.
        QString line = target->txtCommandLine->text();
        line.replace(QRegularExpression(" PICTURE$"), " '" + picture + "'");
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The copied line names the converter without a path. Its directory goes in front of the
        // existing PATH, so the built converter is found before an installed one of the same name.
        env.insert("PATH", QFileInfo(BITLOOM_CONVERT).absolutePath() + ":" + env.value("PATH"));
        shell.setProcessEnvironment(env);
        // A real shell parses the line, so the quoting of values with spaces, such as the equate
        // "%s equ %d", is put to the test together with the options.
        shell.start("/bin/sh", {"-c", line});
        // A converter that does not start or takes over 20 seconds gives -1. That is neither the 0
        // nor the 2 that Agrees() accepts, so it counts as a disagreement whether or not the
        // window refused.
        if (!shell.waitForFinished(20000)) return {-1, {}};
        return {shell.exitCode(), shell.readAllStandardOutput()};
    }

    // The listing shown equals the command line's output, or both refuse.
    bool Agrees(QString& why) {
        // The comparison has two branches. When the window reports an error, the converter must
        // exit with 2 and the window's listing must be empty. Otherwise the exit code must be 0
        // and the output equal to the listing byte for byte, line ends included. The reason is
        // filled in on success too, so callers print it just when the result is false.
        const auto [status, output] = RunCommandLine();
        const std::string& error = window.LastGeneration().error;
        if (!error.empty()) {
            why = "window refused (" + QString::fromStdString(error) + "), converter exit " + QString::number(status);
            return status == 2 && Listing(window).empty();
        }
        why = "exit " + QString::number(status) + " for " + target->txtCommandLine->text();
        return status == 0 && output == QByteArray::fromStdString(Listing(window));
    }
};

// Scrolls the thumbnails' panel to the thumbnail (once laid out) and tells
// whether it has been painted more than before times.
bool ScrolledToAndPainted(frmTarget* target, TargetThumbnail* thumb, int before) {
    // Painting happens in the event loop, not in this call, so callers poll it with
    // QTRY_VERIFY_WITH_TIMEOUT. Every poll scrolls again, which matters while the layout is still
    // moving the thumbnail. The count must exceed the one passed in: 0 asks for a first painting,
    // an earlier count for a new one.
    target->scrollThumbnails->ensureWidgetVisible(thumb, 0, 0);
    return thumb->paints > before;
}

// Why a control the window shows cannot be seen: empty when each lies in the
// window or in a panel's content that its panel scrolls to, and every panel
// shows a useful part of its content.
QString Unreachable(QWidget* window) {
    // Checks the controls one at a time and returns at the first that fails, with a text naming
    // it. The text feeds a polled comparison with an empty string, so a layout that has yet to
    // settle gets further tries.
    const QRect inWindow = window->rect();
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // findChildren also returns widgets that live in other top-level windows owned by this
        // one, such as popups. Their positions mean nothing in this window's coordinates, so they
        // are passed over with the hidden ones.
        if (!widget->isVisible() || widget->window() != window) continue;
        // Labels count although they take no focus, since a text that is cut off is a fault for
        // the user too. Frames and other containers that Tab does not stop at are left out.
        const bool control = (widget->focusPolicy() & Qt::TabFocus) || qobject_cast<QLabel*>(widget);
        if (!control) continue;
        // Up through the panels that scroll: each must hold the part below it whole.
        QWidget* part = widget;
        for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
            auto* panel = qobject_cast<QScrollArea*>(up);
            // Ancestors that do not scroll are skipped; what they cut off shows up in the check
            // against the content or the window further up.
            if (!panel || !panel->widget()) continue;
            const QRect content = panel->widget()->rect();
            // The position is taken in the coordinates of the scrolled content, not of the
            // viewport. A control far down the content passes, as the scroll bar can bring it into
            // view; one that sticks out of the content cannot be reached by scrolling.
            const QRect at(part->mapTo(panel->widget(), QPoint(0, 0)), part->size());
            if (!content.contains(at))
                return QString("%1 %2 lies outside its panel").arg(widget->metaObject()->className(), widget->accessibleName());
            // A panel squeezed to a sliver would still scroll to everything in principle, so less
            // than 100 x 60 visible pixels is refused as well.
            if (panel->viewport()->width() < 100 || panel->viewport()->height() < 60)
                return QString("a panel of %1 x %2").arg(panel->viewport()->width()).arg(panel->viewport()->height());
            // From here the panel stands for the control: once the control can be scrolled into
            // view, what matters is whether the panel itself lies whole in the next panel up, or
            // in the window.
            part = panel;
        }
        // For a control in a scrolling panel this is the outermost panel's rectangle; for one
        // outside any panel it is the control's own.
        const QRect at(part->mapTo(window, QPoint(0, 0)), part->size());
        if (!inWindow.contains(at))
            return QString("%1 %2 is cut off").arg(widget->metaObject()->className(), widget->accessibleName().isEmpty()
                                                                                      ? widget->objectName()
                                                                                      : widget->accessibleName());
    }
    return {};
}

}  // namespace

// QtTest runs the private slots as tests in the order they are declared. A slot whose name ends in
// _data is not a test itself: it supplies the rows for the slot of the same name.
class TargetWindowTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before every test and every data row. The windows store their choices
    // between runs, so without it a test would start with whatever target the one before it left
    // behind.
    void init() { ForgetSettings(); }
    void choiceAndCustomOptionsAreRememberedBetweenRuns();
    void aRunOfChoicesIsWrittenOnceTheChoicesRest();
    void storedValuesThatMakeNoSenseGiveTodaysWindow();
    void menuEntryOpensANonModalWindowThatClosesWithTheMain();
    void everyPresetWritesWhatItsCommandLineWrites();
    void customOptionSetsWriteWhatTheirCommandLineWrites_data();
    void customOptionSetsWriteWhatTheirCommandLineWrites();
    void randomOptionSetsWriteWhatTheirCommandLineWrites();
    void controlsOfferOnlyWhatTheConverterTakes();
    void animationFramesArePreviewedAndWritten();
    void animatedPngKeepsItsFramesPastedOrDropped();
    void thumbnailsReadOnlyWhenVisibleAndChooseOnClick();
    void aCustomLayoutHasAThumbnailOfItsOwn();
    void pastedDataOfEveryFormatIsShown();
    void everyControlHasAnAcceleratorOrAnAccessibleName();
    void tabReachesEveryControl();
    void bothWindowsFitCommonScreens();
    void keysCloseAndReachBothWindows();
    void thumbnailsShowTheirScaleAndWhyNothingShows();
    void cArraysCarryTheAttributeTheirTargetReads();
    void userPresetsAreSavedListedRenamedAndDeleted();
};

// Two windows, one after the other, stand for two runs of the program. The first lives in a block
// of its own, so it is destroyed before the second is built and reads the stored values.
void TargetWindowTest::choiceAndCustomOptionsAreRememberedBetweenRuns() {
    QString firstListing;
    {
        // A new user's first start is today's window.
        frmMain window;
        QVERIFY(window.Target() == TargetChoice{});
        QCOMPARE(Listing(window), std::string("\t.db\t%00000000\r\n"));
        window.ImportImage(Picture());
        window.ShowTargetWindow();
        frmTarget* target = window.TargetWindow();
        // The preset comes first, since the custom options that follow are edits of the layout it
        // brings. The second window is later asked for this same target as its base.
        target->Choose(TargetIndex("gb-1bpp"));
        // The custom options by their controls, as a user sets them.
        target->cboDither->setCurrentIndex(static_cast<int>(Dither::Atkinson));
        // Setting a value from code does not emit editingFinished, which a spin box or line edit
        // sends when a user presses Return or leaves it. The signal is therefore emitted by hand
        // here and for the label.
        target->spnThreshold->setValue(450);
        emit target->spnThreshold->editingFinished();
        target->cboFormat->setCurrentIndex(1);
        target->txtLabel->setText("tiles");
        emit target->txtLabel->editingFinished();
        QCOMPARE(window.Target().bits, (PictureBitsRule{450, Dither::Atkinson}));
        QCOMPARE(window.Target().label, std::string("tiles"));
        target->cboFit->setCurrentIndex(static_cast<int>(FitMode::Keep));
        target->chkCentre->setChecked(true);
        // The colour is typed before the box is ticked, so that ticking it takes up 102030. The
        // assertion below checks the number, the mode and the centring as one value.
        target->txtBackground->setText("102030");
        target->chkBackground->setChecked(true);
        QCOMPARE(window.Target().fit, (PictureFit{FitMode::Keep, true, 0x102030}));
        QVERIFY(target->txtCommandLine->text().contains("--fit keep --centre --background 102030"));
        // The listing is kept to compare with the second window's. Picture() gives the same pixels
        // at every call, so a difference there would come from an option that was not remembered.
        firstListing = QString::fromStdString(Listing(window));
    }
    frmMain again;
    QVERIFY(again.Target().custom);
    QCOMPARE(again.Target().target, TargetIndex("gb-1bpp"));
    QCOMPARE(again.Target().bits, (PictureBitsRule{450, Dither::Atkinson}));
    QCOMPARE(again.Target().fit, (PictureFit{FitMode::Keep, true, 0x102030}));
    QCOMPARE(again.Target().layout.format, TextFormat::C);
    QCOMPARE(again.cboTxtFormat->currentText(), QString("0xFF"));  // the main window shows what C needs
    again.ImportImage(Picture());
    QCOMPARE(QString::fromStdString(Listing(again)), firstListing);
    // Back to the window's own layout: the next start is today's window again.
    again.ShowTargetWindow();
    again.TargetWindow()->Choose(0);
}

// Choosing a target does not have to reach the settings at once. The test checks both ways a
// waiting choice gets there: after a pause in the choices, and straight away when the program
// ends.
void TargetWindowTest::aRunOfChoicesIsWrittenOnceTheChoicesRest() {
    frmMain window;
    // An empty callback takes the place of ending the program, so that EndProgram() below returns
    // to the test.
    window.onEndProgram = [] {};
    window.ShowTargetWindow();
    // The settings are opened afresh at every call, so each poll reads the store and not a value
    // held from before.
    const auto stored = [] { return QSettings("Bitloom", "Bitloom").value("Target/target").toString(); };
    // The three choices are made without a return to the event loop between them. The wait below
    // lets it run, which a delayed write needs.
    for (const char* key : {"ssd1306", "adafruit-gfx", "gb-1bpp"}) window.TargetWindow()->Choose(TargetIndex(key));
    // Written while the window is still open (a program killed later keeps it), with the last choice.
    QTRY_COMPARE_WITH_TIMEOUT(stored(), QString("gb-1bpp"), kPatienceMs);
    window.TargetWindow()->Choose(TargetIndex("ssd1306"));
    window.EndProgram();  // Exit writes what is waiting at once
    // A plain comparison without a wait: the value must already be stored when EndProgram()
    // returns.
    QCOMPARE(stored(), QString("ssd1306"));
}

// The two sets test different depths of damage. An unknown target makes the whole choice fall back
// to the default, although the other keys say custom. A known target is kept, and each option that
// cannot be read falls back to that target's own value.
void TargetWindowTest::storedValuesThatMakeNoSenseGiveTodaysWindow() {
    frmMain plain;
    const std::string today = Listing(plain);
    // The lists hold keys and values in turn, so the value at position 1 is the target's name and
    // tells the two cases apart further down.
    for (const QStringList& values : {QStringList{"target", "no-such-display", "custom", "true", "format", "c"},
                                      QStringList{"target", "ssd1306", "custom", "true", "byteOrder", "sideways",
                                                  "threshold", "-5", "label", "int", "cell", "8x0"}}) {
        ForgetSettings();
        {
            // The block closes the settings before the window is built, so the values are written
            // by the time it reads them.
            QSettings settings("Bitloom", "Bitloom");
            // Steps by two: position 0 is "target" and 1 its value, 2 is "custom" and 3 its value.
            // The bound i + 1 keeps the value's index inside the list.
            for (int i = 0; i + 1 < values.size(); i += 2) settings.setValue("Target/" + values[i], values[i + 1]);
            // A list is stored where a number belongs, to check that a value of the wrong type is
            // passed over like one out of range.
            settings.setValue("Target/align", QVariant::fromValue(QList<int>{1, 2}));  // not what was written
        }
        frmMain window;
        if (values[1] == "ssd1306") {
            QVERIFY(window.Target().custom);
            QCOMPARE(window.Target().layout, Targets()[TargetIndex("ssd1306")].layout);
            // The stored threshold of -5 leaves the default rule in force, and the label "int", a
            // C keyword that could not name an array, leaves the label empty.
            QCOMPARE(window.Target().bits, PictureBitsRule{});
            QVERIFY(window.Target().label.empty());
            // No entry of the main window's byte order list is selected for this target, so the
            // index is -1. In the other case below, the default choice selects the first entry.
            QCOMPARE(window.cboByteOrder->currentIndex(), -1);
        } else {
            QVERIFY(window.Target() == TargetChoice{});
            QCOMPARE(Listing(window), today);
            QCOMPARE(window.cboByteOrder->currentIndex(), 0);
        }
    }
}

void TargetWindowTest::menuEntryOpensANonModalWindowThatClosesWithTheMain() {
    frmMain window;
    bool ended = false;
    // The callback records that the program was told to end, in place of ending it, so the test
    // can go on to look at the Target window.
    window.onEndProgram = [&] { ended = true; };
    QStringList entries;
    for (QAction* action : window.mnuMenu->actions()) entries << (action->isSeparator() ? "-" : action->text());
    // The whole menu is compared, order and access keys included, so adding or moving an entry
    // means changing this list. A separator is written as "-".
    QCOMPARE(entries, (QStringList{"&Paste Image", "&Open Picture...", "&Copy Text", "&Save Listing...", "&Target...", "&Font...", "-", "E&xit"}));
    QVERIFY(ShowAndActivate(window));
    QTest::keyClick(&window, Qt::Key_M, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(window.mnuMenu->isVisible(), kPatienceMs);
    // Once the menu is open, its access keys work without Alt: T alone picks "&Target...".
    QTest::keyClick(window.mnuMenu, Qt::Key_T);
    // The pointer is tested first because the Target window need not exist until the menu entry
    // has been used; the poll may run before that.
    QTRY_VERIFY_WITH_TIMEOUT(window.TargetWindow() && window.TargetWindow()->isVisible(), kPatienceMs);
    QCOMPARE(window.TargetWindow()->windowTitle(), QString("Target"));
    QVERIFY(!window.TargetWindow()->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The main window works on: a picture pasted while the Target window is open.
    PasteImageFromClipboard(window, ImageFromRows({"########........", "####............"}));
    // The pasted rows are 16 pixels wide, which makes two bytes a row. In the second row four #
    // give %11110000 and the eight dots after them %00000000.
    QCOMPARE(Listing(window), std::string("\t.db\t%11111111,%00000000\r\n\t.db\t%11110000,%00000000\r\n"));
    window.close();
    QVERIFY(ended);
    QVERIFY(!window.TargetWindow()->isVisible());
}

// Runs each target at two sizes. A target that refuses a size also passes, provided the converter
// refuses it too, as Agrees() checks both outcomes.
void TargetWindowTest::everyPresetWritesWhatItsCommandLineWrites() {
    Harness h;
    // 24 x 168 is a whole number of 8 x 8 cells (3 by 21) and of 24 x 21 cells (1 by 8). 12 x 10
    // divides by neither and ends its rows in the middle of a byte, which brings out padding and
    // refusals.
    for (const QString size : {"24x168", "12x10"}) {
        h.Size(size);
        for (int i = 0; i < static_cast<int>(Targets().size()); ++i) {
            h.target->Choose(i);
            QCOMPARE(h.target->lblChoice->text(), QString::fromStdString(Targets()[i].name));
            QString why;
            QVERIFY2(h.Agrees(why), qPrintable(QString::fromStdString(Targets()[i].key) + " at " + size + ": " + why));
        }
    }
    // Back to the window's own layout: today's listing, caption included.
    h.target->Choose(0);
    // A second window, given the same picture and size but never a target, shows what the listing
    // should be. It proves that going through all the targets leaves nothing behind in the first
    // window.
    frmMain plain;
    plain.ImportImage(QImage(h.picture));
    plain.txtClip[0]->setText("12");
    plain.txtClip[1]->setText("10");
    QTest::keyClick(plain.txtClip[0], Qt::Key_Return);
    QCOMPARE(Listing(h.window), Listing(plain));
    QCOMPARE(h.window.lblDataSize->text(), plain.lblDataSize->text());
    QCOMPARE(h.window.cboByteOrder->currentIndex(), 0);
}

// A row names the target to start from, the size, and edits of the form field=value, which
// ApplyEdit() carries out from left to right. The order can matter: some rows change the size or
// an alignment so that a later edit acts on it.
void TargetWindowTest::customOptionSetsWriteWhatTheirCommandLineWrites_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QStringList>("edits");  // field=value
    QTest::newRow("C array with PROGMEM") << "ssd1306" << "12x10" << QStringList{"format=c", "attribute=PROGMEM", "label=ship"};
    QTest::newRow("XBM") << "xbm-bits" << "12x10" << QStringList{"format=xbm"};
    QTest::newRow("turned and mirrored pages") << "ssd1306" << "24x16" << QStringList{"rotate=1", "flip=3"};
    QTest::newRow("vertical strips, LSB, LF") << "window" << "24x16" << QStringList{"packing=1", "bits=1", "lf=1"};
    // 24 x 16 in cells of 8 x 16 is three cells side by side. The equate's text contains spaces,
    // so this row also needs the copied line to quote it properly.
    QTest::newRow("cells, aligned, header, label") << "gb-1bpp" << "24x16" << QStringList{"cells=8x16", "align=32", "header=1", "label=tiles", "equate=%s equ %d"};
    // Align goes to 1 before RLE is switched on, because RLE is refused beside this target's own
    // alignment; the row "RLE with alignment refused alike" checks that refusal.
    QTest::newRow("RLE with a label") << "c64-sprite" << "24x42" << QStringList{"align=1", "rle=1", "label=ship"};
    QTest::newRow("cells that do not divide") << "gba-1bpp" << "12x10" << QStringList{"bits=0"};
    QTest::newRow("RLE with alignment refused alike") << "c64-sprite" << "24x21" << QStringList{"rle=1"};
    QTest::newRow("threshold") << "window" << "48x42" << QStringList{"threshold=300"};
    QTest::newRow("Floyd-Steinberg beyond the import's area") << "ssd1306" << "256x160" << QStringList{"dither=1"};
    QTest::newRow("Atkinson with a threshold, inverted") << "epaper" << "24x16" << QStringList{"dither=2", "threshold=450"};
    // The size shrinks after the dithering was chosen. The converter dithers straight at 24 x 16,
    // so the window must not reuse part of what it dithered at 48 x 40.
    QTest::newRow("Bayer, then a smaller size") << "gb-1bpp" << "48x40" << QStringList{"dither=3", "size=24x16"};
    QTest::newRow("hex C with a typed prefix") << "adafruit-gfx" << "16x8" << QStringList{"format=c", "prefix=<t>", "wrap=3"};
    QTest::newRow("plus mask with a key colour") << "arduboy-mask" << "24x16" << QStringList{"key=FF00FF"};
    // 00FFFF read with its bytes reversed is FFFF00, and the test picture contains both colours
    // side by side. A mix-up of the byte order would therefore mask the wrong pixels and not pass
    // unnoticed.
    QTest::newRow("key colour that reads otherwise as BGR") << "arduboy-mask" << "24x16" << QStringList{"key=00FFFF"};
    QTest::newRow("mask in an array of its own, 1 transparent, C")
        << "ssd1306" << "24x16" << QStringList{"mask=1", "interleave=3", "polarity=1", "format=c", "label=ship"};
    QTest::newRow("mask after each row, shifted copies") << "window" << "12x10" << QStringList{"mask=1", "interleave=1", "preshift=3"};
    QTest::newRow("mask after each cell, cells turned") << "gb-1bpp" << "16x24" << QStringList{"mask=1", "interleave=2", "rotate=1"};
    QTest::newRow("shifted copies of cells, LSB") << "gba-1bpp" << "16x16" << QStringList{"preshift=8"};
    QTest::newRow("comment art in C pages") << "ssd1306" << "12x10" << QStringList{"art=1", "format=c"};
    QTest::newRow("comment art in a listing with cells") << "gb-1bpp" << "16x8" << QStringList{"art=1", "label=tiles"};
    QTest::newRow("four greys, dithered") << "window" << "24x16" << QStringList{"planes=1", "dither=1"};
    QTest::newRow("black and yellow panel") << "epaper-3c" << "20x10" << QStringList{"planes=4"};
    QTest::newRow("Game Boy 2bpp with a label, threshold") << "gb-2bpp" << "16x16" << QStringList{"label=tiles", "threshold=300"};
    QTest::newRow("frames of a still picture") << "arduboy" << "16x16" << QStringList{"frames=all"};
    QTest::newRow("one frame, in planes") << "window" << "16x8" << QStringList{"frames=0", "planes=2"};
    QTest::newRow("mask beside four greys") << "arduboy-mask" << "16x16" << QStringList{"planes=1"};
    QTest::newRow("mask beside Game Boy tiles, per row") << "gb-2bpp" << "16x16" << QStringList{"mask=1", "interleave=1"};
    QTest::newRow("masked frames of a still picture") << "arduboy-mask" << "16x16" << QStringList{"frames=all", "key=FF00FF"};
    // The window and the converter must both refuse comment art beside RLE. This edit sets RLE in
    // the main window, so it is the main window's change that brings the refusal.
    QTest::newRow("comment art with RLE refused alike") << "window" << "16x8" << QStringList{"art=1", "rle=1"};
    QTest::newRow("scaled keeping proportions, centred") << "ssd1306" << "40x16" << QStringList{"fit=1", "centre=1"};
    // As with the Bayer row above, the last size is what counts: the window must scale and dither
    // again from the picture, not from its 24 x 40 result.
    QTest::newRow("stretched and dithered, then smaller") << "window" << "24x40" << QStringList{"fit=2", "dither=1", "size=12x10"};
    QTest::newRow("centred crop beyond the import's area") << "ssd1306" << "128x64" << QStringList{"centre=1"};
    QTest::newRow("background under transparency, masked")
        << "arduboy-mask" << "24x16" << QStringList{"background=000000", "fit=1"};
    QTest::newRow("scaled frames in four greys") << "window" << "16x16" << QStringList{"fit=1", "frames=all", "planes=1"};
}

namespace {

// Carries out one field=value edit. RLE, prefix, size and wrap belong to the main window and are
// set through its controls, then the function returns. The others change a copy of the current
// choice, which goes to Customise() at the end. A field no branch knows changes nothing, so a new
// name in a test's list needs a branch here.
void ApplyEdit(Harness& h, const QString& edit) {
    // The value is everything after the first equals sign, so "equate=%s = %d" gives the value "%s
    // = %d" with its own sign intact. "label=" gives an empty value.
    const QString field = edit.section('=', 0, 0), value = edit.section('=', 1);
    TargetChoice choice = h.window.Target();
    LayoutOptions& l = choice.layout;
    if (field == "rle") {
        h.window.cboRle->setCurrentIndex(value.toInt());
        return;
    }
    if (field == "prefix") {
        // Setting the text alone is not enough; Return is what makes the main window take up the
        // typed prefix. The wrap field below works in the same way.
        h.window.cboRowPrefix->setEditText(value);
        QTest::keyClick(h.window.cboRowPrefix, Qt::Key_Return);
        return;
    }
    if (field == "size") {
        h.Size(value);
        return;
    }
    if (field == "wrap") {
        h.window.txtWrapPt->setText(value);
        QTest::keyClick(h.window.txtWrapPt, Qt::Key_Return);
        return;
    }
    // Whatever is neither "c" nor "xbm" means a listing.
    if (field == "format") l.format = value == "c" ? TextFormat::C : value == "xbm" ? TextFormat::Xbm : TextFormat::Listing;
    if (field == "attribute") l.cAttribute = value.toStdString();
    if (field == "label") choice.label = value.toStdString();
    if (field == "equate") l.equate = value.toStdString();
    // The numbers in the edits are the enum's own values and are cast without a check, so the rows
    // and lists above have to change if an enumerator moves. The same goes for flip, packing,
    // dither, fit, interleave and planes.
    if (field == "rotate") l.rotation = static_cast<Rotation>(value.toInt());
    if (field == "flip") l.flip = static_cast<Flip>(value.toInt());
    if (field == "packing") l.byteOrder = static_cast<ByteOrder>(value.toInt());
    if (field == "bits") l.bitOrder = value == "1" ? BitOrder::LsbFirst : BitOrder::MsbFirst;
    if (field == "lf") l.lineEnd = value == "1" ? LineEnd::Lf : LineEnd::CrLf;
    if (field == "align") l.align = value.toInt();
    if (field == "dither") choice.bits.dither = static_cast<Dither>(value.toInt());
    if (field == "threshold") choice.bits.threshold = value.toInt();
    if (field == "header") l.sizeHeader = value == "1";
    if (field == "fit") choice.fit.mode = static_cast<FitMode>(value.toInt());
    if (field == "centre") choice.fit.centre = value == "1";
    // An empty value becomes -1, which stands for no background, since 0 is a colour:
    // "background=000000" asks for black. The mask's key colour follows the same rule.
    if (field == "background") choice.fit.background = value.isEmpty() ? -1 : value.toInt(nullptr, 16);
    if (field == "mask") l.mask = value == "1";
    if (field == "key") choice.maskKey = value.isEmpty() ? -1 : value.toInt(nullptr, 16);
    if (field == "interleave") l.maskInterleave = static_cast<MaskInterleave>(value.toInt());
    if (field == "polarity") l.maskOneTransparent = value == "1";
    if (field == "preshift") l.preshift = value.toInt();
    if (field == "art") l.commentArt = value == "1";
    if (field == "planes") choice.planes = static_cast<PlaneMode>(value.toInt());
    if (field == "frames") {
        // "none" switches the frames off and leaves their range as it was. Any other value
        // switches them on, and its text ("all", "0" or "0-3") is then read into the choice.
        choice.frames = value != "none";
        if (choice.frames) ReadFramesText(value.toStdString(), choice);
    }
    if (field == "cells") {
        // The text is split at the x, so "0x0" is two zeros here and not a hexadecimal number.
        l.cellWidth = value.section('x', 0, 0).toInt();
        l.cellHeight = value.section('x', 1, 1).toInt();
    }
    h.target->Customise(choice);
}

}  // namespace

void TargetWindowTest::customOptionSetsWriteWhatTheirCommandLineWrites() {
    QFETCH(QString, from);
    QFETCH(QString, size);
    QFETCH(QStringList, edits);
    // Masks and planes read the picture's transparency and colours.
    Harness h(edits.join(' ').contains("mask") || edits.join(' ').contains("key") || edits.join(' ').contains("planes") ||
              edits.join(' ').contains("background") ||
              from.contains("mask") || from.contains("2bpp"));
    // The size is set before the target, so the target is worked out at the row's size from the
    // start. A "size=" edit can still change it later.
    h.Size(size);
    h.target->Choose(TargetIndex(from.toStdString()));
    for (const QString& edit : edits) ApplyEdit(h, edit);
    // RLE is set in the main window and does not turn the choice into a custom one. The rows that
    // end with that edit are therefore excused from showing "Custom (from ...".
    QVERIFY(h.target->lblChoice->text().startsWith("Custom (from ") || edits.last() == "rle=1");
    // The dither option must be on the command line exactly when the row asks for it: a target
    // left at its own dithering must not spell it out.
    QVERIFY(h.target->txtCommandLine->text().contains("--dither") == edits.join(' ').contains("dither="));
    QString why;
    QVERIFY2(h.Agrees(why), qPrintable(why));
}

// A seeded walk through both windows' options; every step must agree.
void TargetWindowTest::randomOptionSetsWriteWhatTheirCommandLineWrites() {
    // The options add up from step to step, so the walk reaches combinations no one would write
    // down, including refused ones that the next step may mend. The picture with transparency
    // gives masks and planes something to read.
    Harness h(true);
    // The seed is fixed and the generator's sequence is laid down by the C++ standard, so a
    // failing step number comes back at the next run. The plain remainder in pick() keeps that
    // true; the standard's distributions may differ between libraries.
    std::mt19937 random(1717);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const QStringList sizes{"24x16", "12x10", "48x42", "24x21", "16x8", "8x24"};
    const QStringList prefixes{"<t>.db<t>", "<t>.byte<t>", "<t>dc.b<t>", "    ", "<t>"};
    // Values listed twice, such as "mask=1" or "planes=0", come up twice as often. That keeps
    // masks common, and keeps options that are easily refused beside others from being on most of
    // the time.
    const QStringList edits{"format=listing", "format=c", "format=xbm", "attribute=PROGMEM", "attribute=",
                            "label=ship", "label=", "equate=%s equ %d", "equate=%s = %d", "rotate=0", "rotate=1",
                            "rotate=2", "rotate=3", "flip=0", "flip=1", "flip=3", "packing=0", "packing=1", "packing=2",
                            "bits=0", "bits=1", "lf=0", "lf=1", "align=1", "align=2", "align=64", "header=0",
                            "header=1", "cells=0x0", "cells=8x8", "cells=8x16", "cells=24x21", "dither=0",
                            "dither=1", "dither=2", "dither=3", "threshold=383", "threshold=250", "threshold=500",
                            "mask=0", "mask=1", "mask=1", "key=FF00FF", "key=", "interleave=0", "interleave=1",
                            "interleave=2", "interleave=3", "polarity=0", "polarity=1", "preshift=1", "preshift=1",
                            "preshift=2", "preshift=8", "art=0", "art=0", "art=1", "planes=0", "planes=0", "planes=1",
                            "planes=2", "planes=3", "planes=4", "frames=none", "frames=none", "frames=all", "frames=0",
                            "frames=0-3", "fit=0", "fit=0", "fit=1", "fit=2", "centre=0", "centre=1",
                            "background=", "background=000000"};
    std::set<std::string> seen;
    // The environment variable makes the walk longer or shorter. Unset, not a number, zero or
    // negative, it gives 300 steps. A longer walk begins with the same steps.
    const int steps = qEnvironmentVariableIntValue("BITLOOM_TARGET_STEPS") > 0
                          ? qEnvironmentVariableIntValue("BITLOOM_TARGET_STEPS") : 300;
    for (int step = 0; step < steps; ++step) {
        QString what;
        // Of nine equal chances, two choose a target, one each sets a size, a main window list, a
        // prefix or a wrap, and the remaining three (6, 7 and 8) fall to the default and apply an
        // edit.
        switch (pick(9)) {
            case 0: case 1: {
                const int index = pick(static_cast<int>(Targets().size()));
                h.target->Choose(index);
                what = "choose " + QString::fromStdString(Targets()[index].key);
                break;
            }
            // The text doubles as the message: "size " is five characters long, so mid(5) is the
            // size itself.
            case 2: what = "size " + sizes[pick(sizes.size())]; h.Size(what.mid(5)); break;
            case 3: {
                QComboBox* lists[] = {h.window.cboInvert, h.window.cboBGColor, h.window.cboByteOrder, h.window.cboRle,
                                      h.window.cboRadix, h.window.cboTxtFormat};
                QComboBox* list = lists[pick(6)];
                // A list without entries has nothing to pick from, and pick(0) would divide by
                // zero. The break leaves the switch, not the loop, so the step is still compared.
                if (list->count() == 0) break;
                list->setCurrentIndex(pick(list->count()));
                what = "main list " + QString::number(list->currentIndex());
                break;
            }
            case 4: what = "prefix=" + prefixes[pick(prefixes.size())]; ApplyEdit(h, what); break;
            case 5: what = "wrap=" + QString::number(pick(14)); ApplyEdit(h, what); break;
            default: what = edits[pick(edits.size())]; ApplyEdit(h, what); break;
        }
        seen.insert(h.target->txtCommandLine->text().toStdString());
        QString why;
        QVERIFY2(h.Agrees(why), qPrintable("step " + QString::number(step) + " (" + what + "): " + why));
    }
    // With 300 steps, more than 100 different command lines must have come up. Without this, a
    // walk whose edits had no effect would agree at each step and pass.
    QVERIFY(seen.size() > static_cast<size_t>(steps) / 3);  // the walk really varied the command line
}

// The custom controls never offer a value the converter refuses beside the
// rest of the choice; picking one of those they do offer makes the choice custom.
void TargetWindowTest::controlsOfferOnlyWhatTheConverterTakes() {
    Harness h(true);
    h.Size("16x16");
    // The custom controls are opened first, as a user would do to reach them.
    h.target->cmdCustomise->setChecked(true);
    // An entry that may not be chosen stays in the list but is disabled in the list's item model,
    // so that is where the test looks. Index 1 of the format list is C and index 2 is XBM.
    auto offered = [](QComboBox* list, int index) {
        return qobject_cast<QStandardItemModel*>(list->model())->item(index)->isEnabled();
    };
    h.target->Choose(TargetIndex("arduboy-mask"));
    QVERIFY(h.target->chkMask->isChecked() && h.target->cboMaskInterleave->isEnabled());
    QVERIFY(!offered(h.target->cboFormat, 2));  // an X BitMap holds no mask
    QVERIFY(offered(h.target->cboFormat, 1));
    QVERIFY(h.target->chkCommentArt->isEnabled());
    // Picking the row interleave through its list is what turns the preset into a custom choice;
    // the label, the command line and the settings text must all follow.
    h.target->cboMaskInterleave->setCurrentIndex(1);
    QCOMPARE(h.target->lblChoice->text(), QString("Custom (from Arduboy sprites with a mask)"));
    QVERIFY(h.target->txtCommandLine->text().contains("--mask --mask-interleave row"));
    // No colour is typed here: ticking the box is enough to put FF00FF in force as the transparent
    // colour.
    h.target->chkMaskColour->setChecked(true);
    QVERIFY(h.target->txtCommandLine->text().contains("--mask-colour FF00FF"));
    QVERIFY(h.target->lblSettings->text().contains("mask after each row (1 opaque, #FF00FF transparent)"));

    h.target->Choose(TargetIndex("gb-2bpp"));
    QCOMPARE(h.target->cboPlanes->currentIndex(), static_cast<int>(PlaneMode::Gb2bpp));
    QVERIFY(offered(h.target->cboFrames, 1));
    QVERIFY(offered(h.target->cboDither, 1));  // grey levels take dithering
    h.target->Choose(TargetIndex("epaper-3c"));
    QVERIFY(!offered(h.target->cboDither, 1));  // each pixel the nearest of three colours: no dithering
    // Goes back to the four-grey tiles and adds comment art, which an XBM cannot hold, so that
    // format must now be disabled for a reason other than a mask.
    h.target->Choose(TargetIndex("gb-2bpp"));
    h.target->chkCommentArt->setChecked(true);
    QVERIFY(!offered(h.target->cboFormat, 2));
    // RLE chosen in the main window: refused beside comment art, in both windows alike.
    h.window.cboRle->setCurrentIndex(1);
    QVERIFY(!h.window.LastGeneration().error.empty());
    QVERIFY(h.target->lblError->isVisibleTo(h.target));
    QVERIFY(h.target->chkCommentArt->isEnabled());  // everything open, to mend it from either window
    // Taking the comment art away mends the refusal while RLE stays on, so the last comparison is
    // one with RLE in force.
    h.target->chkCommentArt->setChecked(false);
    QVERIFY(h.window.LastGeneration().error.empty());
    QString why;
    QVERIFY2(h.Agrees(why), qPrintable(why));
}

// An animated GIF pasted as its file bytes: the output holds the frames
// chosen, as the converter writes them from the file, and the preview steps
// through them, each frame's bytes as that frame alone gives them.
void TargetWindowTest::animationFramesArePreviewedAndWritten() {
    Harness h;
    // The harness now points at the animation, so the converter is run on the GIF while the window
    // gets the same bytes from the clipboard.
    h.picture = h.dir.filePath("walk.gif");
    QProcess make;
    // ImageMagick draws three frames of 16 x 8, each with its black rectangle in a different place
    // so that their bytes differ. GIF delays are in hundredths of a second: 10, 30 and 0 come back
    // as the 100, 300 and 0 ms checked below.
    make.start("convert", {"-delay", "10", "-size", "16x8", "xc:white", "-fill", "black", "-draw", "rectangle 0,0 3,3",
                           "(", "-size", "16x8", "xc:white", "-fill", "black", "-draw", "rectangle 4,2 9,7", "-set", "delay", "30", ")",
                           "(", "-size", "16x8", "xc:white", "-fill", "black", "-draw", "rectangle 10,1 15,6", "-set", "delay", "0", ")",
                           "-dispose", "background", h.picture});
    QVERIFY(make.waitForFinished(20000) && make.exitCode() == 0);
    QFile file(h.picture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    auto* mime = new QMimeData;
    // The clipboard also offers a still image of one pixel. If the window took that instead of the
    // GIF bytes there would be no three frames, so the checks below show which of the two it
    // prefers.
    mime->setImageData(ImageFromRows({"#"}));
    mime->setData("image/gif", file.readAll());
    // The clipboard takes ownership of the data, so it is neither deleted nor used again here. The
    // second paste further down builds a new object for the same reason.
    QGuiApplication::clipboard()->setMimeData(mime);
    h.window.PasteImage();
    QCOMPARE(h.window.Frames().size(), size_t(3));
    QVERIFY(h.target->lblFrames->text().contains("3 frames"));
    // The picture has frames, but the choice does not ask for them yet, so there is nothing to
    // play.
    QVERIFY(!h.target->cmdPlay->isEnabled());
    h.target->Choose(TargetIndex("arduboy"));
    ApplyEdit(h, "frames=all");
    QString why;
    QVERIFY2(h.Agrees(why), qPrintable(why));
    QCOMPARE(h.target->spnFrame->maximum(), 2);
    // Keeps the bytes shown for each frame. The third set is used again at the end of the range
    // checks.
    std::vector<ByteString> shown;
    for (int k = 0; k < 3; ++k) {
        h.target->spnFrame->setValue(k);
        shown.push_back(h.target->BytesShown());
    }
    QVERIFY(shown[0] != shown[1] && shown[1] != shown[2]);
    QVERIFY(h.target->cmdPlay->isEnabled());
    // Each frame shows for its own delay; one of none for 100 ms, as browsers show it.
    QCOMPARE(h.window.FrameDelays(), (std::vector<int>{100, 300, 0}));
    for (int k : {0, 1, 2}) {
        h.target->spnFrame->setValue(k);
        // One click starts playing, which sets the timer to the current frame's delay; the second
        // click stops it before the next frame is set.
        h.target->cmdPlay->click();
        QCOMPARE(h.target->tmrPlay->interval(), (std::vector<int>{100, 300, 100})[static_cast<size_t>(k)]);
        h.target->cmdPlay->click();
    }
    // Plays from the first frame for real: after 100 ms frame 1 shows, the timer then runs for 300
    // ms, and after frame 2 it comes round to 0.
    h.target->spnFrame->setValue(0);
    h.target->cmdPlay->click();
    QTRY_COMPARE_WITH_TIMEOUT(h.target->spnFrame->value(), 1, kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(h.target->tmrPlay->interval(), 300, kPatienceMs);
    QTRY_COMPARE_WITH_TIMEOUT(h.target->spnFrame->value(), 0, kPatienceMs);  // on past the last, back to the first
    h.target->cmdPlay->click();
    QVERIFY(!h.target->tmrPlay->isActive());
    // The order matters: "2" comes last, so frame 2 alone is in force when its bytes are compared
    // with those shown for it earlier.
    for (const QString range : {"1-2", "2"}) {
        ApplyEdit(h, "frames=" + range);
        QVERIFY2(h.Agrees(why), qPrintable(range + ": " + why));
    }
    QCOMPARE(h.window.LastGeneration().bytes, shown[2]);  // frame 2 alone, size header first
    // Delays of 10 ms and less play at 100 ms, as browsers play them; 20 ms plays as it is.
    QProcess fast;
    // Overwrites the same file with two frames whose delays are 1 and 2 hundredths, that is 10 and
    // 20 ms. They stand on either side of the limit below which a delay is replaced by 100 ms.
    fast.start("convert", {"-size", "16x8", "xc:white", "-set", "delay", "1", "(", "-size", "16x8", "xc:black", "-set",
                           "delay", "2", ")", h.picture});
    QVERIFY(fast.waitForFinished(20000) && fast.exitCode() == 0);
    QFile fastFile(h.picture);
    QVERIFY(fastFile.open(QIODevice::ReadOnly));
    mime = new QMimeData;
    mime->setImageData(ImageFromRows({"#"}));
    mime->setData("image/gif", fastFile.readAll());
    QGuiApplication::clipboard()->setMimeData(mime);
    h.window.PasteImage();
    ApplyEdit(h, "frames=all");
    QCOMPARE(h.window.FrameDelays(), (std::vector<int>{10, 20}));
    for (int k : {0, 1}) {
        h.target->spnFrame->setValue(k);
        h.target->cmdPlay->click();
        QCOMPARE(h.target->tmrPlay->interval(), (std::vector<int>{100, 20})[static_cast<size_t>(k)]);
        h.target->cmdPlay->click();
    }
    // A still picture again: no frames to step through.
    h.window.ImportImage(Picture());
    QVERIFY(h.window.Frames().empty());
    QVERIFY(!h.target->spnFrame->isEnabled());
}

// An animated PNG keeps its frames as an animated GIF does, pasted as its
// file bytes or dropped as a file: the frames of the animation (not its
// default image, which is none of them), as the converter writes them.
void TargetWindowTest::animatedPngKeepsItsFramesPastedOrDropped() {
    // Covers both ways in, with one file: first its bytes from the clipboard, then its address in
    // a drop. The listing from the paste is kept and the drop has to give the same one.
    Harness h;
    h.picture = h.dir.filePath("walk.png");
    QProcess make;
    // The script writes an animation whose default image is not one of its frames. The seven
    // frames counted below must therefore leave that image out.
    make.start("python3", {BITLOOM_MAKE_APNG, "write", "default-not-a-frame", h.picture});
    QVERIFY(make.waitForFinished(20000) && make.exitCode() == 0);
    QFile file(h.picture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    auto* mime = new QMimeData;
    mime->setImageData(ImageFromRows({"#"}));
    mime->setData("image/png", bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
    h.window.PasteImage();
    QCOMPARE(h.window.Frames().size(), size_t(7));
    h.target->Choose(TargetIndex("arduboy"));
    QString why;
    QVERIFY2(h.Agrees(why), qPrintable(why));  // without frames, the default image
    ApplyEdit(h, "frames=all");
    QVERIFY2(h.Agrees(why), qPrintable(why));
    QCOMPARE(h.target->spnFrame->maximum(), 6);
    const std::string pasted = Listing(h.window);

    // A still picture in between clears the frames, so the seven found after the drop cannot be
    // left over from the paste.
    h.window.ImportImage(Picture());
    QVERIFY(h.window.Frames().empty());
    QMimeData dropped;
    // The dropped data holds a file address and no image, so the window has to open the file
    // itself to find the frames.
    dropped.setUrls({QUrl::fromLocalFile(h.picture)});
    QVERIFY(DropOn(&h.window, &dropped));
    QCOMPARE(h.window.Frames().size(), size_t(7));
    QCOMPARE(Listing(h.window), pasted);
}

void TargetWindowTest::thumbnailsReadOnlyWhenVisibleAndChooseOnClick() {
    frmMain window;
    window.ImportImage(Picture());
    window.ShowTargetWindow();
    frmTarget* target = window.TargetWindow();
    // The window is hidden before the event loop runs, so painting asked for by showing it has no
    // chance to happen. Refresh() then has new data to show but must not make a hidden thumbnail
    // paint: the counters stay at 0.
    target->hide();
    target->Refresh();
    QApplication::processEvents();
    for (TargetThumbnail* thumb : target->thumbnails) QCOMPARE(thumb->paints, 0);
    QVERIFY(ShowAndActivate(*target));
    // The last thumbnail whose layout reads the picture's size (one that cannot says so, and reads nothing).
    TargetThumbnail* last = target->thumbnails.back();
    for (TargetThumbnail* thumb : target->thumbnails)
        if (ReadsAtSize(240, 128, Targets()[thumb->Target()])) last = thumb;
    QTRY_VERIFY_WITH_TIMEOUT(ScrolledToAndPainted(target, last, 0), kPatienceMs);
    // The thumbnails are stored in the order of the targets, so a target's index finds its
    // thumbnail.
    TargetThumbnail* ssd = target->thumbnails[TargetIndex("ssd1306")];
    QTest::mouseClick(ssd, Qt::LeftButton);
    QCOMPARE(window.Target().target, TargetIndex("ssd1306"));
    QVERIFY(ssd->isChecked());
    QCOMPARE(window.cboByteOrder->currentIndex(), -1);
    QVERIFY(target->txtCommandLine->text().contains("--target ssd1306"));
}

// A custom layout is drawn through everything it writes (here shifted copies
// beside planes and a mask), in a thumbnail shown while the choice is custom.
void TargetWindowTest::aCustomLayoutHasAThumbnailOfItsOwn() {
    Harness h(true);
    QVERIFY(ShowAndActivate(*h.target));
    // At 16 x 16 the 8-pixel tiles fit evenly, so the mask and shifted copies added below are not
    // refused because of the size.
    h.Size("16x16");
    QVERIFY(!h.target->thumbCustom->isVisible());
    h.target->Choose(TargetIndex("gb-2bpp"));
    ApplyEdit(h, "preshift=3");
    ApplyEdit(h, "mask=1");
    QVERIFY(h.window.LastGeneration().error.empty());
    QVERIFY(h.target->thumbCustom->isVisible() && h.target->thumbCustom->isChecked());
    for (TargetThumbnail* thumb : h.target->thumbnails) QVERIFY(!thumb->isChecked());
    QVERIFY(h.target->thumbCustom->toolTip().startsWith("Custom (from Game Boy 2bpp tiles"));
    // The count is taken after the edits, so the wait needs a new painting once the thumbnail has
    // been scrolled into view.
    const int before = h.target->thumbCustom->paints;
    QTRY_VERIFY_WITH_TIMEOUT(ScrolledToAndPainted(h.target, h.target->thumbCustom, before), kPatienceMs);
    QTest::mouseClick(h.target->thumbCustom, Qt::LeftButton);  // keeps the choice, and shows it chosen
    QVERIFY(h.window.Target().custom && h.target->thumbCustom->isChecked());
    // What it reads: the written bytes under the custom layout, as the converter reads them back.
    const TargetEntry entry = ChosenEntry(h.window.Target());
    QCOMPARE(entry.layout.preshift, 3);
    QVERIFY(entry.layout.mask && entry.planes == PlaneMode::Gb2bpp);
    const std::vector<Shade> shades = ReadShadesUnderLayout(h.window.LastGeneration().bytes, 16, 16, entry);
    // Clear pixels can come just from reading the mask, and dark grey needs both planes. Finding
    // some of each shows that neither was skipped although shifted copies lie beside them.
    QVERIFY(std::count(shades.begin(), shades.end(), Shade::Clear) > 0);
    QVERIFY(std::count(shades.begin(), shades.end(), Shade::DarkGrey) > 0);
    h.target->Choose(TargetIndex("gb-2bpp"));
    QVERIFY(!h.target->thumbCustom->isVisible());
}

void TargetWindowTest::pastedDataOfEveryFormatIsShown() {
    frmMain window;
    window.ShowTargetWindow();
    frmTarget* target = window.TargetWindow();
    // The same button takes three kinds of text, and the label must name the kind it recognised
    // and the number of bytes it read.
    const QPair<QString, QString> cases[] = {
        {"\t.db\t$3F,$FF\r\n\t.db\t$00,$80\r\n", "listing, 4 bytes"},
        {"const unsigned char s[2] = {\n    0x01,0x02,\n};\n", "C array, 2 bytes"},
        {"static unsigned char s_bits[] = {\n   0x0c, 0x1e, 0x3f};\n", "XBM, 3 bytes"},
    };
    for (const auto& [text, shown] : cases) {
        QGuiApplication::clipboard()->setText(text);
        target->cmdPasteData->click();
        QCOMPARE(target->lblShowing->text(), "Showing: pasted " + shown);
    }
    QGuiApplication::clipboard()->setText("no data here");
    target->cmdPasteData->click();
    QVERIFY(target->lblShowing->text().contains("no listing"));

    // The size the data states is used and shown.
    const QString sixteen = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16";
    // The byte counts fit the stated sizes: 16 x 8 and 8 x 16 pixels take 16 bytes, 24 x 2 takes
    // 6. The C array counts 18, as its two leading size bytes are part of the data.
    const struct {
        QString text;
        int width, height;
        QString shown;
    } sized[] = {
        {"#define arrow_width 16\n#define arrow_height 8\nstatic unsigned char arrow_bits[] = {\n" + sixteen + "};\n", 16, 8,
         "XBM, 16 bytes, 16 x 8 as its _width and _height state"},
        {"const unsigned char PROGMEM ship[] = {\n  8, 16,\n" + sixteen + "\n};\n", 8, 16,
         "C array, 18 bytes, 8 x 16 as its first two bytes state"},
        {"ship_WIDTH = 24\r\nship_HEIGHT = 2\r\nship:\r\n\t.db\t$FF,$00,$FF\r\n\t.db\t$00,$FF,$00\r\n", 24, 2,
         "listing, 6 bytes, 24 x 2 as its _WIDTH and _HEIGHT state"},
    };
    for (const auto& c : sized) {
        QGuiApplication::clipboard()->setText(c.text);
        target->cmdPasteData->click();
        QCOMPARE(target->lblShowing->text(), "Showing: pasted " + c.shown);
        QCOMPARE(target->spnDataWidth->value(), c.width);
        QCOMPARE(target->spnDataHeight->value(), c.height);
    }

    // A paste that fails shows the current bytes again, under a message that names why.
    window.ImportImage(Picture());
    target->cmdShowCurrent->click();
    // A picture of the first thumbnail with the window's own bytes, to compare with after the
    // failed paste.
    const QImage current = target->thumbnails.front()->grab().toImage();
    QGuiApplication::clipboard()->setText(sized[0].text);
    target->cmdPasteData->click();
    // First makes sure that the pasted bytes look different. Otherwise the comparison below would
    // hold even if the failed paste had left them on show.
    QVERIFY(target->thumbnails.front()->grab().toImage() != current);
    // 0x300 is 768 and does not fit in a byte. The whole text must be refused, not read up to that
    // number.
    QGuiApplication::clipboard()->setText("0x1,0x2,0x300,0x4");
    target->cmdPasteData->click();
    QVERIFY2(target->lblShowing->text().contains("cannot read \"0x300\" on line 1 (over 255)") &&
                 target->lblShowing->text().contains("the current bytes"),
             qPrintable(target->lblShowing->text()));
    QCOMPARE(target->thumbnails.front()->grab().toImage(), current);
    // Choosing a target replaces the message about the failed paste with the usual text.
    target->Choose(TargetIndex("ssd1306"));
    QVERIFY(target->lblShowing->text().startsWith("Showing: the current bytes"));
}

void TargetWindowTest::everyControlHasAnAcceleratorOrAnAccessibleName() {
    frmMain window;
    window.ShowTargetWindow();
    frmTarget* target = window.TargetWindow();
    target->cmdCustomise->setChecked(true);
    std::set<QChar> keys;
    // Finds the letter after the first & and requires that no other control has used it, upper and
    // lower case being the same. A text without one is passed over. QVERIFY2 returns from the
    // lambda alone, so after a failure the test still goes on to the next control.
    auto accelerator = [&](QString text) {
        const int at = text.indexOf('&');
        if (at < 0 || at + 1 >= text.size()) return;
        const QChar key = text.at(at + 1).toLower();
        QVERIFY2(keys.insert(key).second, qPrintable("accelerator used twice: " + text));
    };
    // Labels, buttons and group boxes go through the same set, since their access keys compete
    // within one window.
    for (QLabel* label : target->findChildren<QLabel*>()) accelerator(label->text());
    for (QAbstractButton* button : target->findChildren<QAbstractButton*>()) accelerator(button->text());
    for (QGroupBox* box : target->findChildren<QGroupBox*>()) accelerator(box->title());
    // Controls that are not buttons must have an accessible name. The inner line edits of spin
    // boxes and lists are left out, as are the containers of their popups: the control around them
    // carries the name.
    for (QWidget* widget : target->findChildren<QWidget*>())
        if (widget->focusPolicy() & Qt::TabFocus && widget->isVisibleTo(target) &&
            !qobject_cast<QAbstractButton*>(widget) && !widget->inherits("QComboBoxPrivateContainer") &&
            !qobject_cast<QLineEdit*>(widget->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(widget->parentWidget()))
            QVERIFY2(!widget->accessibleName().isEmpty(), qPrintable(widget->metaObject()->className()));
    // Guards against a search that finds nothing: with no access keys at all, the checks for
    // duplicates would pass.
    QVERIFY(keys.size() >= 20);
}

// Keyboard only: Tab from the list of targets visits every control the window
// shows (Customise open), thumbnails included, and comes back round.
void TargetWindowTest::tabReachesEveryControl() {
    frmMain window;
    window.ImportImage(Picture());
    window.ShowTargetWindow();
    frmTarget* target = window.TargetWindow();
    target->cmdCustomise->setChecked(true);
    QVERIFY(ShowAndActivate(*target));
    // Collects what Tab should stop at: visible, enabled, and taking focus itself. Parts inside a
    // spin box, a list or an item view, and widgets that hand their focus to another, are left out
    // because the control around them is counted.
    std::set<QWidget*> expected;
    for (QWidget* widget : target->findChildren<QWidget*>())
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(target) && widget->isEnabled() &&
            !widget->focusProxy() && !qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) &&
            !qobject_cast<QComboBox*>(widget->parentWidget()) && !widget->inherits("QComboBoxPrivateContainer") &&
            !qobject_cast<QAbstractItemView*>(widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr))
            expected.insert(widget);
    target->lstTargets->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(target->lstTargets->hasFocus(), kPatienceMs);
    std::set<QWidget*> seen;
    // The limit ends the walk if Tab gets caught in a ring that does not include the list of
    // targets; the controls it missed are then reported.
    for (int step = 0; step < 200; ++step) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        // A spin box's or a list's own line edit stands for the control.
        if (qobject_cast<QAbstractSpinBox*>(focus->parentWidget()) || qobject_cast<QComboBox*>(focus->parentWidget()))
            focus = focus->parentWidget();
        // The first visit to the list adds it to the set and the walk goes on; the second finds it
        // there and ends the walk. Meeting another control twice does not end it.
        if (!seen.insert(focus).second && focus == target->lstTargets) break;
        // The key goes to the widget that really has the focus, not to the spin box or list that
        // stands for it in the set.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QStringList missed;
    for (QWidget* widget : expected)
        if (!seen.count(widget))
            missed << QString(widget->metaObject()->className()) + " " + widget->accessibleName();
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(", ")));
    // Checks the thumbnails by name as well, so that one which wrongly takes no focus, and so was
    // never expected, is noticed.
    for (TargetThumbnail* thumb : target->thumbnails) QVERIFY(seen.count(thumb));
}


// A 1366 x 768 laptop at scale 1 and a 1920 x 1080 screen at scale 2 (960 x
// 540 logical pixels), less a panel and a title bar: both windows fit (the
// Target window with Customise open too), every control they show is in
// view or in a panel that scrolls to it, and the thumbnails reflow to the
// width of their panel instead of running off its side.
void TargetWindowTest::bothWindowsFitCommonScreens() {
    frmMain window;
    window.ImportImage(Picture());
    window.ShowTargetWindow();
    frmTarget* target = window.TargetWindow();
    target->ShowFontWindow();
    frmFont* font = target->FontWindow();
    // The Font window may still be at work after opening, so its size is measured once it has
    // finished.
    QTRY_VERIFY_WITH_TIMEOUT(!font->Busy(), kPatienceMs);
    for (const QSize screen : {QSize(1366, 768), QSize(960, 540)}) {
        // Leaves 16 pixels in width and 80 in height for the panel and title bar: 1350 x 688 on
        // the first screen and 944 x 460 on the second.
        const QSize room = screen - QSize(16, 80);
        for (const bool custom : {false, true}) {
            target->cmdCustomise->setChecked(custom);
            for (QWidget* shown : {static_cast<QWidget*>(target), static_cast<QWidget*>(font)}) {
                const QString where = QString("%1 on %2 x %3%4").arg(shown->windowTitle()).arg(screen.width())
                                          .arg(screen.height()).arg(custom ? ", Customise open" : "");
                // A layout states its need through the size hint, a fixed minimum through
                // minimumSize(). The larger of the two in each direction is what the window really
                // insists on.
                const QSize least = shown->minimumSizeHint().expandedTo(shown->minimumSize());
                QVERIFY2(least.width() <= room.width() && least.height() <= room.height(),
                         qPrintable(where + QString(": needs %1 x %2").arg(least.width()).arg(least.height())));
                shown->show();
                shown->resize(room);
                // A resize may be carried out late, and the window system may not grant it, so the
                // test waits for the exact size before it looks at the layout.
                QTRY_COMPARE_WITH_TIMEOUT(shown->size(), room, kPatienceMs);
                QTRY_COMPARE_WITH_TIMEOUT(Unreachable(shown), QString(), kPatienceMs);
                if (shown != target) continue;
                // The thumbnails in as many columns as their panel holds: none beyond its right edge.
                const QWidget* viewport = target->scrollThumbnails->viewport();
                // The columns are worked out again after the resize, so this is polled too.
                // Thumbnails wider than their panel would mean the grid kept the columns of the
                // wider window.
                QTRY_VERIFY2_WITH_TIMEOUT(target->fraThumbnails->width() <= viewport->width(),
                         qPrintable(where + QString(": thumbnails %1 wide, their panel %2, the controls' %3")
                                                .arg(target->fraThumbnails->width()).arg(viewport->width())
                                                .arg(target->scrollLeft->width())),
                                          kPatienceMs);
                QVERIFY2(target->thumbnails.front()->width() <= viewport->width(), qPrintable(where));
            }
        }
    }
}

// Esc and a Close button close either window; the Font window opens from the
// main menu and by its access key; the list's group headings are passed over
// by the arrow keys, so the chosen entry keeps its highlight.
void TargetWindowTest::keysCloseAndReachBothWindows() {
    frmMain window;
    QVERIFY(ShowAndActivate(window));
    // Opening the Font window from the main menu creates the Target window as well, since that is
    // where it is reached from, but must not show it.
    window.mnuFont->trigger();
    frmTarget* target = window.TargetWindow();
    QVERIFY(target && target->FontWindow());
    frmFont* font = target->FontWindow();
    QTRY_VERIFY_WITH_TIMEOUT(font->isVisible(), kPatienceMs);
    QVERIFY(!target->isVisible());
    for (QWidget* shown : {static_cast<QWidget*>(font), static_cast<QWidget*>(target)}) {
        QPushButton* close = shown == target ? target->cmdClose : font->cmdClose;
        QWidget* field = shown == target ? static_cast<QWidget*>(target->lstTargets) : font->txtChars;
        // Two rounds for each window, once with Esc and once with the Close button. Each round
        // shows the window again, as the round before has closed it.
        for (const bool byKey : {true, false}) {
            QVERIFY(ShowAndActivate(*shown));
            // Esc is sent to a field inside the window, where a user's focus would be, so a list
            // or text field that kept the key to itself would make the test fail.
            field->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), kPatienceMs);
            if (byKey) QTest::keyClick(field, Qt::Key_Escape);
            else close->click();
            QTRY_VERIFY_WITH_TIMEOUT(!shown->isVisible(), kPatienceMs);
        }
    }
    QVERIFY(window.isVisible());
    QVERIFY(ShowAndActivate(*target));
    QVERIFY(target->cmdFont->text().contains('&'));
    QTest::keyClick(target, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(font->isVisible(), kPatienceMs);

    // Down from the last entry of a group goes to the first of the next.
    QVERIFY(ShowAndActivate(*target));
    QTreeWidget* list = target->lstTargets;
    // A heading is a row without data under UserRole. The loop ends with the last row that has a
    // heading right after it, so that row + 1 is the heading and row + 2 the first entry of the
    // next group.
    int lastOfGroup = -1;
    for (int row = 0; row + 1 < list->topLevelItemCount(); ++row)
        if (!list->topLevelItem(row + 1)->data(0, Qt::UserRole).isValid()) lastOfGroup = row;
    QVERIFY(lastOfGroup > 0);
    const int before = list->topLevelItem(lastOfGroup)->data(0, Qt::UserRole).toInt();
    target->Choose(before);
    list->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(list->hasFocus(), kPatienceMs);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentItem(), list->topLevelItem(lastOfGroup + 2));
    // Moving the highlight must choose the target too, so the row's stored index is compared with
    // the window's choice and not just the selected row.
    QCOMPARE(window.Target().target, list->topLevelItem(lastOfGroup + 2)->data(0, Qt::UserRole).toInt());
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentItem(), list->topLevelItem(lastOfGroup));
    QCOMPARE(window.Target().target, before);
    target->Choose(0);
}

// A 128 x 64 picture (an SSD1306's size) shows whole, at 1:1, and twice as
// large at 2:1; a layout that cannot read the size, or a refused output,
// says so instead of showing a blank or stale picture.
void TargetWindowTest::thumbnailsShowTheirScaleAndWhyNothingShows() {
    // A frame one pixel wide: the top and bottom rows are full and the others have a pixel at
    // either end. That is 2 * 128 + 62 * 2 = 380 black pixels, and a lost edge row or column shows
    // in the count.
    QStringList rows;
    for (int y = 0; y < 64; ++y)
        rows << (y == 0 || y == 63 ? QString(128, '#') : "#" + QString(126, '.') + "#");
    Harness h;
    h.window.ImportImage(ImageFromRows(rows));
    TargetThumbnail* own = h.target->thumbnails.front();
    // Black pixels above the caption: the frame's 380, times the pixels each takes.
    const auto ink = [&] {
        // The format is converted so that the comparison with opaque black does not depend on how
        // the grab was stored. The bottom 46 rows are left out, because the caption's black text
        // would be counted too.
        const QImage shot = own->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < shot.height() - 46; ++y)
            for (int x = 0; x < shot.width(); ++x) count += shot.pixel(x, y) == qRgb(0, 0, 0);
        return count;
    };
    QCOMPARE(ink(), 380);
    QCOMPARE(own->Note(), QString("1:1"));
    // The third zoom entry doubles the scale, so each pixel takes 2 x 2 and the count becomes 4 *
    // 380 = 1520.
    h.target->cboZoom->setCurrentIndex(2);
    QTRY_COMPARE_WITH_TIMEOUT(ink(), 4 * 380, kPatienceMs);  // once the grid has laid out the larger boxes
    QCOMPARE(own->Note(), QString("2:1"));
    h.target->cboZoom->setCurrentIndex(0);

    h.Size("30x20");
    TargetThumbnail* c64 = h.target->thumbnails[TargetIndex("c64-sprite")];
    // Grabbing paints the thumbnail at once, which brings its note up to date without waiting for
    // the event loop. The image itself is not needed.
    c64->grab();
    QCOMPARE(c64->Note(), QString("cells of 24 x 21 do not divide 30 x 20"));
    h.target->Choose(TargetIndex("c64-sprite"));
    // 24 x 21 is exactly one cell, so the size is no longer the reason. What is refused next is
    // RLE beside the target's alignment.
    h.Size("24x21");
    h.window.cboRle->setCurrentIndex(1);
    QVERIFY(!h.window.LastGeneration().error.empty());
    QCOMPARE(h.target->lblShowing->text(), QString("Showing: no bytes, as the chosen layout refuses this picture"));
    own->grab();
    QCOMPARE(own->Note(), QString("no bytes"));
    h.window.cboRle->setCurrentIndex(0);
    h.target->Choose(0);
}

// C asked for under Customise: the targets whose libraries read program
// memory on AVR boards (drawBitmap, drawXBMP, Sprites) get PROGMEM, the others
// nothing; the copied command line writes the same.
void TargetWindowTest::cArraysCarryTheAttributeTheirTargetReads() {
    Harness h;
    h.Size("16x8");
    // Three targets that need the attribute and two that do not, with changes from one kind to the
    // other, so an attribute left over from the target before would be caught.
    for (const char* key : {"adafruit-gfx", "xbm-bits", "arduboy", "ssd1306", "window"}) {
        h.target->Choose(TargetIndex(key));
        h.target->cboFormat->setCurrentIndex(1);
        const bool progmem = std::string(key) != "ssd1306" && std::string(key) != "window";
        QCOMPARE(h.target->txtCAttribute->text(), QString(progmem ? "PROGMEM" : ""));
        // The text searched for includes the bracket and the equals sign, so the attribute must
        // stand between the array's size and its contents and not merely somewhere in the listing.
        QCOMPARE(QString::fromStdString(Listing(h.window)).contains("] PROGMEM = {"), progmem);
        QString why;
        QVERIFY2(h.Agrees(why), qPrintable(QString(key) + ": " + why));
    }
    h.target->Choose(0);
}

// A custom layout saved under a name is listed under its own heading, named
// on the command line by --preset (which writes what the window shows, also
// after the main window's options change), remembered between runs, renamed
// and deleted; an edit makes it a custom choice again.
void TargetWindowTest::userPresetsAreSavedListedRenamedAndDeleted() {
    // Walks the tree from the top and collects names once the heading "My presets" has been seen.
    // Headings have no item flags and are left out, this one included. It relies on the user's
    // presets being the last group in the list.
    const auto listed = [](frmTarget* target) {
        QStringList names;
        bool heading = false;
        for (QTreeWidgetItemIterator it(target->lstTargets); *it; ++it) {
            heading = heading || (*it)->text(0) == "My presets";
            if (heading && (*it)->flags() != Qt::NoItemFlags) names << (*it)->text(0);
        }
        return names;
    };
    // QVERIFY2 returns from the lambda alone. A disagreement is recorded as a failure under the
    // step's name, and the test goes on to the next step.
    const auto agrees = [](Harness& h, const QString& step) {
        QString why;
        QVERIFY2(h.Agrees(why), qPrintable(step + ": " + why));
    };
    QString saved;
    {
        Harness h(true);
        h.Size("24x16");
        h.target->Choose(TargetIndex("gb-1bpp"));
        // The changes are made on a copy and handed over in one go, so the window does not pass
        // through half-made layouts.
        TargetChoice choice = h.window.Target();
        choice.layout.cellWidth = 8;
        choice.layout.cellHeight = 16;
        choice.layout.mask = true;
        choice.fit.mode = FitMode::Keep;
        choice.bits.dither = Dither::Atkinson;
        h.target->Customise(choice);
        // SavePreset() returns a message when it refuses and an empty string when it has saved. A
        // name that reads as a path to another directory is refused, and the list stays empty.
        QVERIFY(!h.target->SavePreset("../elsewhere").isEmpty());
        QVERIFY(listed(h.target).isEmpty());
        QCOMPARE(h.target->SavePreset("tall-tiles"), QString());
        QCOMPARE(listed(h.target), QStringList{"tall-tiles"});
        QCOMPARE(h.target->lstTargets->currentItem()->text(0), QString("tall-tiles"));
        QVERIFY(h.target->lblChoice->text().startsWith("tall-tiles: Custom (from "));
        QVERIFY2(h.target->txtCommandLine->text().startsWith("bitloom-convert --preset tall-tiles --size 24x16 "),
                 qPrintable(h.target->txtCommandLine->text()));
        // The preset's name stands for its layout, so its options must not be repeated beside it.
        QVERIFY(!h.target->txtCommandLine->text().contains("--cell"));
        agrees(h, "saved");
        // Taken before the main window's options change, since the next run is compared with the
        // preset as it was saved.
        saved = QString::fromStdString(Listing(h.window));
        // The main window's options are not the preset's: they follow it on the command line.
        h.window.cboInvert->setCurrentIndex(1);
        h.window.cboRadix->setCurrentIndex(2);
        QVERIFY(h.target->txtCommandLine->text().startsWith("bitloom-convert --preset tall-tiles "));
        agrees(h, "main window changed");
        // Another target, then the preset again from the list.
        h.target->Choose(TargetIndex("ssd1306"));
        QVERIFY(!h.target->txtCommandLine->text().contains("--preset"));
        // Selecting the item in the list has to do the same as choosing the preset by name, so the
        // name, the cell height and the command line are checked again.
        h.target->lstTargets->setCurrentItem(h.target->lstTargets->findItems("tall-tiles", Qt::MatchExactly).first());
        QCOMPARE(h.window.Target().userPreset, std::string("tall-tiles"));
        QCOMPARE(h.window.Target().layout.cellHeight, 16);
        agrees(h, "chosen again");
        // Puts the two lists back to their first entries, so that these changes do not stand in
        // the way when the next run is compared with the saved listing.
        h.window.cboInvert->setCurrentIndex(0);
        h.window.cboRadix->setCurrentIndex(0);
    }
    {
        // The next run starts with the preset, by its name.
        Harness h(true);
        h.Size("24x16");
        QCOMPARE(h.window.Target().userPreset, std::string("tall-tiles"));
        QCOMPARE(QString::fromStdString(Listing(h.window)), saved);
        // The renamed preset is the one in force, so the choice must take the new name along and
        // the command line must use it.
        QCOMPARE(h.target->RenamePreset("tall-tiles", "tiles"), QString());
        QCOMPARE(listed(h.target), QStringList{"tiles"});
        QVERIFY(h.target->txtCommandLine->text().startsWith("bitloom-convert --preset tiles "));
        agrees(h, "renamed");
        // Edited, it is a custom choice; the preset stays as it was saved.
        h.target->spnAlign->setValue(32);
        emit h.target->spnAlign->editingFinished();
        QVERIFY(h.window.Target().userPreset.empty());
        QVERIFY(h.target->txtCommandLine->text().contains("--cell 8x16"));
        agrees(h, "edited");
        QCOMPARE(h.target->ChooseUserPreset("tiles"), QString());
        // The edit had set 32. Getting 1 back shows that it changed the current choice and not the
        // stored preset.
        QCOMPARE(h.window.Target().layout.align, 1);
        // Deleted, its settings stay in effect without its name.
        QCOMPARE(h.target->DeletePreset("tiles"), QString());
        QVERIFY(listed(h.target).isEmpty());
        QVERIFY(h.window.Target().userPreset.empty() && h.window.Target().layout.cellHeight == 16);
        QVERIFY(!h.target->txtCommandLine->text().contains("--preset"));
        agrees(h, "deleted");
        h.target->Choose(0);
    }
}

// Supplies main(), which creates the application object and runs the test slots. The include after
// it brings in the moc output, needed because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TargetWindowTest)
#include "target_window_test.moc"
