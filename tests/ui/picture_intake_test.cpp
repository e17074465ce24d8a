// Picture intake and the preview canvas, through the real main window.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QBuffer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include "frames.h"
#include "frm_sprite.h"
#include "image_file.h"
#include "image_import.h"
#include "ui_test_support.h"

using namespace bitloom;

// Lets a ByteString travel in a QVariant, which the data tables use to store a column and QFETCH
// uses to read it back. The macro has to stand outside every namespace.
Q_DECLARE_METATYPE(bitloom::ByteString)

class PictureIntakeTest : public QObject {
    Q_OBJECT
private slots:
    void paddingAndInversionReachTheDataByBeingDrawn_data();
    void paddingAndInversionReachTheDataByBeingDrawn();
    void widthMultipleOfEightHasNoPadding();
    void typedSizeLargerThanPictureKeepsPaddingUninverted();
    void typedSizeAboveImportLimitsReadsPastedColours();
    void closedPreviewKeepsItsCanvasForReReads();
    void thePreviewShowsTheCanvasAsItIsComposed();
    void beforeAnyImportOnlySizeFieldsChange();
    void clipboardWithoutImageWarnsAndChangesNothing();
    void importLimitsAndSizeFields_data();
    void importLimitsAndSizeFields();
    void smallerImportLeavesNoTraceOfLarger();
    void transparencyAndThresholdColours();
    void dropsImportPicturesAndRefuseTheRest();
    void droppedOrPastedFilesAreMappedAndRefusedSayingWhy_data();
    void droppedOrPastedFilesAreMappedAndRefusedSayingWhy();
    void badPicturesImportOrWarnAndChangeNothing_data();
    void badPicturesImportOrWarnAndChangeNothing();
    void hostilePictureBytesGetTheWarningBeforeQtDecodes_data();
    void hostilePictureBytesGetTheWarningBeforeQtDecodes();
    void offeredBytesAreDecodedOnceByTheBoundedDecoder();
    void animationBytesGiveThePictureAndItsFrames();
};

// The picture is 12 pixels wide and is padded to 16. Its first row is 111111000000, so black
// padding gives FC 0F. Inverted, the picture becomes 000000111111 but the padding keeps its own
// colour: 03 FF with black, 03 F0 with white. Inversion must therefore be applied to the picture
// and not to the finished bytes.
void PictureIntakeTest::paddingAndInversionReachTheDataByBeingDrawn_data() {
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("invert");
    QTest::addColumn<ByteString>("bytes");
    QTest::addColumn<quint32>("paddingPixel");
    QTest::newRow("black padding") << 1 << 0 << ByteString{0xFC, 0x0F, 0x00, 0x1F} << 0x000000u;
    QTest::newRow("black padding, inverted") << 1 << 1 << ByteString{0x03, 0xFF, 0xFF, 0xEF} << 0x000000u;
    QTest::newRow("white padding, inverted") << 0 << 1 << ByteString{0x03, 0xF0, 0xFF, 0xE0} << 0xFFFFFFu;
}

void PictureIntakeTest::paddingAndInversionReachTheDataByBeingDrawn() {
    QFETCH(int, padding);
    QFETCH(int, invert);
    QFETCH(ByteString, bytes);
    QFETCH(quint32, paddingPixel);
    frmMain window;
    PasteImageFromClipboard(window, ImageFromRows({"######......", "...........#"}));
    window.cboBGColor->setCurrentIndex(padding);
    window.cboInvert->setCurrentIndex(invert);
    QCOMPARE(window.PicData(), bytes);
    const PixelSurface& canvas = window.Sprite()->Canvas();
    // Columns 12 to 15 are the padding. The checks after this loop look just outside the padded 16
    // x 2 area, where the background must be untouched.
    for (int x = 12; x < 16; ++x) QCOMPARE(canvas.GetPixel(x, 1), paddingPixel);
    QCOMPARE(canvas.GetPixel(16, 0), kPreviewBackColour);
    QCOMPARE(canvas.GetPixel(0, 2), kPreviewBackColour);
    QCOMPARE(window.txtClip[0]->text(), QString("12"));
    QVERIFY(window.Sprite()->isVisible());
}

// 16 pixels fill two bytes exactly, so a change of padding colour has nothing to paint and every
// canvas pixel must stay the same.
void PictureIntakeTest::widthMultipleOfEightHasNoPadding() {
    frmMain window;
    PasteImageFromClipboard(window, ImageFromRows({"#.#.#.#.#.#.#.#."}));
    // This is a copy of the pixels, so it keeps the state from before the padding colour is
    // changed.
    const std::vector<ColorRef> before = window.Sprite()->Canvas().Pixels();
    window.cboBGColor->setCurrentIndex(1);
    QVERIFY(window.Sprite()->Canvas().Pixels() == before);
    QCOMPARE(window.PicData(), (ByteString{0xAA, 0xAA}));
}

// The typed 10 x 2 is read as 16 x 2. In the first row the 4 inverted picture pixels give 0000 and
// the 12 beyond them are black padding, so the bytes are 0F FF. The second row lies wholly outside
// the picture and gives FF FF.
void PictureIntakeTest::typedSizeLargerThanPictureKeepsPaddingUninverted() {
    frmMain window;
    window.cboInvert->setCurrentIndex(1);
    window.cboBGColor->setCurrentIndex(1);
    PasteImageFromClipboard(window, ImageFromRows({"####"}));  // inverted: white, bit 0
    window.txtClip[0]->setText("10");
    window.txtClip[1]->setText("2");
    // setText applies nothing by itself. Return in the height field applies both sizes, the width
    // set just before included.
    QTest::keyClick(window.txtClip[1], Qt::Key_Return);
    QCOMPARE(window.PicData(), (ByteString{0x0F, 0xFF, 0xFF, 0xFF}));
}

// Only the part inside 240 x 128 is reduced to black and white; the rest of the pasted picture
// keeps its colours. A typed size beyond the limit then reads those colours, and the dark red
// pixel becomes a 1 bit.
void PictureIntakeTest::typedSizeAboveImportLimitsReadsPastedColours() {
    QImage big(300, 200, QImage::Format_RGB32);
    big.fill(qRgb(200, 200, 200));       // light grey: thresholded to white inside 240 x 128
    big.setPixel(250, 0, qRgb(255, 0, 0));  // red beyond the limit: kept as pasted, reads dark
    frmMain window;
    PasteImageFromClipboard(window, big);
    QCOMPARE(window.txtClip[0]->text(), QString("240"));
    QCOMPARE(window.txtClip[1]->text(), QString("128"));
    QCOMPARE(window.Buffer().surface.GetPixel(0, 0), 0xFFFFFFu);
    // A ColorRef holds red in its lowest byte, so pure red is 0x0000FF here, not 0xFF0000.
    QCOMPARE(window.Buffer().surface.GetPixel(250, 0), 0x0000FFu);
    // Column 239 is inside the width limit but row 130 is below the 128 rows, so the grey of 200
    // (0xC8) is still there.
    QCOMPARE(window.Buffer().surface.GetPixel(239, 130), 0xC8C8C8u);
    window.txtClip[0]->setText("256");
    window.txtClip[1]->setText("1");
    QTest::keyClick(window.txtClip[0], Qt::Key_Enter);
    // A width of 256 gives 32 bytes for the one row. Light grey and white both read as 0, so only
    // the byte with the red pixel is set.
    ByteString expected(32, 0x00);
    expected[31] = 0x20;  // column 250 is bit 5 of the byte for columns 248..255
    QCOMPARE(window.PicData(), expected);
}

// Closing the preview hides it but must not discard its canvas. A change of byte order reads the
// data from that canvas again, without showing the window.
void PictureIntakeTest::closedPreviewKeepsItsCanvasForReReads() {
    frmMain window;
    PasteImageFromClipboard(window, ImageFromRows({"########", "........"}));
    window.Sprite()->close();
    QVERIFY(!window.Sprite()->isVisible());
    window.cboByteOrder->setCurrentIndex(1);
    QCOMPARE(window.PicData(), (ByteString{0xFF, 0x00}));
    window.cboBGColor->setCurrentIndex(1);  // the next composition shows the window again
    QVERIFY(window.Sprite()->isVisible());
}

namespace {

// Whether the preview window, painted now, shows the canvas's top-left 240 x 128 pixels.
bool PreviewShowsCanvas(frmSprite* sprite) {
    // grab() paints the widget afresh into a pixmap, so this tests the paint code and not what
    // happens to be on the screen. The conversion gives both sides plain RGB values to compare.
    const QImage shown = sprite->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Checked first so that the pixel() calls in the loop stay inside the image.
    if (shown.size() != QSize(240, 128)) return false;
    const PixelSurface& canvas = sprite->Canvas();
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 240; ++x) {
            const ColorRef c = canvas.GetPixel(x, y);
            // The bytes are taken apart from the lowest up because a ColorRef has red lowest,
            // while qRgb takes red as its first argument.
            if (shown.pixel(x, y) != qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)) return false;
        }
    return true;
}

}  // namespace

void PictureIntakeTest::thePreviewShowsTheCanvasAsItIsComposed() {
    frmMain window;
    QVERIFY(PreviewShowsCanvas(window.Sprite()));  // the empty canvas before any picture
    PasteImageFromClipboard(window, ImageFromRows({"##..##..##", "..##..##.."}));
    QVERIFY(PreviewShowsCanvas(window.Sprite()));
    QCOMPARE(window.Sprite()->Canvas().GetPixel(0, 0), 0x000000u);
    window.cboInvert->setCurrentIndex(1);
    QVERIFY(PreviewShowsCanvas(window.Sprite()));
    QCOMPARE(window.Sprite()->Canvas().GetPixel(0, 0), 0xFFFFFFu);
    // Composed while closed: shown again with the new canvas, not the one it last painted.
    window.Sprite()->close();
    window.cboBGColor->setCurrentIndex(1);
    QVERIFY(window.Sprite()->isVisible());
    // The picture is 10 pixels wide, so column 10 is the first padding pixel, now black.
    QCOMPARE(window.Sprite()->Canvas().GetPixel(10, 0), 0x000000u);
    QVERIFY(PreviewShowsCanvas(window.Sprite()));
}

// Until a picture has been imported, changing the padding colour only tidies the size fields: "0"
// and an empty text both become 1, and the listing stays as it was.
void PictureIntakeTest::beforeAnyImportOnlySizeFieldsChange() {
    frmMain window;
    const std::string listing = Listing(window);
    window.txtClip[0]->setText("0");
    window.txtClip[1]->setText("");
    window.cboBGColor->setCurrentIndex(1);
    QCOMPARE(window.txtClip[0]->text(), QString("1"));
    QCOMPARE(window.txtClip[1]->text(), QString("1"));
    QCOMPARE(Listing(window), listing);
    // A later re-read reads the blank canvas at the typed size: all zero bytes.
    window.txtClip[0]->setText("16");
    window.txtClip[1]->setText("2");
    QTest::keyClick(window.txtClip[0], Qt::Key_Return);
    QCOMPARE(Listing(window), listing);
    // Return has left the listing at one byte. Switching compression on and off again reads the
    // canvas anew at the typed 16 x 2, which gives 4 zero bytes.
    window.cboRle->setCurrentIndex(1);
    window.cboRle->setCurrentIndex(0);
    QCOMPARE(window.PicData(), ByteString(4, 0));
}

void PictureIntakeTest::clipboardWithoutImageWarnsAndChangesNothing() {
    frmMain window;
    PasteImageFromClipboard(window, ImageFromRows({"##......"}));
    const std::string listing = Listing(window);
    // The pixels are copied, so the later comparison is with the canvas as it was before the
    // failed paste.
    const std::vector<ColorRef> canvas = window.Sprite()->Canvas().Pixels();
    QGuiApplication::clipboard()->setText("just text");
    const QString seen = CloseNextModal([&] { window.PasteImage(); });
    QCOMPARE(seen, QString("Clipboard does not contain a bitmap.|Error|warning"));
    QCOMPARE(Listing(window), listing);
    QCOMPARE(window.txtClip[0]->text(), QString("8"));
    QVERIFY(window.Sprite()->Canvas().Pixels() == canvas);
    // An image that is offered but cannot be read gets the same message.
    auto* broken = new QMimeData;
    broken->setData("image/png", "not a png at all");
    QGuiApplication::clipboard()->setMimeData(broken);
    QCOMPARE(CloseNextModal([&] { window.PasteImage(); }), QString("Clipboard does not contain a bitmap.|Error|warning"));
    QCOMPARE(Listing(window), listing);
}

// An import fills the size fields with the picture's size, cut to 240 x 128. The 240 x 128 row
// sits exactly on the limit and must pass unchanged.
void PictureIntakeTest::importLimitsAndSizeFields_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::newRow("10 x 5") << QSize(10, 5) << "10" << "5";
    QTest::newRow("300 x 200") << QSize(300, 200) << "240" << "128";
    QTest::newRow("240 x 128") << QSize(240, 128) << "240" << "128";
    QTest::newRow("1 x 1") << QSize(1, 1) << "1" << "1";
}

void PictureIntakeTest::importLimitsAndSizeFields() {
    QFETCH(QSize, picture);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QImage image(picture, QImage::Format_RGB32);
    image.fill(Qt::black);
    frmMain window;
    window.txtClip[0]->setText("77");  // typed sizes are overwritten by an import
    PasteImageFromClipboard(window, image);
    QCOMPARE(window.txtClip[0]->text(), width);
    QCOMPARE(window.txtClip[1]->text(), height);
    // pw is the width rounded up to whole bytes: 10 gives 17 / 8 * 8 = 16, 1 gives 8 and 240 stays
    // 240. A 10 x 5 picture therefore makes 2 * 5 = 10 bytes.
    const int w = width.toInt(), h = height.toInt(), pw = (w + 7) / 8 * 8;
    QCOMPARE(window.PicData().size(), static_cast<size_t>(pw / 8 * h));
    const PixelSurface& canvas = window.Sprite()->Canvas();
    QCOMPARE(canvas.GetPixel(w - 1, h - 1), 0u);
    if (pw > w) QCOMPARE(canvas.GetPixel(w, 0), 0xFFFFFFu);  // white padding
    QCOMPARE(canvas.GetPixel(pw, 0), kPreviewBackColour);
}

// The first picture covers the whole 240 x 128 in black, so anything the second import failed to
// clear would show at (100, 100) or as extra bytes.
void PictureIntakeTest::smallerImportLeavesNoTraceOfLarger() {
    QImage big(240, 128, QImage::Format_RGB32);
    big.fill(Qt::black);
    frmMain window;
    PasteImageFromClipboard(window, big);
    PasteImageFromClipboard(window, ImageFromRows({"........"}));
    QCOMPARE(window.Buffer().surface.Width(), 8);
    QCOMPARE(window.Sprite()->Canvas().GetPixel(100, 100), kPreviewBackColour);
    QCOMPARE(window.PicData(), ByteString{0x00});
    QCOMPARE(Listing(window), std::string("\t.db\t%00000000\r\n"));
}

void PictureIntakeTest::transparencyAndThresholdColours() {
    frmMain window;
    PasteImageFromClipboard(window, ImageFromRows({"tt##..tt"}));
    // The pixels marked t are transparent and count as white, so the row reads 00110000, which is
    // 0x30.
    QCOMPARE(window.PicData(), ByteString{0x30});
    // The sum of the three channels decides: 381 is still black and 384 is white. The four pixels
    // read 0110, and four white padding pixels complete the byte 0x60.
    QImage colours(4, 1, QImage::Format_RGB32);
    colours.setPixel(0, 0, qRgb(128, 128, 128));  // sum 384: white
    colours.setPixel(1, 0, qRgb(127, 127, 127));  // sum 381: black
    colours.setPixel(2, 0, qRgb(255, 0, 0));      // sum 255: black
    colours.setPixel(3, 0, qRgb(255, 255, 0));    // sum 510: white
    PasteImageFromClipboard(window, colours);
    QCOMPARE(window.PicData(), ByteString{0x60});
    // At an alpha of 200, black over white leaves 255 - 200 = 55 in each channel. The sum of 165
    // is dark, so all eight bits are set. Ignoring the alpha would not show here, but treating any
    // transparency as white would.
    QImage halfTransparentBlack(8, 1, QImage::Format_ARGB32);
    halfTransparentBlack.fill(qRgba(0, 0, 0, 200));  // onto white: 55 per channel, dark
    PasteImageFromClipboard(window, halfTransparentBlack);
    QCOMPARE(window.PicData(), ByteString{0xFF});
}

void PictureIntakeTest::dropsImportPicturesAndRefuseTheRest() {
    frmMain window;
    QTemporaryDir dir;
    const QString file = dir.filePath("sprite.png");
    QVERIFY(ImageFromRows({"#.......", "########"}).save(file));
    QFile text(dir.filePath("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();

    // The test keeps ownership of what it drops, so these objects can live on the stack, unlike
    // those given to the clipboard.
    QMimeData fileDrop;
    fileDrop.setUrls({QUrl::fromLocalFile(file)});
    QVERIFY(DropOn(&window, &fileDrop));
    QCOMPARE(window.PicData(), (ByteString{0x80, 0xFF}));
    QCOMPARE(window.txtClip[1]->text(), QString("2"));

    QMimeData imageDrop;
    imageDrop.setImageData(ImageFromRows({"########"}));
    QVERIFY(DropOn(window.Sprite(), &imageDrop));  // the preview window takes drops too
    QCOMPARE(window.PicData(), ByteString{0xFF});

    const std::string listing = Listing(window);
    QMimeData textDrop, wrongFile;
    textDrop.setText("hello");
    wrongFile.setUrls({QUrl::fromLocalFile(text.fileName())});
    // Plain text is turned away at the drop itself, so DropOn returns false and no message is
    // expected.
    QVERIFY(!DropOn(&window, &textDrop));
    // A file is taken, and refused once it is read, saying why.
    const QString said = CloseNextModal([&] {
        QVERIFY(DropOn(window.Sprite(), &wrongFile));
        // The drop is accepted before the file is read, and the warning comes from work left for
        // the event loop. Handling the events here lets the message appear while CloseNextModal is
        // waiting for it.
        QCoreApplication::processEvents();
    });
    QCOMPARE(said, QString::fromStdString("notes.txt: " + UnknownFormatMessage() + "|Drop|warning"));
    QCOMPARE(Listing(window), listing);
}

namespace {

// The process's peak resident memory since ResetPeakMemory, in kB; where
// the peak cannot be reset, the peak of the whole process.
bool ResetPeakMemory() {
    // On Linux, writing 5 to this file sets the peak resident size back to the current one. A
    // false result makes the caller skip its memory check, since the peak would then include
    // earlier tests.
    QFile clear("/proc/self/clear_refs");
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

long PeakMemoryKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // The line looks like "VmHWM:   1234 kB": the first 6 characters are cut, the spaces trimmed
    // and the first word taken, here 1234.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

}  // namespace

// A file dropped on the window, or pasted as a file manager copies it, is
// mapped, not read whole: only what its decoder reads comes in. One that is
// refused changes nothing and says why in one line, after its name; a FIFO
// or a device is never opened (opening a FIFO waits for a writer).
void PictureIntakeTest::droppedOrPastedFilesAreMappedAndRefusedSayingWhy_data() {
    // Each kind is a file that must be refused, and the refusal has to come out the same for a
    // drop and for a paste apart from the window title.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");  // after "name: "; empty: any one line
    QTest::newRow("230 MB after a PNG header") << "header" << "";
    QTest::newRow("over the input bound") << "large" << "the input holds more than 240 MB, the most one input may take";
    QTest::newRow("empty") << "empty" << "empty file";
    QTest::newRow("not a picture") << "text" << QString::fromStdString(UnknownFormatMessage());
    QTest::newRow("a FIFO") << "fifo" << "cannot read the file (not a regular file)";
    QTest::newRow("a folder") << "folder" << "cannot read the file (not a regular file)";
    QTest::newRow("a link to nothing") << "dangling" << "cannot open the file (No such file or directory)";
}

void PictureIntakeTest::droppedOrPastedFilesAreMappedAndRefusedSayingWhy() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(kind == "text" ? "notes.txt" : "picture.png");
    // The length of 33 is given because the data contains zero bytes, at which a plain C string
    // would end.
    const QByteArray ihdr("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x03\xe8\0\0\x03\xe7\x08\x02\0\0\0\x8c\x8f\x4c\x5e", 33);
    if (kind == "header" || kind == "large" || kind == "empty" || kind == "text") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == "header" || kind == "large") file.write(ihdr);
        if (kind == "text") file.write("not a picture");
        // Sparse: the bytes cost no disk, but reading them costs memory.
        if (kind == "header") QVERIFY(file.resize(230ll << 20));
        // One byte over the bound, the smallest size that has to be refused.
        if (kind == "large") QVERIFY(file.resize((240ll << 20) + 1));
    }
    if (kind == "fifo") QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (kind == "folder") QVERIFY(QDir(dir.path()).mkdir("picture.png"));
    // The link's target is never created, so the link exists but opening it fails.
    if (kind == "dangling") QVERIFY(QFile::link(dir.filePath("gone.png"), path));
    const QString name = QFileInfo(path).fileName();

    for (bool pasted : {false, true}) {
        frmMain window;
        PasteImageFromClipboard(window, ImageFromRows({"#......."}));
        const std::string before = Listing(window);
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(path)});
        // The peak is reset only after the window is up and a first picture pasted, so the growth
        // measured below belongs to the file alone.
        const bool peakReset = ResetPeakMemory();
        const long peakBefore = PeakMemoryKb();
        QString said;
        if (pasted) {
            QGuiApplication::clipboard()->setMimeData(mime);
            said = CloseNextModal([&] { window.PasteImage(); });
        } else {
            said = CloseNextModal([&] {
                QVERIFY(DropOn(&window, mime));
                QCoreApplication::processEvents();
            });
            // A dropped QMimeData stays with the test and must be deleted, while one given to the
            // clipboard belongs to the clipboard. That is why only this branch deletes it.
            delete mime;
        }
        // Both values are in kB, so the limit of 64 * 1024 below is 64 MB, far less than the 230
        // MB that reading the whole file would take.
        const long grown = PeakMemoryKb() - peakBefore;
        const QString title = pasted ? "Error" : "Drop";
        QVERIFY2(said.startsWith(name + ": ") && said.endsWith("|" + title + "|warning") && !said.contains('\n'),
                 qPrintable(said));
        if (!reason.isEmpty()) QCOMPARE(said, name + ": " + reason + "|" + title + "|warning");
        QCOMPARE(Listing(window), before);
        // Read whole, the 230 MB would take as much memory; mapped, at most a
        // window of its pages is read in.
        if (kind == "header" && peakReset) QVERIFY2(grown < 64 * 1024, qPrintable(QString::number(grown) + " kB"));
    }
}

void PictureIntakeTest::badPicturesImportOrWarnAndChangeNothing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("width");  // after the import; empty: the warning, nothing changed
    QTest::addColumn<QString>("height");
    QTest::newRow("corrupt PNG bytes") << "corrupt" << "" << "";
    QTest::newRow("0 x 0") << "empty" << "" << "";
    QTest::newRow("1 x 1") << "one" << "1" << "1";
    QTest::newRow("20000 x 20000") << "huge" << "240" << "128";
    QTest::newRow("alpha channel") << "alpha" << "9" << "3";
    QTest::newRow("16 bits per channel") << "deep" << "9" << "3";
    QTest::newRow("indexed") << "indexed" << "9" << "3";
}

void PictureIntakeTest::badPicturesImportOrWarnAndChangeNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, width);
    QFETCH(QString, height);
    // Stays null for the kind "empty", and that is how the picture of 0 x 0 is offered.
    QImage image;
    QByteArray bytes;
    // The 9 pixels of a row take two bytes, the last 7 bits being white padding. The rows read
    // 11000011 0, 01010101 0 and 01111111 1, which gives C3 00, 55 00 and 7F 80. The alpha, 16-bit
    // and indexed forms must all give these bytes.
    const QImage sample = ImageFromRows({"##..tt##.", ".#.#.#.#.", "t########"});
    if (kind == "one") image = ImageFromRows({"#"});
    if (kind == "huge") {
        image = QImage(20000, 20000, QImage::Format_Mono);  // 50 MB as one bit per pixel
        image.fill(1);
    }
    if (kind == "alpha") image = sample;
    if (kind == "deep") image = sample.convertToFormat(QImage::Format_RGBA64);
    if (kind == "indexed") image = sample.convertToFormat(QImage::Format_Indexed8);
    if (kind == "corrupt") bytes = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage", 24);

    // Paste and drop are tried in turn, each on a new window that already holds an 8 x 1 picture.
    // A refused picture must leave that one in place.
    for (bool viaDrop : {false, true}) {
        frmMain window;
        PasteImageFromClipboard(window, ImageFromRows({"#......."}));
        const std::string before = Listing(window);
        auto* mime = new QMimeData;
        if (kind == "corrupt")
            mime->setData("image/png", bytes);
        else
            mime->setImageData(image);
        QString warning;
        if (viaDrop) {
            DropOn(&window, mime);  // a picture that cannot be read is refused silently
            delete mime;
        } else {
            QGuiApplication::clipboard()->setMimeData(mime);
            if (width.isEmpty()) warning = CloseNextModal([&] { window.PasteImage(); });
            else window.PasteImage();
        }
        if (width.isEmpty()) {
            if (!viaDrop) QCOMPARE(warning, QString("Clipboard does not contain a bitmap.|Error|warning"));
            QCOMPARE(Listing(window), before);
            QCOMPARE(window.txtClip[0]->text(), QString("8"));
        } else {
            QCOMPARE(window.txtClip[0]->text(), width);
            QCOMPARE(window.txtClip[1]->text(), height);
            // The kinds "huge" and "one" have pixels of their own, so only the forms made from the
            // sample are compared with its bytes.
            if (kind != "huge" && kind != "one")
                QCOMPARE(window.PicData(), (ByteString{0xC3, 0x00, 0x55, 0x00, 0x7F, 0x80}));
        }
    }
}

void PictureIntakeTest::hostilePictureBytesGetTheWarningBeforeQtDecodes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ImageFromRows({"#.#.", "...."}).save(&buffer, "PNG");
    const QByteArray png = buffer.data();
    // The header and IHDR kept, then a text chunk that declares 2 GB.
    QTest::newRow("PNG text chunk of 2 GB") << png.left(33) + QByteArray("\x7f\xff\xff\xf0tEXtComment", 15) + QByteArray(8, 'x');
    QByteArray flipped = png;
    // "IDAT" is 4 characters long, so offset 6 is the third byte of the chunk's data. The chunk's
    // checksum is left alone and no longer matches.
    flipped[flipped.indexOf("IDAT") + 6] = char(flipped[flipped.indexOf("IDAT") + 6] ^ 0x10);
    QTest::newRow("PNG with a corrupted pixel byte") << flipped;
    // Each side is larger than a 32-bit signed integer can hold, and no pixel data follows the
    // header.
    QTest::newRow("PNM of 3333333333 x 3333333333") << QByteArray("P4 3333333333 3333333333\n");
}

void PictureIntakeTest::hostilePictureBytesGetTheWarningBeforeQtDecodes() {
    QFETCH(QByteArray, bytes);
    frmMain window;
    PasteImageFromClipboard(window, ImageFromRows({"########"}));
    const std::string listing = Listing(window);
    // What a paint program offers: the file bytes, beside the image itself.
    auto* mime = new QMimeData;
    // A perfectly good image is offered beside the bad bytes. The paste must still end in the
    // warning, so a refusal of the bytes may not fall back on this image.
    mime->setImageData(ImageFromRows({"#......."}));
    // The PNM row starts with the letter P, while a PNG starts with the byte 0x89, so the first
    // character is enough to choose the type.
    mime->setData(bytes.startsWith('P') ? "image/x-portable-anymap" : "image/png", bytes);
    QGuiApplication::clipboard()->setMimeData(mime);
    QVERIFY(!RefusedPictureBytes(QGuiApplication::clipboard()->mimeData()).empty());
    QCOMPARE(CloseNextModal([&] { window.PasteImage(); }), QString("Clipboard does not contain a bitmap.|Error|warning"));
    QCOMPARE(Listing(window), listing);
    // Dropped as a file, it changes nothing and says why.
    QTemporaryDir dir;
    // All rows are written under a .png name, the PNM too; each of them must be refused with a
    // message that starts with this name.
    QFile file(dir.filePath("hostile.png"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    auto* drop = new QMimeData;
    drop->setUrls({QUrl::fromLocalFile(file.fileName())});
    const QString said = CloseNextModal([&] {
        DropOn(&window, drop);
        QCoreApplication::processEvents();
    });
    QVERIFY2(said.startsWith("hostile.png: ") && said.endsWith("|Drop|warning"), qPrintable(said));
    delete drop;
    QCOMPARE(Listing(window), listing);
}

namespace {

// compressBound gives the largest size the result can have. compress2 takes size as the room
// available and sets it to the bytes really written, so the buffer is cut down to that afterwards.
QByteArray Deflated(const QByteArray& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray z(int(size), '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
    z.resize(int(size));
    return z;
}

// Builds one PNG chunk. The length field counts the body only, while the checksum covers the type
// and the body, so typed is put together first and used for both the output and the CRC.
QByteArray PngChunk(const QByteArray& type, const QByteArray& body) {
    // PNG stores numbers with the highest byte first, so a length of 13 is written as 00 00 00 0D.
    auto be32 = [](quint32 v) { return QByteArray(1, char(v >> 24)) + char(v >> 16) + char(v >> 8) + char(v); };
    const QByteArray typed = type + body;
    return be32(quint32(body.size())) + typed +
           be32(quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// User plus system time of the whole process. Unlike the time on the clock, it does not grow while
// other programs keep the machine busy, so the limit in the test is steadier.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// Picture bytes on the clipboard are decoded once, by the decoder that keeps
// the limits, and their pixels are imported (not Qt's image beside them): a
// black 16 x 16 PNG with 1100 text chunks that each inflate to 1 MB pastes at
// once (Qt decoding it again took half a minute and gigabytes).
void PictureIntakeTest::offeredBytesAreDecodedOnceByTheBoundedDecoder() {
    QByteArray ihdr;
    // The 13 bytes of a PNG header: 16 x 16 pixels at 8 bits, greyscale, not interlaced.
    for (char c : {0, 0, 0, 16, 0, 0, 0, 16, 8, 0, 0, 0, 0}) ihdr += c;
    // The two zero bytes after the keyword are its terminator and the compression method, hence
    // the length of 9. A megabyte of spaces shrinks to about a kilobyte, so the file stays small
    // although its chunks inflate to more than 1 GB together.
    const QByteArray text = PngChunk("zTXt", QByteArray("Comment\0\0", 9) + Deflated(QByteArray(1 << 20, ' ')));
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr);
    for (int i = 0; i < 1100; ++i) png += text;
    // Each row is a filter byte followed by 16 grey values, so 16 rows take 16 * 17 bytes. All of
    // them are zero, which makes every pixel black.
    png += PngChunk("IDAT", Deflated(QByteArray(16 * 17, '\0'))) + PngChunk("IEND", {});

    frmMain window;
    auto* mime = new QMimeData;
    // This image is white and 8 x 1, so importing it by mistake would show in both the width and
    // the data checked below.
    mime->setImageData(ImageFromRows({"........"}));  // what Qt would have made of it
    mime->setData("image/png", png);
    QGuiApplication::clipboard()->setMimeData(mime);
    const double before = CpuSeconds();
    window.PasteImage();
    QVERIFY(CpuSeconds() - before < 2.0);
    QCOMPARE(window.txtClip[0]->text(), QString("16"));
    // 16 x 16 black pixels are 256 bits, or 32 bytes of FF.
    QCOMPARE(window.PicData(), ByteString(32, 0xFF));
}

// An animation's bytes are decoded once, by the frame reader: the picture is
// its first frame, pixel for pixel and alpha for alpha what the single
// picture reader (the converter's, without --frames) gives, and the frames
// are what the converter's --frames reads; pasted and dropped alike.
void PictureIntakeTest::animationBytesGiveThePictureAndItsFrames() {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QStringList convert;  // ImageMagick's arguments before the output file
        int frames;           // 0: a still picture
    };
    // Three frames of 16 x 8. The last is drawn on a transparent ground, so what shows behind it
    // depends on how the earlier frames are disposed of, which the cases set differently.
    const QStringList three{"-size", "16x8", "xc:white", "-fill", "black", "-draw", "rectangle 0,0 3,3",
                            "(", "-size", "16x8", "xc:white", "-fill", "black", "-draw", "rectangle 4,2 9,7", ")",
                            "(", "-size", "16x8", "xc:none", "-fill", "red", "-draw", "rectangle 10,1 15,6", ")"};
    const Case cases[] = {
        {"background.gif", QStringList{"-dispose", "background"} + three, 3},
        {"previous.gif", QStringList{"-dispose", "previous"} + three, 3},
        {"interlaced.gif", QStringList{"-interlace", "GIF"} + three, 3},
        // A first frame smaller than the screen, off its corner: what it leaves is transparent.
        {"offset.gif",
         {"-dispose", "none", "-size", "6x4", "xc:black", "-repage", "20x10+5+3", "(", "-size", "8x8", "xc:none",
          "-fill", "blue", "-draw", "rectangle 0,0 3,7", "-repage", "+12+1", ")"},
         2},
        {"still.gif", {"-size", "12x6", "xc:none", "-fill", "black", "-draw", "rectangle 2,1 8,4"}, 0},
    };
    // Colour and alpha are compared separately, because two pixels can have the same colour and
    // differ in transparency.
    auto same = [](const PixelSurface& a, const PixelSurface& b) {
        if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
        for (int y = 0; y < a.Height(); ++y)
            for (int x = 0; x < a.Width(); ++x)
                if (a.GetPixel(x, y) != b.GetPixel(x, y) || a.Alpha(x, y) != b.Alpha(x, y)) return false;
        return true;
    };
    std::vector<std::pair<QString, QByteArray>> files;
    for (const Case& c : cases) {
        QProcess make;
        // The test needs ImageMagick's convert on the path. The output file goes last, after the
        // arguments of the case.
        make.start("convert", c.convert + QStringList{dir.filePath(c.name)});
        QVERIFY(make.waitForFinished(20000) && make.exitCode() == 0);
        QFile file(dir.filePath(c.name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        files.emplace_back(c.name, file.readAll());
    }
    // Several PPM pictures in one file.
    files.emplace_back("two.ppm", QByteArray("P6 2 1 255\n", 11) + QByteArray("\0\0\0\377\377\377", 6) +
                                      QByteArray("\nP6 2 1 255\n", 12) + QByteArray("\377\0\0\0\0\0", 6));
    for (const auto& [name, bytes] : files) {
        // The view does not own the bytes; it stays valid because files outlives the loop body.
        const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
        const ReadArea area{kCanvasWidth, kCanvasHeight};
        Decoded single = DecodePicture(view, area);
        DecodedFrames frames = DecodeFrames(view, area, FrameRange{});
        QVERIFY2(single.has_value(), qPrintable(name));
        QVERIFY2(frames.has_value(), qPrintable(name));
        const auto& expectedFrames = *frames;
        // The number of frames the offered picture must have: 2 for the PPM file, otherwise the
        // figure from the case table, where 0 marks a still picture.
        const size_t count = name.endsWith(".ppm") ? 2 : static_cast<size_t>(
            std::find_if(std::begin(cases), std::end(cases), [&](const Case& c) { return name == c.name; })->frames);
        // The frame reader gives a still picture as a single frame, while the table and the
        // offered picture have no frames for it. One frame is therefore counted as 0.
        QCOMPARE(expectedFrames.size() > 1 ? expectedFrames.size() : size_t(0), count);

        QMimeData pasted, dropped;
        // A 1 x 1 image that matches none of the cases, so taking it instead of the bytes would
        // fail the comparison.
        pasted.setImageData(ImageFromRows({"#"}));  // what Qt would have made of it
        pasted.setData(name.endsWith(".ppm") ? "image/x-portable-anymap" : "image/gif", bytes);
        QFile file(dir.filePath(name));
        // convert has already written the GIF files into this folder under the same names, so only
        // the PPM file is still to be written.
        if (!file.exists()) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
        }
        dropped.setUrls({QUrl::fromLocalFile(dir.filePath(name))});
        // The same bytes go in once as clipboard data and once as a dropped file, and both routes
        // must give the same picture, the same frames and no refusal.
        for (const OfferedPicture& offered : {PastedPicture(&pasted), DroppedPicture(&dropped)}) {
            QVERIFY2(offered.picture && same(*offered.picture, *single), qPrintable(name));
            QCOMPARE(offered.frames.size(), count);
            for (size_t k = 0; k < offered.frames.size(); ++k) QVERIFY(same(offered.frames[k], expectedFrames[k]));
            QVERIFY(offered.refusal.empty());
        }
    }
}

// The class has Q_OBJECT and is declared in a .cpp file, so the moc output must be included after
// it. QTEST_MAIN supplies the main function and the QApplication that the widgets need.
QTEST_MAIN(PictureIntakeTest)
#include "picture_intake_test.moc"
