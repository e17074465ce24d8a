// The main window and the About window: start-up, entry fields, options,
// copy, exit and the modal About window.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenuBar>
#include <QMimeData>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "app_style.h"
#include "frm_about.h"
#include "frm_sprite.h"
#include "ui_test_support.h"

using namespace bitloom;

namespace {

// A 16 x 2 sprite: FF 00 / F0 00 horizontally.
const QStringList kSixteenByTwo{"########........", "####............"};

// Shows the window and waits until it is active; false when it never became active.
bool ShowAndActivate(QWidget& window) {
    // qWaitForWindowActive only waits, so the window must be shown and asked to activate first.
    // Tests that check QApplication::focusWidget() depend on this, because Qt has no focus widget
    // while no window of the program is active.
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, kPatienceMs);
}

// Maps the "field" column of the Enter test to the line edit that holds the text: 0 and 1 are the
// size fields, 2 the wrap field, and any other number the editor inside the row prefix list.
QLineEdit* EditOf(frmMain& window, int field) {
    switch (field) {
        case 0: return window.txtClip[0];
        case 1: return window.txtClip[1];
        case 2: return window.txtWrapPt;
        default: return window.cboRowPrefix->lineEdit();
    }
}

// The row prefix is an editable combo box, so the widget that takes focus and keys is the box
// while the text sits in its inner line edit. The cast gives both branches of the conditional one
// type.
QWidget* FocusTargetOf(frmMain& window, int field) {
    return field == 3 ? static_cast<QWidget*>(window.cboRowPrefix) : EditOf(window, field);
}

}  // namespace

// Stands in for the desktop's browser. QDesktopServices calls the handler by the slot's name, so
// open() must stay a slot that takes one QUrl, and its name must match the string passed to
// setUrlHandler.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// Qt Test runs the private slots in the order declared and calls a slot ending in _data first to
// fill the rows of its partner. Each test builds its own frmMain, but the clipboard, the
// application style and the URL handlers belong to the whole process, so what one test leaves
// there the next one finds.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startUpState();
    void enterAppliesTheFieldAndKeepsFocus_data();
    void enterAppliesTheFieldAndKeepsFocus();
    void tabAppliesTheFieldItLeavesAndSelectsTheNext();
    void wrapFieldRewrite_data();
    void wrapFieldRewrite();
    void notationCarriesOverRadixChanges();
    void compressedBytesAreReformattedNotRepacked();
    void pickingTheSamePrefixEntryAfterEditingRestoresIt();
    void menuCopyRightAfterTypingCopiesWithoutTheTypedValue();
    void shownListingMatchesTheCopiedText();
    void copyReplacesAClipboardImage();
    void exitAndCloseEndTheProgram();
    void controlsAreNamedByTheirLabels();
    void longestTextsFitTheirControls();
    void aboutIsModalCentredAndClosedByEnterOnly();
    void theProgramsStyleDrawsAsTheStyleItWraps();
    void openAPictureFileAndSaveTheListing();
};

void MainWindowTest::startUpState() {
    frmMain window;
    QVERIFY(ShowAndActivate(window));
    QCOMPARE(window.txtClip[0]->text(), QString("1"));
    QCOMPARE(window.txtClip[1]->text(), QString("1"));
    QCOMPARE(window.txtWrapPt->text(), QString("12"));
    QCOMPARE(Listing(window), std::string("\t.db\t%00000000\r\n"));
    QCOMPARE(window.lblDataSize->text(), QString("Data Size: 1 bytes"));
    for (QComboBox* list : {window.cboInvert, window.cboBGColor, window.cboByteOrder, window.cboRle,
                            window.cboRadix, window.cboTxtFormat, window.cboRowPrefix})
        QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(window.cboTxtFormat->count(), 3);
    QCOMPARE(window.cboTxtFormat->currentText(), QString("%01010101"));
    QCOMPARE(window.cboRowPrefix->currentText(), QString("<t>.db<t>"));
    QCOMPARE(QApplication::focusWidget(), window.cmdPaste);
    QVERIFY(window.Sprite()->isVisible());
    QCOMPARE(window.Sprite()->windowTitle(), QString("Preview"));
    QCOMPARE(window.Sprite()->size(), QSize(240, 128));
    QCOMPARE(window.centralWidget()->size(), QSize(523, 332));
    // The listing already holds one zero byte, yet the canvas still has its background at the
    // first pixel: nothing is drawn before an import.
    QCOMPARE(window.Sprite()->Canvas().GetPixel(0, 0), kPreviewBackColour);
}

void MainWindowTest::enterAppliesTheFieldAndKeepsFocus_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("listing");
    // The picture is 16 x 2, so a width of 8 keeps the first byte of each row: FF from the first,
    // F0 from the second.
    QTest::newRow("width") << 0 << "8" << "8" << "\t.db\t$FF\r\n\t.db\t$F0\r\n";
    // A height of 0 is raised to 1, in the field as well as in the data, which leaves the first
    // row only.
    QTest::newRow("height") << 1 << "0" << "1" << "\t.db\t$FF,$00\r\n";
    // One element to a line turns two rows of two bytes into four lines.
    QTest::newRow("wrap") << 2 << "1" << "1" << "\t.db\t$FF\r\n\t.db\t$00\r\n\t.db\t$F0\r\n\t.db\t$00\r\n";
    // Each <t> in the prefix comes out as a tab in the listing, while the field goes on showing
    // <t>.
    QTest::newRow("row prefix") << 3 << "<t>.byte<t>" << "<t>.byte<t>" << "\t.byte\t$FF,$00\r\n\t.byte\t$F0,$00\r\n";
}

void MainWindowTest::enterAppliesTheFieldAndKeepsFocus() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, listing);
    frmMain window;
    QVERIFY(ShowAndActivate(window));
    window.cboRadix->setCurrentIndex(1);
    PasteImageFromClipboard(window, ImageFromRows(kSixteenByTwo));
    QWidget* target = FocusTargetOf(window, field);
    // A QLineEdit selects its text when focus arrives with the Tab reason, not with the default
    // reason of setFocus(). The typed text has to replace the old one, not be added to it.
    target->setFocus(Qt::TabFocusReason);
    QLineEdit* edit = EditOf(window, field);
    QCOMPARE(edit->selectedText(), edit->text());  // select-on-focus: typing replaces it
    QTest::keyClicks(target, typed);
    QCOMPARE(edit->text(), typed);
    // Typing alone leaves the listing as it was; the value takes effect with the key press that
    // follows.
    QCOMPARE(QString::fromStdString(Listing(window)), QString("\t.db\t$FF,$00\r\n\t.db\t$F0,$00\r\n"));
    // Qt reports the main Return key and the keypad's Enter as two different keys, so the test
    // presses one here and the other at the end.
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(QString::fromStdString(Listing(window)), listing);
    // A widget with a focus proxy hands its focus on, and focusWidget() then names the proxy
    // instead of the widget itself.
    QCOMPARE(QApplication::focusWidget(), target->focusProxy() ? target->focusProxy() : target);
    QCOMPARE(window.cboRowPrefix->count(), 3);  // Enter never adds an entry
    QTest::keyClick(target, Qt::Key_Enter);  // again: the same result
    QCOMPARE(QString::fromStdString(Listing(window)), listing);
}

// Typing 8 over the width of 16 and pressing Tab must apply the 8 with no Enter: the data shrinks
// to FF, F0. The height field then has its "2" selected, ready to be typed over.
void MainWindowTest::tabAppliesTheFieldItLeavesAndSelectsTheNext() {
    frmMain window;
    QVERIFY(ShowAndActivate(window));
    PasteImageFromClipboard(window, ImageFromRows(kSixteenByTwo));
    window.txtClip[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(window.txtClip[0], "8");
    QTest::keyClick(window.txtClip[0], Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), window.txtClip[1]);
    QCOMPARE(window.PicData(), (ByteString{0xFF, 0xF0}));
    QCOMPARE(window.txtClip[1]->selectedText(), QString("2"));
    // The focus order runs through every control and back to the first.
    const QList<QWidget*> order{window.txtClip[1], window.cboInvert, window.cboBGColor, window.cboByteOrder,
                                window.cboRle, window.cboRadix, window.cboTxtFormat, window.cboRowPrefix,
                                window.txtWrapPt, window.cmdCopy, window.txtPreview, window.cmdPaste};
    // order[0] has the focus already, so step i is the i-th Tab press. The last one lands on
    // cmdPaste, the control that is focused at start-up.
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // For an editable combo box Qt may report the inner line edit as the focus widget, so a
        // parent that matches counts too.
        QVERIFY2(focus == order[i] || focus->parentWidget() == order[i],
                 qPrintable(QString("step %1: %2").arg(i).arg(focus->metaObject()->className())));
        if (order[i] == window.cboRowPrefix)
            QCOMPARE(window.cboRowPrefix->lineEdit()->selectedText(), QString("<t>.db<t>"));
    }
}

// The row has 16 elements, so a limit of 12 gives 2 lines (12 + 4), 7 gives 3 (7 + 7 + 2) and 100
// gives 1. Limits of 0, 0.5 and -3 do not wrap at all and give 1 line. The number is read from the
// front of the text: "7a" counts as 7, and "abc" or nothing as 0.
void MainWindowTest::wrapFieldRewrite_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("rewritten");
    QTest::addColumn<int>("lines");  // lines of a 16-element row
    QTest::newRow("12") << "12" << "12" << 2;
    QTest::newRow("007") << "007" << "7" << 3;
    QTest::newRow("7a") << "7a" << "7" << 3;
    QTest::newRow("abc") << "abc" << "0" << 1;
    QTest::newRow("empty") << "" << "0" << 1;
    QTest::newRow(".5") << ".5" << "0.5" << 1;
    QTest::newRow("1e2") << "1e2" << "100" << 1;
    // The &H prefix marks a hexadecimal number: C is 12, which wraps as the row "12" does.
    QTest::newRow("&HC") << "&HC" << "12" << 2;
    QTest::newRow("-3") << "-3" << "-3" << 1;
    QTest::newRow("-.5 grows past 3 characters") << "-.5" << "-0.5" << 1;
}

void MainWindowTest::wrapFieldRewrite() {
    QFETCH(QString, typed);
    QFETCH(QString, rewritten);
    QFETCH(int, lines);
    frmMain window;
    QVERIFY(ShowAndActivate(window));
    // 128 black pixels make 16 bytes, the 16 elements that the expected line counts are worked out
    // from.
    PasteImageFromClipboard(window, ImageFromRows({QString(128, '#')}));
    window.txtWrapPt->setFocus(Qt::TabFocusReason);
    // Focus by Tab has selected the old text, so Delete empties the field. The row "empty" needs
    // this, since typing nothing would leave the old 12 in place.
    QTest::keyClick(window.txtWrapPt, Qt::Key_Delete);
    QTest::keyClicks(window.txtWrapPt, typed);
    window.cmdPaste->setFocus(Qt::TabFocusReason);  // LostFocus applies it
    QCOMPARE(window.txtWrapPt->text(), rewritten);
    // Each line of the listing ends in \r\n, so counting the pairs counts the lines.
    QCOMPARE(static_cast<int>(QString::fromStdString(Listing(window)).count("\r\n")), lines);
}

// The pixels read 10011010, which is 128 + 16 + 8 + 2 = 154. Changing the radix keeps the position
// in the notation list where the new radix has one, and the listing must follow both lists.
void MainWindowTest::notationCarriesOverRadixChanges() {
    frmMain window;
    PasteImageFromClipboard(window, ImageFromRows({"#..##.#."}));  // 154
    struct Step { int radix, notation; const char* listing; };
    window.cboTxtFormat->setCurrentIndex(1);
    QCOMPARE(Listing(window), std::string("\t.db\t10011010b\r\n"));
    // The suffix notation (index 1) survives the change from binary to hexadecimal: 10011010b
    // becomes 09Ah. Decimal falls back to index 0, and from there the return to hexadecimal stays
    // at 0, so the earlier choice is not remembered.
    const Step steps[] = {{1, 1, "\t.db\t09Ah\r\n"}, {2, 0, "\t.db\t154\r\n"}, {1, 0, "\t.db\t$9A\r\n"},
                          {0, 0, "\t.db\t%10011010\r\n"}};
    for (const Step& step : steps) {
        window.cboRadix->setCurrentIndex(step.radix);
        QCOMPARE(window.cboTxtFormat->currentIndex(), step.notation);
        QCOMPARE(Listing(window), std::string(step.listing));
    }
    // The third notation carries over as well: index 2 in binary leads to index 2 in hexadecimal,
    // the 0x form.
    window.cboTxtFormat->setCurrentIndex(2);
    window.cboRadix->setCurrentIndex(1);
    QCOMPARE(window.cboTxtFormat->currentText(), QString("0xFF"));
    QCOMPARE(window.ByteToText(154), std::string("0x9A"));  // the element text follows the lists
    QCOMPARE(window.cboTxtFormat->count(), 3);
}

// 64 x 2 white pixels are 16 zero bytes, which compression turns into three. A change of radix has
// to print the same three in the new base (145, 0, 16 as $91, $00, $10), and turning compression
// off must bring back all 16 bytes.
void MainWindowTest::compressedBytesAreReformattedNotRepacked() {
    frmMain window;
    window.cboRle->setCurrentIndex(1);
    window.cboRadix->setCurrentIndex(2);
    QImage blank(64, 2, QImage::Format_RGB32);
    blank.fill(Qt::white);
    PasteImageFromClipboard(window, blank);
    QCOMPARE(Listing(window), std::string("\t.db\t145,0,16\r\n"));
    QCOMPARE(window.lblDataSize->text(), QString("Data Size: 3 bytes"));
    window.cboRadix->setCurrentIndex(1);
    QCOMPARE(Listing(window), std::string("\t.db\t$91,$00,$10\r\n"));
    window.cboRle->setCurrentIndex(0);
    QCOMPARE(window.lblDataSize->text(), QString("Data Size: 16 bytes"));
}

void MainWindowTest::pickingTheSamePrefixEntryAfterEditingRestoresIt() {
    frmMain window;
    window.cboRowPrefix->setEditText("xx");
    QTest::keyClick(window.cboRowPrefix, Qt::Key_Return);
    QCOMPARE(Listing(window), std::string("xx%00000000\r\n"));
    // The user picks "<t>.db<t>" again: the popup sets the index, then emits activated.
    window.cboRowPrefix->setCurrentIndex(0);
    // Setting the index that is already current emits no change signal, and Qt emits activated
    // only when a user picks an entry, so the test emits it itself. Without handling of that
    // signal the typed "xx" would stay.
    emit window.cboRowPrefix->activated(0);
    QCOMPARE(window.cboRowPrefix->currentText(), QString("<t>.db<t>"));
    QCOMPARE(Listing(window), std::string("\t.db\t%00000000\r\n"));
    // Moving to a different entry applies through the index change alone; no activated signal is
    // emitted here.
    window.cboRowPrefix->setCurrentIndex(2);
    QCOMPARE(Listing(window), std::string("\tdc.b\t%00000000\r\n"));
}

// Opening the menu must not count as leaving the field. The "1" stays pending, the copy gives the
// listing from before it was typed, and only Return applies it: 32 pixels are 4 bytes, so one to a
// line gives 4 lines.
void MainWindowTest::menuCopyRightAfterTypingCopiesWithoutTheTypedValue() {
    frmMain window;
    QVERIFY(ShowAndActivate(window));
    PasteImageFromClipboard(window, ImageFromRows({QString(32, '#')}));
    const std::string before = Listing(window);
    window.txtWrapPt->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(window.txtWrapPt, "1");
    QTest::keyClick(&window, Qt::Key_M, Qt::AltModifier);
    // The menu may open or close only after further events are handled, so the test polls its
    // state instead of checking once.
    QTRY_VERIFY_WITH_TIMEOUT(window.mnuMenu->isVisible(), kPatienceMs);
    QTest::keyClick(window.mnuMenu, Qt::Key_C);
    QTRY_VERIFY_WITH_TIMEOUT(!window.mnuMenu->isVisible(), kPatienceMs);
    QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), before);
    QCOMPARE(window.txtWrapPt->text(), QString("1"));  // typed, not yet applied
    QTest::keyClick(window.txtWrapPt, Qt::Key_Return);
    QCOMPARE(QString::fromStdString(Listing(window)).count("\r\n"), 4);
}

void MainWindowTest::shownListingMatchesTheCopiedText() {
    frmMain window;
    // The prefixes cover tabs, a character outside ASCII and an empty prefix.
    for (const QString& prefix : {QString("<t>.db<t>"), QString::fromUtf8("<t>d\u00e9f<t>"), QString()}) {
        window.cboRowPrefix->setEditText(prefix);
        QTest::keyClick(window.cboRowPrefix, Qt::Key_Return);
        window.cmdCopy->click();
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY(copied.endsWith("\r\n"));
        QString expected = copied;
        // The preview's plain text has bare \n between its lines and none at the end, so the
        // copied text loses its \r characters and then its last \n before the two are compared.
        expected.remove('\r');
        expected.chop(1);
        QCOMPARE(window.txtPreview->toPlainText(), expected);
        // The clipboard holds Unicode text and Listing gives bytes, so the copied text is turned
        // into UTF-8 first. The prefix with the accented letter is the one that would show a
        // difference.
        QCOMPARE(copied.toUtf8().toStdString(), Listing(window));
    }
}

// Copying text must replace the whole clipboard content. If the old image stayed beside the text,
// the paste at the end would import it instead of warning.
void MainWindowTest::copyReplacesAClipboardImage() {
    frmMain window;
    QGuiApplication::clipboard()->setImage(ImageFromRows({"#."}));
    QTest::mouseClick(window.cmdCopy, Qt::LeftButton);
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    QVERIFY(!mime->hasImage());
    QCOMPARE(mime->text(), QString("\t.db\t%00000000\r\n"));
    QCOMPARE(CloseNextModal([&] { window.mnuPaste->trigger(); }),
             QString("Clipboard does not contain a bitmap.|Error|warning"));
}

// Both ways out, with a typed value still pending in the wrap field, must call onEndProgram
// exactly once and hide the preview along with the main window.
void MainWindowTest::exitAndCloseEndTheProgram() {
    for (bool viaMenu : {true, false}) {
        frmMain window;
        QVERIFY(ShowAndActivate(window));
        int ended = 0;
        window.onEndProgram = [&] { ++ended; };
        window.txtWrapPt->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(window.txtWrapPt, "5");
        if (viaMenu)
            window.mnuExit->trigger();
        else
            window.close();
        QCOMPARE(ended, 1);
        QVERIFY(window.Ended());
        QVERIFY(!window.isVisible());
        QVERIFY(!window.Sprite()->isVisible());
    }
}

void MainWindowTest::aboutIsModalCentredAndClosedByEnterOnly() {
    frmMain window;
    QVERIFY(ShowAndActivate(window));
    window.move(130, 90);
    // The window system may carry out a move later, so the test waits for the position before the
    // About window is centred on it.
    QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry().topLeft(), QPoint(130, 90), kPatienceMs);
    UrlCatcher catcher;
    // Both schemes go to the catcher, so a click on the link opens no browser.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    QDesktopServices::setUrlHandler("http", &catcher, "open");

    // A QVERIFY that fails inside the lambda returns from the lambda only. The flag shows the
    // outer test that the checks ran to their end.
    bool checked = false;
    // Triggering the menu entry blocks until the About window closes, so the checks must be
    // scheduled beforehand and run from the dialog's own event loop.
    QTimer::singleShot(50, [&] {
        auto* about = qobject_cast<frmAbout*>(QApplication::activeModalWidget());
        QVERIFY(about);
        QVERIFY(about->isModal());
        QCOMPARE(about->size(), QSize(346, 201));
        // Centres are whole pixels, so odd and even sizes can differ by one from rounding.
        QVERIFY(qAbs(about->frameGeometry().center().x() - window.frameGeometry().center().x()) <= 1);
        QVERIFY(qAbs(about->frameGeometry().center().y() - window.frameGeometry().center().y()) <= 1);
        QCOMPARE(QApplication::focusWidget(), about->cmdOk);
        QCOMPARE(about->Label1->text(), QString("Bitloom"));
        QCOMPARE(about->Label2->text(), QString("Version 1.0"));
        QTest::mouseClick(about->lblUrl, Qt::LeftButton);
        QTest::mouseClick(about->lblUrl, Qt::LeftButton);
        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls.front(), QUrl(frmAbout::UrlText()));
        QTest::keyClick(about, Qt::Key_Escape);
        QVERIFY(about->isVisible());
        checked = true;
        // This has to come last: it closes the window and lets the blocked trigger() return.
        QTest::keyClick(about->cmdOk, Qt::Key_Return);
    });
    window.mnuAbout->trigger();  // returns when the About window has closed
    QVERIFY(checked);
    QVERIFY(!QApplication::activeModalWidget());
    // The handlers are process-wide while catcher is a local object, so they must be removed
    // before it goes out of scope.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
}

void MainWindowTest::controlsAreNamedByTheirLabels() {
    frmMain window;
    QVERIFY(ShowAndActivate(window));
    // Asks for the name through Qt's accessibility interface, the way a screen reader gets it.
    const auto name = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    QCOMPARE(name(window.txtClip[0]), QString("Sprite Size: width"));
    QCOMPARE(name(window.txtClip[1]), QString("Sprite Size: height"));  // not the "x" between the fields
    QCOMPARE(name(window.txtWrapPt), QString("Maximum Elements / Line:"));
    QCOMPARE(name(window.txtPreview), QString("Listing"));  // what it is, not the frame "Output"
}

void MainWindowTest::longestTextsFitTheirControls() {
    frmMain window;
    QVERIFY(ShowAndActivate(window));
    // Every entry of every list fits the list's text box.
    for (QComboBox* list : {window.cboInvert, window.cboBGColor, window.cboByteOrder, window.cboRle,
                            window.cboRadix, window.cboTxtFormat}) {
        // The style works out the text box from this option, so it needs the list's state, font
        // and real rectangle. Otherwise the measured width would not be that of the list on
        // screen.
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.rect = list->rect();
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        for (int i = 0; i < list->count(); ++i)
            QVERIFY2(QFontMetricsF(list->font()).horizontalAdvance(list->itemText(i)) <= field.width() - 2,
                     qPrintable(list->itemText(i)));
    }
    // The colon of "Maximum Elements / Line:" keeps clear of its field.
    QLabel* wrapLabel = nullptr;
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->text() == "Maximum Elements / Line:") wrapLabel = label;
    QVERIFY(wrapLabel);
    // The right end of the drawn text: the label's position, its inner margin and the text's
    // width. The label's own right edge would not do, since a label can be wider or narrower than
    // its text.
    const qreal textRight = wrapLabel->x() + wrapLabel->contentsRect().x() +
                            QFontMetricsF(wrapLabel->font()).horizontalAdvance(wrapLabel->text());
    QVERIFY2(textRight <= window.txtWrapPt->x() - 2, qPrintable(QString::number(textRight)));
    // The "x" between the size fields is as large as its text in its own face.
    QCOMPARE(window.Label4->size(), window.Label4->sizeHint());
    QCOMPARE(window.Label4->pos(), QPoint(128, 48));
}

QTEST_MAIN(MainWindowTest)
void MainWindowTest::theProgramsStyleDrawsAsTheStyleItWraps() {
    // The name must be read before AppStyle is installed. It serves to create a separate plain
    // style to compare with, and at the end to put the application's style back.
    const QString key = QApplication::style()->name();
    std::unique_ptr<QStyle> plain(QStyleFactory::create(key));
    QApplication::setStyle(new AppStyle);
    // Compares the pixels at three sizes, enabled and disabled. The null check matters because two
    // icons that draw nothing would match as well.
    const auto same = [&](const QIcon& icon, QStyle::StandardPixmap which) {
        const QIcon expected = plain->standardIcon(which);
        for (int size : {8, 16, 32})
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                if (icon.pixmap(size, mode).toImage() != expected.pixmap(size, mode).toImage()) return false;
        return !icon.isNull() && icon.availableSizes() == expected.availableSizes();
    };
    // The icon made on first use is the style's own, in the menu bar's overflow button too.
    for (QStyle::StandardPixmap which : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_DialogOkButton})
        QVERIFY(same(QApplication::style()->standardIcon(which), which));
    {
        // The inner block destroys the window before the style is changed back, so its menu bar
        // lives under AppStyle only.
        frmMain window;
        QToolButton* overflow = window.menuBar()->findChild<QToolButton*>();
        QVERIFY(overflow);
        QVERIFY(same(overflow->icon(), QStyle::SP_ToolBarHorizontalExtensionButton));
    }
    QApplication::setStyle(key);
}

// A picture file opened from the menu (Ctrl+O) imports as a paste of the
// picture does; one that cannot be read changes nothing and says so. The
// listing saved (Ctrl+S) is the text Copy Text copies; a file that cannot be
// written is said so.
void MainWindowTest::openAPictureFileAndSaveTheListing() {
    QCOMPARE(QKeySequence(QKeySequence::Open), QKeySequence("Ctrl+O"));
    QTemporaryDir dir;
    const QString picture = dir.filePath("ship.png");
    QVERIFY(ImageFromRows(kSixteenByTwo).save(picture));
    frmMain window;
    QCOMPARE(window.mnuOpen->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(window.mnuSave->shortcut(), QKeySequence(QKeySequence::Save));
    QVERIFY(window.OpenPicture(picture));
    const std::string opened = Listing(window);
    QCOMPARE(opened, std::string("\t.db\t%11111111,%00000000\r\n\t.db\t%11110000,%00000000\r\n"));
    QCOMPARE(window.txtClip[0]->text(), QString("16"));

    // The name ends in .png but the content is plain text, so the refusal has to come from the
    // bytes, not from the extension.
    QFile text(dir.filePath("notes.png"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all");
    text.close();
    bool refused = true;
    const QString seen = CloseNextModal([&] { refused = !window.OpenPicture(text.fileName()); });
    QVERIFY(refused);
    // The message starts with the bare file name, not with the whole path.
    QVERIFY2(seen.startsWith("notes.png: "), qPrintable(seen));
    QCOMPARE(Listing(window), opened);

    const QString saved = dir.filePath("ship.asm");
    QVERIFY(window.SaveListing(saved));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is opened without text mode, so the comparison covers the \r\n line ends byte for
    // byte.
    QCOMPARE(file.readAll(), QByteArray::fromStdString(opened));
    window.CopyListing();
    QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), opened);
    bool failed = false;
    // A folder that does not exist makes the write fail whatever rights the test runs with, which
    // a read-only file would not do for root.
    const QString why = CloseNextModal([&] { failed = !window.SaveListing(dir.filePath("no such folder/ship.asm")); });
    QVERIFY(failed);
    QVERIFY2(why.startsWith("ship.asm: "), qPrintable(why));
}

#include "main_window_test.moc"
