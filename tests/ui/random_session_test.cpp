// A long random session on the real main window: typed texts of any
// characters, Enter, focus moves, list selections, pastes of pictures and of
// text, drops, copies, closing the preview, the About window. After every
// step with no typed value pending, the listing must be the layout of the
// held bytes under the options shown, the bytes those of the canvas, and the
// size fields clamped. Seed and length: BITLOOM_SESSION_SEED, _STEPS.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRandomGenerator>
#include <QtTest>

#include "frm_sprite.h"
#include "ui_test_support.h"

using namespace bitloom;

class RandomSessionTest : public QObject {
    Q_OBJECT
private slots:
    void randomSession();
};

namespace {

QImage RandomPicture(QRandomGenerator& rng) {
    const bool big = rng.bounded(10) == 0;
    const int w = big ? 200 + rng.bounded(120) : 1 + rng.bounded(40);
    const int h = big ? 100 + rng.bounded(60) : 1 + rng.bounded(20);
    QImage image(w, h, QImage::Format_ARGB32);
    const int density = rng.bounded(256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = rng.bounded(256);
            image.setPixel(x, y, qRgba(v < density ? v / 2 : 255 - v / 4, v, 255 - v, rng.bounded(8) == 0 ? v : 255));
        }
    return image;
}

QString RandomText(QRandomGenerator& rng) {
    static const QString alphabet = QString::fromUtf8("0123456789.,+-eEdD&HhOo <>tT xyz\u00e9\u2603%$");
    QString text;
    const int length = rng.bounded(6);
    for (int i = 0; i < length; ++i) text += alphabet[rng.bounded(static_cast<int>(alphabet.size()))];
    return text;
}

// Types text the way a keyboard would, characters beyond ASCII included.
void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

}  // namespace

void RandomSessionTest::randomSession() {
    const quint32 seed = qEnvironmentVariableIsSet("BITLOOM_SESSION_SEED")
                             ? qEnvironmentVariable("BITLOOM_SESSION_SEED").toUInt() : 20261215u;
    const int steps = qEnvironmentVariableIsSet("BITLOOM_SESSION_STEPS")
                          ? qEnvironmentVariable("BITLOOM_SESSION_STEPS").toInt() : 2500;
    QRandomGenerator rng(seed);
    frmMain window;
    auto activate = [&] {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window, kPatienceMs);
    };
    window.show();
    QVERIFY(activate());
    PasteImageFromClipboard(window, RandomPicture(rng));

    QList<QWidget*> fields{window.txtClip[0], window.txtClip[1], window.txtWrapPt, window.cboRowPrefix};
    QList<QComboBox*> lists{window.cboInvert, window.cboBGColor, window.cboByteOrder, window.cboRle,
                            window.cboRadix, window.cboTxtFormat, window.cboRowPrefix};
    QWidget* dirty = nullptr;  // the field holding a typed, not yet applied value
    auto editOf = [&](QWidget* field) {
        return field == window.cboRowPrefix ? window.cboRowPrefix->lineEdit() : qobject_cast<QLineEdit*>(field);
    };
    auto focused = [&]() -> QWidget* {
        QWidget* f = QApplication::focusWidget();
        for (QWidget* field : fields)
            if (f == field || (field == window.cboRowPrefix && f == window.cboRowPrefix->lineEdit())) return field;
        return nullptr;
    };
    int checks = 0;
    for (int step = 0; step < steps; ++step) {
        const int action = rng.bounded(100);
        QString what;
        if (action < 25) {  // type into a field, focusing it first
            QWidget* field = fields[rng.bounded(static_cast<int>(fields.size()))];
            if (focused() != field) {
                field->setFocus(Qt::TabFocusReason);
                if (dirty && dirty != field) dirty = nullptr;  // leaving a field applies it
            }
            const QString before = editOf(field)->text();
            TypeText(field, RandomText(rng));
            const QString after = editOf(field)->text();
            if (field != window.cboRowPrefix && after.size() > 3)
                QVERIFY2(after.size() <= before.size(), qPrintable("typing grew a field past 3 characters: " + before + " -> " + after));
            dirty = field;
            what = "type";
        } else if (action < 40) {  // Enter in the focused field
            if (QWidget* field = focused()) {
                QTest::keyClick(QApplication::focusWidget(), rng.bounded(2) ? Qt::Key_Return : Qt::Key_Enter);
                if (dirty == field) dirty = nullptr;
            }
            what = "enter";
        } else if (action < 52) {  // a focus move by Tab or to another control
            if (rng.bounded(2))
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
            else
                (rng.bounded(2) ? window.cmdPaste : static_cast<QWidget*>(lists[rng.bounded(6)]))->setFocus(Qt::TabFocusReason);
            if (dirty && focused() != dirty) dirty = nullptr;
            what = "focus";
        } else if (action < 72) {  // a list selection
            QComboBox* list = lists[rng.bounded(static_cast<int>(lists.size()))];
            const int index = rng.bounded(list->count());
            what = QString("select %1 of list %2 (was %3, text '%4')").arg(index).arg(lists.indexOf(list))
                       .arg(list->currentIndex()).arg(list->currentText());
            // As a pick from the popup: the index is set, then activated is emitted.
            list->setCurrentIndex(index);
            emit list->activated(index);
            if (list == window.cboRowPrefix && dirty == window.cboRowPrefix) dirty = nullptr;
        } else if (action < 80) {  // paste a picture, by button or menu
            QGuiApplication::clipboard()->setImage(RandomPicture(rng));
            if (rng.bounded(2)) window.cmdPaste->click(); else window.mnuPaste->trigger();
            if (dirty == window.txtClip[0] || dirty == window.txtClip[1]) dirty = nullptr;
            what = "paste";
        } else if (action < 83) {  // paste with only text on the clipboard
            QGuiApplication::clipboard()->setText(RandomText(rng));
            CloseNextModal([&] { window.PasteImage(); });
            QVERIFY(activate());
            what = "paste text";
        } else if (action < 86) {  // drop a picture on either window
            QMimeData mime;
            mime.setImageData(RandomPicture(rng));
            QWidget* target = rng.bounded(2) ? static_cast<QWidget*>(&window) : window.Sprite();
            QVERIFY(DropOn(target, &mime));
            if (dirty == window.txtClip[0] || dirty == window.txtClip[1]) dirty = nullptr;
            what = "drop";
        } else if (action < 92) {  // copy
            window.mnuCopy->trigger();
            QCOMPARE(QGuiApplication::clipboard()->text().toUtf8().toStdString(), Listing(window));
            what = "copy";
        } else if (action < 96) {  // close the preview
            window.Sprite()->close();
            what = "close preview";
        } else {  // the About window
            CloseNextModal([&] { window.mnuAbout->trigger(); });
            QVERIFY(activate());
            what = "about";
        }

        QCOMPARE(window.lblDataSize->text(), QString("Data Size: %1 bytes").arg(window.PicData().size()));
        if (dirty) continue;
        ++checks;
        const OutputOptions shown = window.ReadOptions();
        const SpriteSize size = FixClipsTexts(shown.widthText, shown.heightText);
        QVERIFY2(size.widthText == shown.widthText && size.heightText == shown.heightText,
                 qPrintable(QString("step %1 (%2): size fields not clamped").arg(step).arg(what)));
        const std::string expected = LayoutListing(window.PicData(), ResolveOptions(shown));
        if (expected != Listing(window))
            qInfo() << "listing" << QString::fromStdString(Listing(window)).left(80) << "expected"
                    << QString::fromStdString(expected).left(80);
        QVERIFY2(expected == Listing(window),
                 qPrintable(QString("step %1 (%2): listing is not the layout of the held bytes").arg(step).arg(what)));
        EncodedSprite fresh;
        const PixelSurface& canvas = window.Sprite()->Canvas();
        (void)DumpPictureData(fresh, true, [&canvas](int x, int y) { return canvas.GetPixel(x, y); }, ResolveOptions(shown));
        QVERIFY2(fresh.Bytes() == window.PicData(),
                 qPrintable(QString("step %1 (%2): held bytes are not those of the canvas").arg(step).arg(what)));
    }
    qInfo("%d steps, %d checked with no typed value pending, seed %u", steps, checks, seed);
}

QTEST_MAIN(RandomSessionTest)
#include "random_session_test.moc"
