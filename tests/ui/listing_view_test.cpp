// The listing box: selections by mouse and keys, what a copy puts on the
// clipboard, read-only keys, scrolling through very long listings, UTF-8 row
// prefixes, replacement of the text, the context menu and accessibility;
// habits compared with a read-only QPlainTextEdit where both have them.
#include <QAccessible>
#include <functional>
#include <memory>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include "limited_line_edit.h"
#include "listing_view.h"
#include "ui_test_support.h"

using namespace bitloom;

namespace {

// The tests lean on these byte offsets: the first line is bytes 0 to 13, with $01 at 5, the comma
// at 8, $02 at 9 and CR LF at 12. The second line starts at 14, with $03 at 19 and CR LF at 22.
// The size is 24, and since the text ends in a line end, an empty third line starts at 24.
const std::string kTwoLines = "\t.db\t$01,$02\r\n\t.db\t$03\r\n";

// A listing of `lines` lines of one element each; the last holds $AB.
std::string LongListing(int lines) {
    // Each line takes 10 bytes: two tabs, ".db", three characters of value and CR LF. The reserve
    // is therefore exact, and 124875 lines make 1248750 bytes without the string growing on the
    // way.
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 10);
    // Runs lines - 1 times, because the line with $AB is added after the loop. $AB thus occurs
    // once, at the very end, and a search for it can't hit another line.
    for (int i = 0; i + 1 < lines; ++i) text += "\t.db\t$00\r\n";
    text += "\t.db\t$AB\r\n";
    return text;
}

// A listing box in a small window of fixed size and font, so that line height, page length and the
// need to scroll don't depend on the desktop's defaults. The caret starts at the beginning of the
// text, which the key sequences in the tests count on.
struct ShownView {
    ListingView view;
    explicit ShownView(const std::string& text) {
        QFont font("DejaVu Sans Mono");
        font.setPixelSize(10);
        view.setFont(font);
        view.resize(300, 240);
        view.SetListing(text);
        view.show();
        view.activateWindow();
        view.setFocus();
    }
    // Waits for the window system to activate the window. It returns false once the patience runs
    // out, so callers wrap it in QVERIFY and stop there instead of failing later on keys or focus.
    bool Active() { return QTest::qWaitForWindowActive(&view, kPatienceMs); }
};

// A read-only QPlainTextEdit that, like the listing box, selects by keys too;
// the reference for the habits both share.
struct ShownPlainText {
    QPlainTextEdit edit;
    explicit ShownPlainText(const std::string& text) {
        QFont font("DejaVu Sans Mono");
        font.setPixelSize(10);
        edit.setFont(font);
        edit.setReadOnly(true);
        edit.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        edit.setLineWrapMode(QPlainTextEdit::NoWrap);
        edit.resize(300, 240);
        // The document holds line ends as paragraph breaks, so the CRs go here and Selected() puts
        // CR LF back. Positions in this box therefore count one character for a line end where the
        // listing has two bytes.
        edit.setPlainText(QString::fromStdString(text).remove('\r'));
        edit.show();
        edit.activateWindow();
        edit.setFocus();
    }
    bool Active() { return QTest::qWaitForWindowActive(&edit, kPatienceMs); }
    // The selection with line ends as the listing box has them.
    std::string Selected() const {
        // QTextCursor::selectedText() gives U+2029 for each paragraph break. Turning it into CR LF
        // makes the result comparable byte for byte with SelectedText() of the listing box.
        return edit.textCursor().selectedText().replace(QChar(0x2029), "\r\n").toStdString();
    }
};

// Runs open, which opens a popup menu; returns where the menu appeared, and closes it.
QPoint MenuPositionAfter(const std::function<void()>& open) {
    // (-1, -1) stands for "no menu seen yet". If no menu appears in time it is also what the
    // caller gets, and the comparison with the caret's position then fails.
    QPoint seen(-1, -1);
    QTimer timer;
    timer.setInterval(10);
    // Polling from a timer works whether open() returns at once or stays inside the menu's own
    // event loop until the menu closes. In the second case no line after open() could run to close
    // the menu.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        // Stopped before anything else, so that a later tick can't act on the same menu again.
        timer.stop();
        seen = menu->pos();
        menu->close();
    });
    // Has to start before open(), which may not return until the timer has closed the menu.
    timer.start();
    open();
    (void)QTest::qWaitFor([&] { return seen != QPoint(-1, -1); }, kPatienceMs);
    return seen;
}

// The clipboard's plain text as the listing's bytes.
std::string ClipboardBytes() { return QGuiApplication::clipboard()->text().toUtf8().toStdString(); }

using Keys = QList<QPair<int, Qt::KeyboardModifiers>>;

// Sends a context menu event to target and, once the menu is open, triggers
// its entry named `entry`; returns the texts of the menu's entries.
QStringList UseContextMenu(QWidget* target, const QString& entry) {
    // Filled from the timer's handler, and being non-empty is also the sign that the menu was
    // handled. The wait after sending the event ends on it.
    QStringList entries;
    QTimer timer;
    timer.setInterval(10);
    // As in MenuPositionAfter, the timer reaches the menu even while the menu runs its own event
    // loop inside sendEvent.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        timer.stop();
        // The texts are collected before the entry is triggered, since triggering may change the
        // menu. They are taken whole, with their "&" and whatever follows a tab, and separators
        // are left out.
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) entries << action->text();
        // The whole text has to be equal, so "Copy" would not find "&Copy". An entry that is
        // missing or disabled leads to no action: QAction::trigger() does nothing for a disabled
        // one, though its text is still in the returned list.
        for (QAction* action : menu->actions())
            if (action->text() == entry) action->trigger();
        menu->close();
    });
    timer.start();
    // The event carries the same point twice, once in the target's coordinates and once in the
    // screen's. Both must name the same place, because a handler may use either one.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &event);
    (void)QTest::qWaitFor([&] { return !entries.isEmpty(); }, kPatienceMs);  // an empty list fails the caller
    return entries;
}

}  // namespace

// QtTest runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name without the suffix, which then runs once per
// row. A new test needs its slot declared here to be found.
class ListingViewTest : public QObject {
    Q_OBJECT
private slots:
    void keySelectionsCopyExactBytes_data();
    void keySelectionsCopyExactBytes();
    void mouseSelections();
    void readOnlyKeysChangeNothing();
    void scrollsToTheLastLineOfAVeryLongListing();
    void utf8PrefixIsOneCharacterPerCodePoint();
    void longListingReplacedByAShortOne();
    void contextMenuOffersCopyAndSelectAll();
    void accessibleTextAndSelection();
    void accessibleEventsForCaretAndNewText();
    void selectionsBecomeThePrimarySelection_data();
    void selectionsBecomeThePrimarySelection();
    void dragHeldBelowKeepsScrolling();
    void pageKeysMoveAWholePageAfterAChangeOfDirection();
    void keyboardContextMenuOpensAtTheCaret();
    void caretBlinks();
    void glyphsFromAnotherFontLineUpWithTheText();
    void everyFontChangeReachesTheCell();
    void limitedFieldPasteInsertsWhatFits_data();
    void limitedFieldPasteInsertsWhatFits();
    void limitedFieldContextMenuPasteInsertsWhatFits();
};

// Each row starts with the caret at offset 0 and nothing selected. The expected bytes are what
// both SelectedText() and the clipboard must hold after the keys; an empty value means that
// nothing is selected at the end.
void ListingViewTest::keySelectionsCopyExactBytes_data() {
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QByteArray>("copied");
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier, none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("Ctrl+A: all, with the last CR LF") << Keys{{Qt::Key_A, ctrl}} << QByteArray(kTwoLines.c_str());
    QTest::newRow("Shift+Down: the first line and its CR LF")
        << Keys{{Qt::Key_Down, shift}} << QByteArray("\t.db\t$01,$02\r\n");
    QTest::newRow("Shift+End: the first line without its end") << Keys{{Qt::Key_End, shift}}
                                                               << QByteArray("\t.db\t$01,$02");
    // The caret steps over CR LF as one unit. End puts it at 12 and one Shift+Right takes it to
    // 14, so no key can leave it between the two bytes.
    QTest::newRow("End, Shift+Right: the line end alone")
        << Keys{{Qt::Key_End, none}, {Qt::Key_Right, shift}} << QByteArray("\r\n");
    QTest::newRow("Ctrl+End, Shift+Left: the last line end")
        << Keys{{Qt::Key_End, ctrl}, {Qt::Key_Left, shift}} << QByteArray("\r\n");
    // Ctrl+End goes to offset 24, column 0 of the empty third line. One line up at column 0 is
    // offset 14, so the selection is bytes 14 to 23, the whole second line.
    QTest::newRow("Ctrl+End, Shift+Up: the last line")
        << Keys{{Qt::Key_End, ctrl}, {Qt::Key_Up, shift}} << QByteArray("\t.db\t$03\r\n");
    // A tab counts as one step however wide it is drawn. Five steps pass the tab, ".db" and the
    // tab to offset 5, and three more with Shift select 5 to 8.
    QTest::newRow("Right x5, Shift+Right x3: one value")
        << Keys{{Qt::Key_Right, none}, {Qt::Key_Right, none}, {Qt::Key_Right, none}, {Qt::Key_Right, none},
                {Qt::Key_Right, none}, {Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_Right, shift}}
        << QByteArray("$01");
    QTest::newRow("Shift+PageDown: to the end") << Keys{{Qt::Key_PageDown, shift}} << QByteArray(kTwoLines.c_str());
    // Two word steps lead from 0 to 5, the start of $01. The third takes the comma along and stops
    // at 9, where $02 starts.
    QTest::newRow("Ctrl+Right x2, Ctrl+Shift+Right: a value and its comma")
        << Keys{{Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl}, {Qt::Key_Right, ctrl | shift}} << QByteArray("$01,");
    QTest::newRow("Ctrl+End, Ctrl+Shift+Left: the last value and its line end")
        << Keys{{Qt::Key_End, ctrl}, {Qt::Key_Left, ctrl | shift}} << QByteArray("$03\r\n");
    QTest::newRow("a move without Shift drops the selection")
        << Keys{{Qt::Key_A, ctrl}, {Qt::Key_Home, ctrl}} << QByteArray();
}

void ListingViewTest::keySelectionsCopyExactBytes() {
    QFETCH(Keys, keys);
    QFETCH(QByteArray, copied);
    ShownView shown(kTwoLines);
    QVERIFY(shown.Active());
    // A known text on the clipboard shows whether Ctrl+C wrote to it. With nothing selected the
    // copy must leave "before" there rather than empty the clipboard.
    QGuiApplication::clipboard()->setText("before");
    for (const auto& [key, modifiers] : keys) QTest::keyClick(&shown.view, static_cast<Qt::Key>(key), modifiers);
    QCOMPARE(QByteArray::fromStdString(shown.view.SelectedText()), copied);
    QTest::keyClick(&shown.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QByteArray::fromStdString(ClipboardBytes()), copied.isEmpty() ? QByteArray("before") : copied);
}

void ListingViewTest::mouseSelections() {
    ShownView shown(kTwoLines);
    QVERIFY(shown.Active());
    QWidget* viewport = shown.view.viewport();
    // Offsets 5 and 19. Adding 3 gives the position just after a value, 8 or 22. The small shift
    // added to each point moves the click inside the character cell, off its left and top edges.
    const size_t value01 = kTwoLines.find("$01"), value03 = kTwoLines.find("$03");
    // Drag from the start of "$01" to the end of "$03".
    QTest::mousePress(viewport, Qt::LeftButton, {}, shown.view.PointOf(value01) + QPoint(1, 4));
    QTest::mouseMove(viewport, shown.view.PointOf(value03 + 3) + QPoint(1, 4));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, shown.view.PointOf(value03 + 3) + QPoint(1, 4));
    // The selection runs from 5 up to 22, which is 17 bytes: "$01,$02", the CR LF in the middle
    // and the second line up to its CR.
    QCOMPARE(shown.view.SelectedText(), kTwoLines.substr(value01, value03 + 3 - value01));
    // Shift+click extends from the same anchor.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, shown.view.PointOf(value01 + 3) + QPoint(1, 4));
    // The drag's anchor at 5 has to outlive the release of the button. Only the far end moves,
    // from 22 back to 8.
    QCOMPARE(shown.view.SelectedText(), std::string("$01"));
    // A double-click selects the value under the pointer.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, shown.view.PointOf(kTwoLines.find("$02") + 1) + QPoint(1, 4));
    QCOMPARE(shown.view.SelectedText(), std::string("$02"));
    QTest::keyClick(&shown.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(ClipboardBytes(), std::string("$02"));
    // A third click selects the line with its line end, as a plain text box does.
    const QPoint onValue = shown.view.PointOf(kTwoLines.find("$02") + 1) + QPoint(1, 4);
    // A third click counts only right after a double-click at the same place, so the double-click
    // is repeated here. The copy in between must not be the start of the sequence.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, onValue);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onValue);
    QCOMPARE(shown.view.SelectedText(), std::string("\t.db\t$01,$02\r\n"));
    ShownPlainText plain(kTwoLines);
    QVERIFY(plain.Active());
    QTextCursor at(plain.edit.document());
    // Without the CRs "$02" still starts at 9, since no line end comes before it. Position 10 lies
    // between "$" and "0", the same place as in the listing box.
    at.setPosition(static_cast<int>(QString::fromStdString(kTwoLines).remove('\r').indexOf("$02")) + 1);
    const QPoint onPlainValue = plain.edit.cursorRect(at).center();
    QTest::mouseDClick(plain.edit.viewport(), Qt::LeftButton, {}, onPlainValue);
    QTest::mouseClick(plain.edit.viewport(), Qt::LeftButton, {}, onPlainValue);
    QCOMPARE(plain.Selected(), shown.view.SelectedText());
}

void ListingViewTest::readOnlyKeysChangeNothing() {
    ShownView shown(kTwoLines);
    QVERIFY(shown.Active());
    QGuiApplication::clipboard()->setText("pasted");
    // With everything selected, a key that edited the text would wipe or replace all of it, and a
    // cut would put the listing on the clipboard in place of "pasted". Both comparisons at the end
    // would then fail.
    QTest::keyClick(&shown.view, Qt::Key_A, Qt::ControlModifier);
    for (auto [key, modifiers] : Keys{{Qt::Key_X, Qt::NoModifier}, {Qt::Key_Backspace, Qt::NoModifier},
                                      {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_V, Qt::ControlModifier},
                                      {Qt::Key_X, Qt::ControlModifier}, {Qt::Key_Return, Qt::NoModifier},
                                      {Qt::Key_Space, Qt::NoModifier}})
        QTest::keyClick(&shown.view, static_cast<Qt::Key>(key), modifiers);
    QCOMPARE(shown.view.Listing(), kTwoLines);
    QCOMPARE(ClipboardBytes(), std::string("pasted"));
}

void ListingViewTest::scrollsToTheLastLineOfAVeryLongListing() {
    const int lines = 124875;
    ShownView shown(LongListing(lines));
    QVERIFY(shown.Active());
    QCOMPARE(shown.view.LineCount(), lines + 1);  // and the empty line after the last line end
    QTest::keyClick(&shown.view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(shown.view.verticalScrollBar()->value(), shown.view.verticalScrollBar()->maximum());
    // Line numbers start at 0, so the line with $AB is 124874. The empty line after it is 124875,
    // and that is where Ctrl+End puts the caret.
    const int last = lines - 1;
    QVERIFY(shown.view.FirstVisibleLine() <= last);
    // FirstVisibleLine() + VisibleLineCount() is the first line past the view, hence "<" here.
    // Together with the check above, the line lies within the view.
    QVERIFY(last < shown.view.FirstVisibleLine() + shown.view.VisibleLineCount());
    QCOMPARE(shown.view.LineText(last), std::string("\t.db\t$AB"));
    // The line in view is where a click finds it.
    const QPoint onValue = shown.view.PointOf(shown.view.Listing().rfind("$AB")) + QPoint(1, 4);
    QTest::mouseDClick(shown.view.viewport(), Qt::LeftButton, {}, onValue);
    QCOMPARE(shown.view.SelectedText(), std::string("$AB"));
    // The wheel scrolls back up.
    const int before = shown.view.verticalScrollBar()->value();
    // An angle delta of 120 is one notch of a common wheel, and a positive value means up. The
    // pixel delta stays empty, as for a mouse without fine scrolling.
    QWheelEvent wheel(QPointF(20, 20), shown.view.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(shown.view.viewport(), &wheel);
    QVERIFY(shown.view.verticalScrollBar()->value() < before);
}

void ListingViewTest::utf8PrefixIsOneCharacterPerCodePoint() {
    // The literal is split before "f" because a hex escape takes in every hex digit that follows,
    // and "f" is one. The accented letter is two bytes, so the text has 11 bytes but 10
    // characters.
    const std::string text = "\td\xC3\xA9" "f\t$01\r\n";
    ShownView shown(text);
    QVERIFY(shown.Active());
    // Three steps pass the tab, "d" and the accented letter, which makes four bytes. A caret that
    // moved by bytes would stop in the middle of the letter.
    for (int i = 0; i < 3; ++i) QTest::keyClick(&shown.view, Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(shown.view.SelectedText(), std::string("\td\xC3\xA9"));
    QTest::keyClick(&shown.view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&shown.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(ClipboardBytes(), text);
    QCOMPARE(shown.view.toPlainText(), QString::fromUtf8("\td\xC3\xA9" "f\t$01"));
    // Assistive technology counts characters, not bytes.
    QAccessibleTextInterface* accessible = QAccessible::queryAccessibleInterface(&shown.view)->textInterface();
    // One less than the size in bytes, for the one character that takes two. CR and LF count as a
    // character each here.
    QCOMPARE(accessible->characterCount(), static_cast<int>(text.size()) - 1);
    // By characters the tab is 0, "d" 1, the accented letter 2 and "f" 3, so 2 to 4 gives the last
    // two. Byte offsets 2 to 4 would give the letter alone.
    QCOMPARE(accessible->text(2, 4), QString::fromUtf8("\xC3\xA9" "f"));
    // A click on the value after the prefix finds it, columns counted per character.
    QTest::mouseDClick(shown.view.viewport(), Qt::LeftButton, {}, shown.view.PointOf(text.find('$') + 1) + QPoint(1, 4));
    QCOMPARE(shown.view.SelectedText(), std::string("$01"));
}

void ListingViewTest::longListingReplacedByAShortOne() {
    ShownView shown(LongListing(124875));
    QVERIFY(shown.Active());
    QTest::keyClick(&shown.view, Qt::Key_End, Qt::ControlModifier);
    // Leaves the caret and a selection at offsets above a million, and the view scrolled to the
    // end. None of these exist in the 24 bytes that come next, so SetListing must bring caret,
    // selection and scroll position back within the new text.
    QTest::keyClick(&shown.view, Qt::Key_Up, Qt::ShiftModifier);
    shown.view.SetListing(kTwoLines);
    QCOMPARE(shown.view.LineCount(), 3);
    QCOMPARE(shown.view.FirstVisibleLine(), 0);
    // Three short lines fit in the window, so there is nothing left to scroll.
    QCOMPARE(shown.view.verticalScrollBar()->maximum(), 0);
    QVERIFY(shown.view.CursorPosition() <= kTwoLines.size());
    QCOMPARE(shown.view.SelectedText(), std::string());
    // These keys work from the caret and anchor that SetListing left behind. An old offset kept
    // anywhere would show here as a wrong selection or a read past the end of the text.
    QTest::keyClick(&shown.view, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(&shown.view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(shown.view.SelectedText(), kTwoLines);
    shown.view.SetListing("");
    // An empty text still has one line, the empty one that holds the caret.
    QCOMPARE(shown.view.LineCount(), 1);
    QCOMPARE(shown.view.CursorPosition(), size_t{0});
}

void ListingViewTest::contextMenuOffersCopyAndSelectAll() {
    ShownView shown(kTwoLines);
    QVERIFY(shown.Active());
    const QStringList entries = UseContextMenu(shown.view.viewport(), "Select &All");
    QCOMPARE(entries, (QStringList{"&Copy", "Select &All"}));  // with access keys
    QCOMPARE(shown.view.SelectedText(), kTwoLines);
    QPlainTextEdit plain;
    // createStandardContextMenu() hands the menu to the caller, who must delete it. The unique_ptr
    // does so on every way out of the test.
    std::unique_ptr<QMenu> standard(plain.createStandardContextMenu());
    QStringList plainEntries;
    for (QAction* action : standard->actions())
        if (!action->isSeparator()) plainEntries << action->text().section('\t', 0, 0);
    QVERIFY(plainEntries.contains(entries.front()));
}

void ListingViewTest::accessibleTextAndSelection() {
    ShownView shown(kTwoLines);
    QVERIFY(shown.Active());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&shown.view);
    QVERIFY(accessible);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    QVERIFY(accessible->state().readOnly);
    QCOMPARE(text->characterCount(), static_cast<int>(kTwoLines.size()));
    QCOMPARE(text->text(0, text->characterCount()), QString::fromStdString(kTwoLines));
    QTest::keyClick(&shown.view, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(text->selectionCount(), 1);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    QCOMPARE(start, 0);
    // Offset 12, where the CR stands: End stops before the line end. The text is plain ASCII, so
    // byte offsets and character offsets agree here.
    QCOMPARE(end, static_cast<int>(kTwoLines.find('\r')));
    text->setSelection(0, 5, 8);
    QCOMPARE(shown.view.SelectedText(), std::string("$01"));
}

void ListingViewTest::accessibleEventsForCaretAndNewText() {
    struct Seen { QAccessible::Event type; int cursor; QString text; };
    // Static because installUpdateHandler takes a plain function pointer, so the lambda can't
    // capture a local list. Being static, it keeps its contents between runs and is cleared before
    // use. The entries are copies, as the event is gone once the handler returns.
    static QList<Seen> seen;
    seen.clear();
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
        if (event->type() == QAccessible::TextCaretMoved)
            seen << Seen{event->type(), static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(), {}};
        if (event->type() == QAccessible::TextUpdated)
            seen << Seen{event->type(), 0, static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted()};
    });
    {
        ShownView shown(kTwoLines);
        QVERIFY(shown.Active());
        // Drops what showing, activating and filling the view raised, so that the counts below
        // belong to a single action.
        seen.clear();
        QTest::keyClick(&shown.view, Qt::Key_Right);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.front().type, QAccessible::TextCaretMoved);
        QCOMPARE(seen.front().cursor, 1);
        seen.clear();
        shown.view.SetListing("\t.db\t$04\r\n");
        // Replacing the text gives one recorded event, the update that carries the whole new text.
        // A separate caret event would make the count 2 and fail.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.front().type, QAccessible::TextUpdated);
        QCOMPARE(seen.front().text, QString("\t.db\t$04\r\n"));
    }
    // The handler is global to the process. The view is destroyed before this line, so its last
    // events still go to the list and not to the former handler.
    QAccessible::installUpdateHandler(before);
}

void ListingViewTest::selectionsBecomeThePrimarySelection_data() {
    QTest::addColumn<Keys>("keys");  // none: the context menu's "Select All"
    QTest::newRow("Shift+End") << Keys{{Qt::Key_End, Qt::ShiftModifier}};
    // Extends an existing selection: offset 14 after Down, 15 after Right. PRIMARY must follow
    // each change and not keep what the first key selected.
    QTest::newRow("Shift+Down, Shift+Right") << Keys{{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}};
    QTest::newRow("Ctrl+A") << Keys{{Qt::Key_A, Qt::ControlModifier}};
    QTest::newRow("Select All") << Keys{};
}

void ListingViewTest::selectionsBecomeThePrimarySelection() {
    QFETCH(Keys, keys);
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) QSKIP("no PRIMARY selection on this platform; the X11 run covers it");
    ShownView shown(kTwoLines);
    QVERIFY(shown.Active());
    clipboard->setText("before", QClipboard::Selection);
    if (keys.isEmpty())
        QVERIFY(!UseContextMenu(shown.view.viewport(), "Select &All").isEmpty());
    for (const auto& [key, modifiers] : keys) QTest::keyClick(&shown.view, static_cast<Qt::Key>(key), modifiers);
    QVERIFY(!shown.view.SelectedText().empty());
    QCOMPARE(clipboard->text(QClipboard::Selection).toStdString(), shown.view.SelectedText());
    if (keys.isEmpty()) return;
    // A plain text box offers its key selections the same way.
    ShownPlainText plain(kTwoLines);
    QVERIFY(plain.Active());
    clipboard->setText("before", QClipboard::Selection);
    for (const auto& [key, modifiers] : keys) QTest::keyClick(&plain.edit, static_cast<Qt::Key>(key), modifiers);
    // The plain text box offers line ends as LF, while the listing box above offers its own CR LF.
    // That is why this comparison doesn't go through Selected().
    QCOMPARE(clipboard->text(QClipboard::Selection), plain.edit.textCursor().selectedText().replace(QChar(0x2029), "\n"));
}

void ListingViewTest::dragHeldBelowKeepsScrolling() {
    ShownView shown(LongListing(400));
    QVERIFY(shown.Active());
    QWidget* viewport = shown.view.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, shown.view.PointOf(0) + QPoint(1, 4));
    // Six pixels under the viewport, so the pointer is outside while the button is still held.
    const QPoint below(20, viewport->height() + 6);
    QTest::mouseMove(viewport, below);
    // Read after the move, because the move itself may already scroll. The three further lines
    // must then come without any new mouse event.
    const int first = shown.view.FirstVisibleLine();
    // Held there without moving, the view keeps scrolling and the selection grows.
    QTRY_VERIFY_WITH_TIMEOUT(shown.view.FirstVisibleLine() >= first + 3, kPatienceMs);
    QVERIFY(shown.view.CursorPosition() > shown.view.Text().LineStart(first + 3));
    QCOMPARE(shown.view.SelectionStart(), size_t{0});
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
    const int released = shown.view.FirstVisibleLine();
    // Gives a scroll timer that outlived the release time to fire. The first visible line must be
    // the same afterwards.
    QTest::qWait(300);
    QCOMPARE(shown.view.FirstVisibleLine(), released);
}

void ListingViewTest::pageKeysMoveAWholePageAfterAChangeOfDirection() {
    ShownView shown(LongListing(400));
    QVERIFY(shown.Active());
    const int page = shown.view.VisibleLineCount();
    // 400 lines are far more than four pages of this window, so no page key is cut short by the
    // end of the text.
    for (int i = 0; i < 3; ++i) QTest::keyClick(&shown.view, Qt::Key_PageDown);
    const int top = shown.view.FirstVisibleLine();
    QTest::keyClick(&shown.view, Qt::Key_PageUp);
    // The view must move by a whole page at once when the direction changes, not just once the
    // caret reaches the top edge. With a page of 20 lines the caret goes 0, 20, 40, 60, back to 40
    // and to 60 again, and the view moves 20 lines with each of the last two keys.
    QCOMPARE(shown.view.FirstVisibleLine(), top - page);
    QTest::keyClick(&shown.view, Qt::Key_PageDown);
    QCOMPARE(shown.view.FirstVisibleLine(), top);
    QCOMPARE(shown.view.Text().LineOf(shown.view.CursorPosition()), 3 * page);
}

void ListingViewTest::keyboardContextMenuOpensAtTheCaret() {
    ShownView shown(kTwoLines);
    QVERIFY(shown.Active());
    QTest::keyClick(&shown.view, Qt::Key_Down);
    QTest::keyClick(&shown.view, Qt::Key_End);
    // Worked out before the menu opens, in screen coordinates, as QMenu::pos() of a popup is. The
    // caret is at the end of the second line, well away from the box's centre, so a menu opened at
    // the event's own position would not match.
    const QPoint caret = shown.view.viewport()->mapToGlobal(shown.view.CursorRect().center());
    // The Menu key arrives as a keyboard context menu event at the box's centre.
    const QPoint centre = shown.view.rect().center();
    QCOMPARE(MenuPositionAfter([&] {
                 QContextMenuEvent event(QContextMenuEvent::Keyboard, centre, shown.view.mapToGlobal(centre));
                 QApplication::sendEvent(&shown.view, &event);
             }),
             caret);
    QCOMPARE(MenuPositionAfter([&] { QTest::keyClick(&shown.view, Qt::Key_F10, Qt::ShiftModifier); }), caret);
    ShownPlainText plain(kTwoLines);
    QVERIFY(plain.Active());
    QTest::keyClick(&plain.edit, Qt::Key_Down);
    QTest::keyClick(&plain.edit, Qt::Key_End);
    const QPoint plainCentre = plain.edit.rect().center();
    QCOMPARE(MenuPositionAfter([&] {
                 QContextMenuEvent event(QContextMenuEvent::Keyboard, plainCentre, plain.edit.mapToGlobal(plainCentre));
                 QApplication::sendEvent(&plain.edit, &event);
             }),
             plain.edit.viewport()->mapToGlobal(plain.edit.cursorRect().center()));
}

void ListingViewTest::caretBlinks() {
    const int flashTime = QApplication::cursorFlashTime();
    // The flash time is one full cycle, shown and hidden, so 200 ms makes a change about every 100
    // ms. It is set before the view exists and applies to the whole application, hence the restore
    // at the end.
    QApplication::setCursorFlashTime(200);
    {
        ShownView shown(kTwoLines);
        QVERIFY(shown.Active());
        QTRY_VERIFY_WITH_TIMEOUT(!shown.view.CaretShown(), kPatienceMs);
        QTRY_VERIFY_WITH_TIMEOUT(shown.view.CaretShown(), kPatienceMs);
        // Waits for the hidden phase first. Otherwise the caret might be visible anyway when the
        // key comes, and the check after it would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.view.CaretShown(), kPatienceMs);
        QTest::keyClick(&shown.view, Qt::Key_Right);  // a move shows it at once
        QVERIFY(shown.view.CaretShown());
    }
    QApplication::setCursorFlashTime(flashTime);
}

void ListingViewTest::everyFontChangeReachesTheCell() {
    // Set while hidden and empty, while holding a listing, and after emptying:
    // positions, line height and the horizontal step follow the face set last.
    ListingView view;
    view.resize(300, 240);
    // Computes the expected geometry from the font alone, without asking the view. A failed
    // comparison leaves only this lambda, so the remaining sizes are still tried while the test
    // counts as failed.
    const auto check = [&view](int pixels) {
        QFont font("DejaVu Sans Mono");
        font.setPixelSize(pixels);
        const QFontMetricsF metrics(font);
        const qreal cell = metrics.horizontalAdvance(QLatin1Char(' '));
        const int lineHeight = static_cast<int>(std::ceil(metrics.lineSpacing()));
        // Column 16 because tabs stop every 8 columns: the first tab ends at 8, ".db" at 11 and
        // the second tab at 16.
        const size_t second = kTwoLines.find("$03");  // column 16 of the second line
        // The 4 is the space left of and above the text. The cell width is multiplied before it is
        // cut to whole pixels: a cell of 8.4 gives 134, while cutting first would give 128 and
        // drift further with each column.
        QCOMPARE(view.PointOf(second), QPoint(4 + static_cast<int>(16 * cell), 4 + lineHeight));
        QCOMPARE(view.horizontalScrollBar()->singleStep(), std::max(1, static_cast<int>(cell)));
    };
    for (int pixels : {10, 20}) {
        QFont font("DejaVu Sans Mono");
        font.setPixelSize(pixels);
        view.setFont(font);
        view.SetListing(kTwoLines);
        check(pixels);
    }
    // A font set while there is no text has no line to measure or move. The new size must still be
    // in force when the next listing arrives.
    view.SetListing("");
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(14);
    view.setFont(font);
    view.SetListing(kTwoLines);
    check(14);
}

void ListingViewTest::glyphsFromAnotherFontLineUpWithTheText() {
    // A CJK row prefix: the fixed-pitch font has none of its glyphs.
    const std::string prefix = "\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87";
    const std::string text = prefix + ",$01\r\n" + prefix + ",$02\r\n";
    ShownView shown(text);
    QVERIFY(shown.Active());
    // The prefix is four characters in 12 bytes. If it measures as wide as four spaces, give or
    // take a pixel, no wider glyphs are in play and the test would pass without checking anything,
    // so it is skipped.
    const QFontMetricsF metrics(shown.view.font());
    if (qAbs(metrics.horizontalAdvance(QString::fromStdString(prefix)) - 4 * metrics.horizontalAdvance(' ')) < 1)
        QSKIP("no font with wider CJK glyphs (fonts-wqy-microhei)");
    const size_t value = text.find("$01");
    shown.view.SetCursorPosition(value);
    // The second argument keeps the anchor, so this selects the three characters of the value.
    shown.view.SetCursorPosition(value + 3, true);
    // RGB32 has no transparency, so its pixels compare directly with the opaque colours that
    // QColor::rgb() returns.
    const QImage image = shown.view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb highlight = shown.view.palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb base = shown.view.palette().color(QPalette::Base).rgb();
    const int top = shown.view.PointOf(value).y();
    // Start values for a search of the smallest and largest highlighted x. They are crossed on
    // purpose: without any highlighted pixel right stays -1 and the check below fails. One pixel
    // row near the top of the line is enough to find both edges.
    int left = image.width(), right = -1;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, top + 1) == highlight) left = std::min(left, x), right = std::max(right, x);
    // The scan that follows starts at right + 2 to leave out the column at right + 1, where the
    // caret stands. Every pixel beyond it must have the plain background colour.
    QVERIFY(right > left);
    // The value is drawn inside its highlight: nothing of it shows to the right.
    for (int y = top; y < top + metrics.height() - 1; ++y)
        for (int x = right + 2; x < image.width(); ++x)
            QVERIFY2(image.pixel(x, y) == base, qPrintable(QString("ink at %1,%2 right of %3").arg(x).arg(y).arg(right)));
    // A click in the middle of the drawn value finds it; the caret stands after it.
    QVERIFY(qAbs(shown.view.CursorRect().x() - (right + 1)) <= 1);
    // The point comes from the drawn pixels and not from PointOf(). That way the mapping from
    // mouse to text is checked against the painting and not against itself.
    QTest::mouseDClick(shown.view.viewport(), Qt::LeftButton, {}, QPoint((left + right) / 2, top + 4));
    QCOMPARE(shown.view.SelectedText(), std::string("$01"));
}

// The field holds three characters in every row. A paste goes in at the caret, which setText()
// leaves at the end, while a drop goes in at the start: with "9" in the field the same text gives
// "912" pasted and "129" dropped.
void ListingViewTest::limitedFieldPasteInsertsWhatFits_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("dropped");  // dropped on the field's start instead of pasted
    QTest::newRow("empty field: the first three") << "" << false << "12345" << "123" << false;
    QTest::newRow("after one character: two fit") << "9" << false << "12345" << "912" << false;
    // The selected text makes room before the limit is applied, so all three places are free
    // although the field held two characters.
    QTest::newRow("over the whole text") << "99" << true << "12345" << "123" << false;
    QTest::newRow("full field: nothing fits") << "999" << false << "1" << "999" << false;
    QTest::newRow("within the limit") << "" << false << "7a" << "7a" << false;
    // Text set by the program may be longer than the limit, here four characters. The room left is
    // then below zero and must count as none, without cutting what is already there.
    QTest::newRow("rewritten text past the limit stays") << "-0.5" << false << "1" << "-0.5" << false;
    QTest::newRow("dropped on an empty field: the first three") << "" << false << "12345" << "123" << true;
    QTest::newRow("dropped before one character: two fit") << "9" << false << "12345" << "129" << true;
    QTest::newRow("dropped on a full field: nothing fits") << "999" << false << "1" << "999" << true;
}

void ListingViewTest::limitedFieldPasteInsertsWhatFits() {
    QFETCH(QString, before);
    QFETCH(bool, selectAll);
    QFETCH(QString, pasted);
    QFETCH(QString, after);
    QFETCH(bool, dropped);
    LimitedLineEdit field(3);
    field.setText(before);
    field.show();
    field.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&field, kPatienceMs));
    field.setFocus();
    if (selectAll) field.selectAll();
    if (dropped) {
        // The mime data belongs to this block and has to live until DropOn returns.
        QMimeData mime;
        mime.setText(pasted);
        QVERIFY(DropOn(&field, &mime));
    } else {
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(field.text(), after);
    // Typing past the limit is still refused.
    field.setText("123");
    QTest::keyClick(&field, Qt::Key_4);
    QCOMPARE(field.text(), QString("123"));
}

void ListingViewTest::limitedFieldContextMenuPasteInsertsWhatFits() {
    LimitedLineEdit field(3);
    field.setText("9");
    field.show();
    field.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&field, kPatienceMs));
    // Puts the caret after the "9", so two places are left and "12" goes in behind it.
    field.setCursorPosition(1);
    // Filled before the menu opens, as a Paste entry is usually disabled while the clipboard has
    // no text, and triggering a disabled entry does nothing.
    QGuiApplication::clipboard()->setText("12345");
    QVERIFY(UseContextMenu(&field, "&Paste").contains("&Paste"));
    QCOMPARE(field.text(), QString("912"));
}

// Creates the QApplication that widgets need and runs the slots. The moc output is included below
// because a class with Q_OBJECT defined in a .cpp file needs its meta-object code in the same
// translation unit.
QTEST_MAIN(ListingViewTest)
#include "listing_view_test.moc"
