// The window and the converter can never disagree: the same picture and the
// same option values give the same listing, byte for byte.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "ui_test_support.h"

using namespace bitloom;

class ConvertParityTest : public QObject {
    Q_OBJECT
private slots:
    void sameListingAsTheWindow_data();
    void sameListingAsTheWindow();
};

void ConvertParityTest::sameListingAsTheWindow_data() {
    QTest::addColumn<QStringList>("args");  // converter options
    QTest::addColumn<QString>("size");      // typed into the size fields, empty for the pasted size
    QTest::addColumn<int>("invert");
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("byteOrder");
    QTest::addColumn<int>("rle");
    QTest::addColumn<int>("radix");
    QTest::addColumn<int>("notation");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("wrap");
    QTest::newRow("defaults") << QStringList{} << "" << 0 << 0 << 0 << 0 << 0 << 0 << "<t>.db<t>" << "12";
    QTest::newRow("inverted, black padding, vertical hex")
        << QStringList{"--invert", "--padding", "black", "--byte-order", "vertical", "--notation", "0FFh"} << "" << 1
        << 1 << 1 << 0 << 1 << 1 << "<t>.db<t>" << "12";
    QTest::newRow("compressed decimal, typed size, wrap 7a")
        << QStringList{"--rle", "--radix", "decimal", "--size", "300x5", "--wrap", "7a", "--prefix", "<t>dc.b<t>"}
        << "300x5" << 0 << 0 << 0 << 1 << 2 << 0 << "<t>dc.b<t>" << "7a";
    QTest::newRow("binary 0b, wrap 1") << QStringList{"--notation", "0b01010101", "--wrap", "1"} << "" << 0 << 1 << 0
                                       << 0 << 0 << 2 << "<t>.byte<t>" << "1";
}

void ConvertParityTest::sameListingAsTheWindow() {
    QFETCH(QStringList, args);
    QFETCH(QString, size);
    QFETCH(int, invert);
    QFETCH(int, padding);
    QFETCH(int, byteOrder);
    QFETCH(int, rle);
    QFETCH(int, radix);
    QFETCH(int, notation);
    QFETCH(QString, prefix);
    QFETCH(QString, wrap);
    if (prefix != "<t>.db<t>") args << "--prefix" << prefix;

    // A picture with greys on both sides of the threshold, half-transparent
    // pixels and a part beyond the import's limits.
    QImage picture(260, 21, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int grey = (x * 7 + y * 13) % 256;
            picture.setPixel(x, y, qRgba(grey, (grey * 3) % 256, 255 - grey, (x + y) % 5 == 0 ? 90 : 255));
        }
    QTemporaryDir dir;
    const QString path = dir.filePath("picture.png");
    QVERIFY(picture.save(path));

    QProcess converter;
    converter.start(BITLOOM_CONVERT, args << path);
    QVERIFY(converter.waitForFinished(20000));
    QCOMPARE(converter.exitCode(), 0);
    const QByteArray fromConverter = converter.readAllStandardOutput();

    frmMain window;
    window.cboInvert->setCurrentIndex(invert);
    window.cboBGColor->setCurrentIndex(padding);
    window.cboByteOrder->setCurrentIndex(byteOrder);
    window.cboRle->setCurrentIndex(rle);
    window.cboRadix->setCurrentIndex(radix);
    window.cboTxtFormat->setCurrentIndex(notation);
    window.cboRowPrefix->setEditText(prefix);
    QTest::keyClick(window.cboRowPrefix, Qt::Key_Return);
    window.txtWrapPt->setText(wrap);
    QTest::keyClick(window.txtWrapPt, Qt::Key_Return);
    QVERIFY(window.ImportImage(QImage(path)));
    if (!size.isEmpty()) {
        window.txtClip[0]->setText(size.section('x', 0, 0));
        window.txtClip[1]->setText(size.section('x', 1, 1));
        QTest::keyClick(window.txtClip[0], Qt::Key_Return);
    }
    QCOMPARE(QByteArray::fromStdString(Listing(window)), fromConverter);
}

QTEST_MAIN(ConvertParityTest)
#include "convert_parity_test.moc"
