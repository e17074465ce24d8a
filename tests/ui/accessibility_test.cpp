// What a screen reader learns of the windows, asked in process as assistive
// technology asks: each control's role and spoken name, the status labels'
// shown text, the listing's attribute runs, and the events that make a
// screen reader speak.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QtTest>

#include "frm_about.h"
#include "frm_font.h"
#include "frm_target.h"
#include "listing_view.h"
#include "ui_test_support.h"

using namespace bitloom;

namespace {

QAccessibleInterface* Accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
QString Spoken(QObject* object, QAccessible::Text text = QAccessible::Name) { return Accessible(object)->text(text); }
// A list's name on Linux is its current entry; a screen reader names it by
// the label it is labelled by.
QString LabelledBy(QObject* object) {
    const auto labels = Accessible(object)->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

bool ShowAndActivate(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, kPatienceMs);
}

// The events assistive technology would be told of, while it lives.
struct Heard {
    struct Event { QAccessible::Event type; QObject* object; int child; };
    static inline QList<Event> events;
    QAccessible::UpdateHandler before;
    Heard() {
        events.clear();
        before = QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            events << Event{event->type(), event->object(), event->child()};
        });
    }
    ~Heard() { QAccessible::installUpdateHandler(before); }
    static bool Saw(QAccessible::Event type, QObject* object) {
        for (const Event& event : events)
            if (event.type == type && event.object == object) return true;
        return false;
    }
};

QTreeWidgetItem* ItemNamed(QTreeWidget* list, const QString& prefix) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).startsWith(prefix)) return list->topLevelItem(i);
    return nullptr;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ForgetSettings(); }
    void controlsHaveTheirRoleAndName();
    void everyControlIsNamedWithoutItsAccessKey();
    void statusLabelsAreReadAsTheyShow();
    void listingRunsCoverEachLineWhole();
    void problemsAndPastedDataAreSpoken();
    void openingTheTargetWindowSaysTheChosenRow();
    void aChoiceThatChangesTheMainWindowSaysWhat();
};

void AccessibilityTest::controlsHaveTheirRoleAndName() {
    frmMain window;
    window.ShowTargetWindow();
    frmTarget* target = window.TargetWindow();
    target->cmdCustomise->setChecked(true);
    target->ShowFontWindow();
    frmFont* font = target->FontWindow();
    frmAbout about(&window);
    struct Case { const char* what; QObject* object; QAccessible::Role role; QString name; };
    const Case cases[] = {
        {"width field", window.txtClip[0], QAccessible::EditableText, "Sprite Size: width"},
        {"height field", window.txtClip[1], QAccessible::EditableText, "Sprite Size: height"},
        {"wrap field", window.txtWrapPt, QAccessible::EditableText, "Maximum Elements / Line:"},
        {"listing", window.txtPreview, QAccessible::EditableText, "Listing"},
        {"paste button", window.cmdPaste, QAccessible::Button, "Paste From Clipboard"},
        {"Target window", target, QAccessible::Window, "Target"},
        {"Font window", font, QAccessible::Window, "Font"},
        {"About window", &about, QAccessible::Dialog, "About Bitloom"},
        {"target list", target->lstTargets, QAccessible::Tree, "Targets"},
        {"shifted copies", target->spnPreshift, QAccessible::SpinBox, "Shifted copies"},
        {"planes", target->cboPlanes, QAccessible::ComboBox, "Planes"},
        {"mask check box", target->chkMask, QAccessible::CheckBox, "Mask beside the bits"},
        {"frame", target->spnFrame, QAccessible::SpinBox, "Frame"},
    };
    for (const Case& c : cases) {
        QVERIFY2(Accessible(c.object), c.what);
        QCOMPARE(Accessible(c.object)->role(), c.role);
        QCOMPARE(c.role == QAccessible::ComboBox ? LabelledBy(c.object) : Spoken(c.object), c.name);
    }
    // The listing's caption (its size) is its description.
    QCOMPARE(Spoken(window.txtPreview, QAccessible::Description), window.lblDataSize->text());
    QVERIFY(window.lblDataSize->text().startsWith("Data Size:"));
    // The address on the About window is reached by Tab.
    QVERIFY(about.lblUrl->focusPolicy() & Qt::TabFocus);
    QCOMPARE(Spoken(about.lblUrl), frmAbout::UrlText());
    QCOMPARE(Accessible(about.lblUrl)->role(), QAccessible::Link);
}

// The labels that name controls are read too: none says an access key, a
// number that stands for a key, or a name another control's.
void AccessibilityTest::everyControlIsNamedWithoutItsAccessKey() {
    frmMain window;
    window.ShowTargetWindow();
    frmTarget* target = window.TargetWindow();
    target->cmdCustomise->setChecked(true);
    target->ShowFontWindow();
    const QRegularExpression keyNumber("^[0-9] ");
    for (QWidget* top : std::initializer_list<QWidget*>{&window, target, target->FontWindow()})
        for (QWidget* widget : top->findChildren<QWidget*>()) {
            QAccessibleInterface* accessible = Accessible(widget);
            if (!accessible) continue;
            const QString name = accessible->text(QAccessible::Name);
            const QString what = QString(widget->metaObject()->className()) + " \"" + name + "\"";
            QVERIFY2(!name.contains('&'), qPrintable(what));
            QVERIFY2(!keyNumber.match(name).hasMatch(), qPrintable(what));
        }
    // Each buddy label reads as its control's name, without the number key.
    QLabel* shifted = nullptr;
    for (QLabel* label : target->findChildren<QLabel*>())
        if (label->buddy() == target->spnPreshift) shifted = label;
    QVERIFY(shifted);
    QCOMPARE(Spoken(shifted), QString("Shifted copies"));
}

void AccessibilityTest::statusLabelsAreReadAsTheyShow() {
    frmMain window;
    window.ImportImage(ImageFromRows({"##..", "..##"}));
    window.ShowTargetWindow();
    frmTarget* target = window.TargetWindow();
    target->ShowFontWindow();
    frmFont* font = target->FontWindow();
    QVERIFY(QTest::qWaitFor([&] { return !font->Busy(); }, kPatienceMs * 2));
    QGuiApplication::clipboard()->setText("\t.db\t1,2,3,4\r\n");
    target->PasteData();
    for (QLabel* label : {target->lblChoice, target->lblSettings, target->lblShowing, font->lblNativeSizes}) {
        QVERIFY2(!label->text().isEmpty(), qPrintable(label->accessibleDescription()));
        QCOMPARE(Spoken(label), label->text());
        QVERIFY(!Spoken(label, QAccessible::Description).isEmpty());  // what the line is about
    }
    QCOMPARE(Spoken(target->lblShowing), QString("Showing: pasted listing, 4 bytes"));
}

// Each attribute run is one whole line with its line break: a screen reader
// reads a line as far as the run it is given.
void AccessibilityTest::listingRunsCoverEachLineWhole() {
    ListingView view;
    view.SetListing("\t.db\t3,255,128\r\n\t.db\t255,255,255\r\n\t.db\t7\r\n");
    QAccessibleTextInterface* text = Accessible(&view)->textInterface();
    QVERIFY(text);
    const int count = text->characterCount();
    QStringList lines;
    for (int offset = 0; offset < count;) {
        int start = -1, end = -1;
        text->attributes(offset, &start, &end);
        QCOMPARE(start, offset);  // runs tile the text
        QVERIFY(end > start);
        for (int inside = start; inside < end; ++inside) {  // every offset inside gives the same run
            int s = -1, e = -1;
            text->attributes(inside, &s, &e);
            QCOMPARE(s, start);
            QCOMPARE(e, end);
        }
        lines << text->text(start, end);
        offset = end;
    }
    QCOMPARE(lines, QStringList({"\t.db\t3,255,128\r\n", "\t.db\t255,255,255\r\n", "\t.db\t7\r\n"}));
    int start = -1, end = -1;
    text->attributes(count, &start, &end);  // past the end: an empty run there
    QCOMPARE(start, count);
    QCOMPARE(end, count);
}

void AccessibilityTest::problemsAndPastedDataAreSpoken() {
    frmMain window;
    window.ShowTargetWindow();
    frmTarget* target = window.TargetWindow();
    Heard heard;
    QGuiApplication::clipboard()->setText("no sprite data here");
    target->PasteData();
    QVERIFY(Heard::Saw(QAccessible::Alert, target->lblShowing));
    // A paste that shows what it showed before is spoken again: the user acted.
    QGuiApplication::clipboard()->setText("\t.db\t1,2\r\n");
    target->PasteData();
    Heard::events.clear();
    target->PasteData();
    QVERIFY(Heard::Saw(QAccessible::NameChanged, target->lblShowing));
    QVERIFY(!Heard::Saw(QAccessible::Alert, target->lblShowing));
    // A refusal shown in the Font window is an alert.
    target->ShowFontWindow();
    frmFont* font = target->FontWindow();
    QVERIFY(QTest::qWaitFor([&] { return !font->Busy(); }, kPatienceMs * 2));
    Heard::events.clear();
    font->txtChars->setText("zz-q");
    emit font->txtChars->editingFinished();
    QVERIFY(QTest::qWaitFor([&] { return !font->Busy(); }, kPatienceMs * 2));
    QVERIFY2(!font->lblStatus->text().isEmpty(), "the Font window refuses the characters");
    QCOMPARE(Spoken(font->lblStatus), font->lblStatus->text());
    QVERIFY(Heard::Saw(QAccessible::Alert, font->lblStatus));
}

void AccessibilityTest::openingTheTargetWindowSaysTheChosenRow() {
    frmMain window;
    Heard heard;
    window.ShowTargetWindow();
    frmTarget* target = window.TargetWindow();
    QVERIFY(QTest::qWaitForWindowExposed(target, kPatienceMs));
    QAccessibleInterface* list = Accessible(target->lstTargets);
    const int row = target->lstTargets->currentIndex().row();
    QVERIFY(row >= 0);
    const int child = list->indexOfChild(list->tableInterface()->cellAt(row, 0));
    bool said = false;
    for (const Heard::Event& event : Heard::events)
        said = said || (event.type == QAccessible::Focus && event.object == target->lstTargets && event.child == child);
    QVERIFY(said);
    QCOMPARE(list->child(child)->text(QAccessible::Name), target->lstTargets->currentItem()->text(0));
    // The group headers are marked as such.
    QTreeWidgetItem* header = ItemNamed(target->lstTargets, "Displays");
    QVERIFY(header);
    QCOMPARE(header->data(0, Qt::AccessibleDescriptionRole).toString(), QString("group heading"));
}

// Arrowing onto a target that sets the main window's options says which.
void AccessibilityTest::aChoiceThatChangesTheMainWindowSaysWhat() {
    frmMain window;
    window.ImportImage(ImageFromRows({"##..", "..##"}));
    window.ShowTargetWindow();
    frmTarget* target = window.TargetWindow();
    QVERIFY(ShowAndActivate(*target));
    QTreeWidgetItem* epaper = ItemNamed(target->lstTargets, "E-paper");
    QVERIFY(epaper);
    const int invertBefore = window.cboInvert->currentIndex();
    Heard heard;
    target->lstTargets->setFocus();
    target->lstTargets->setCurrentItem(target->lstTargets->itemAbove(epaper));
    Heard::events.clear();
    QTest::keyClick(target->lstTargets, Qt::Key_Down);
    QCOMPARE(target->lstTargets->currentItem(), epaper);
    QVERIFY(window.cboInvert->currentIndex() != invertBefore);
    QVERIFY(Heard::Saw(QAccessible::Alert, target->lblSettings));
    QVERIFY2(Spoken(target->lblSettings, QAccessible::Description).contains("Invert " + window.cboInvert->currentText()),
             qPrintable(Spoken(target->lblSettings, QAccessible::Description)));
    // Back up: the main window's Invert is as it was, and that is said too.
    Heard::events.clear();
    QTest::keyClick(target->lstTargets, Qt::Key_Up);
    QCOMPARE(window.cboInvert->currentIndex(), invertBefore);
    QVERIFY(Heard::Saw(QAccessible::Alert, target->lblSettings));
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
