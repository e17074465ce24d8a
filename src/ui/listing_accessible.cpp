#include "listing_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "listing_view.h"

namespace bitloom {
namespace {

QString FromUtf8(const std::string& text, size_t from, size_t to) {
    return QString::fromUtf8(text.data() + from, static_cast<qsizetype>(to - from));
}

class ListingAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ListingAccessible(ListingView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return All();
        return QAccessibleWidget::text(t);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || View()->SelectionStart() == View()->SelectionEnd()) return;
        *startOffset = ToOffset(View()->SelectionStart());
        *endOffset = ToOffset(View()->SelectionEnd());
    }
    int selectionCount() const override { return View()->SelectionStart() == View()->SelectionEnd() ? 0 : 1; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override { View()->SetCursorPosition(View()->CursorPosition()); }
    void setSelection(int, int startOffset, int endOffset) override {
        View()->SetCursorPosition(ToPosition(startOffset));
        View()->SetCursorPosition(ToPosition(endOffset), true);
    }
    int cursorPosition() const override { return ToOffset(View()->CursorPosition()); }
    void setCursorPosition(int position) override { View()->SetCursorPosition(ToPosition(position)); }
    QString text(int startOffset, int endOffset) const override {
        const std::string& text = View()->Listing();
        const size_t from = ToPosition(startOffset);
        const size_t to = std::max(from, ToPosition(endOffset));
        if (View()->IsAscii()) return QString::fromLatin1(text.data() + from, static_cast<qsizetype>(to - from));
        return FromUtf8(text, from, to);
    }
    int characterCount() const override { return ToOffset(View()->Listing().size()); }
    QRect characterRect(int offset) const override {
        const ListingView* view = View();
        const size_t position = ToPosition(offset);
        const QPoint topLeft = view->viewport()->mapToGlobal(view->PointOf(position));
        const int width = view->PointOf(view->Text().NextPosition(position)).x() - view->PointOf(position).x();
        const QFontMetrics metrics(view->font());
        return QRect(topLeft, QSize(width > 0 ? width : metrics.horizontalAdvance(QLatin1Char('M')), metrics.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const ListingView* view = View();
        return ToOffset(view->PositionAt(view->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int) override { View()->SetCursorPosition(ToPosition(startIndex)); }
    // One run a line, its break included: a screen reader reads a line as far
    // as the run it is given, and an empty run cut each line's last character.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        const ListingView* view = View();
        const int count = characterCount();
        if (offset < 0 || offset >= count) {
            *startOffset = *endOffset = std::clamp(offset, 0, count);
            return {};
        }
        const ListingText& text = view->Text();
        const int line = text.LineOf(ToPosition(offset));
        *startOffset = ToOffset(text.LineStart(line));
        *endOffset = line + 1 < text.LineCount() ? ToOffset(text.LineStart(line + 1)) : count;
        return QString("font-family:\"%1\";font-size:%2pt;font-weight:%3;")
            .arg(view->font().family())
            .arg(QFontInfo(view->font()).pointSizeF())
            .arg(view->font().bold() ? "bold" : "normal");
    }

private:
    ListingView* View() const { return static_cast<ListingView*>(widget()); }
    QString All() const { return FromUtf8(View()->Listing(), 0, View()->Listing().size()); }
    int ToOffset(size_t position) const { return View()->Text().CharacterOffset(position); }
    size_t ToPosition(int offset) const { return View()->Text().PositionOfCharacter(offset); }
};

QAccessibleInterface* ListingAccessibleFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String("bitloom::ListingView")) return new ListingAccessible(static_cast<ListingView*>(object));
    // Top-level windows of their own, announced as windows rather than as a
    // plain filler (a QWidget made a window keeps the role of a pane).
    if (className == QLatin1String("bitloom::frmTarget") || className == QLatin1String("bitloom::frmFont"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    // The About window's address opens the browser like a link.
    if (className == QLatin1String("QLabel") && object->objectName() == QLatin1String("lblUrl"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Link);
    return nullptr;
}

// Someone to tell: assistive technology, or an installed update handler.
QAccessible::UpdateHandler Handler() {
    const QAccessible::UpdateHandler handler = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(handler);
    return handler;
}

bool Listening() { return QAccessible::isActive() || Handler() != nullptr; }

// Qt passes events on only while assistive technology is active; an update
// handler installed by the program (a test, a bridge of its own) hears them
// all the same.
void Deliver(QAccessibleEvent* event) {
    if (QAccessible::isActive())
        QAccessible::updateAccessibility(event);
    else if (const QAccessible::UpdateHandler handler = Handler())
        handler(event);
}

}  // namespace

bool AccessibilityListening() { return Listening(); }

void ShowStatus(QLabel* label, const QString& text, bool problem, bool evenIfSame) {
    if (label->text() == text && !evenIfSame) return;
    label->setText(text);
    if (!Listening()) return;
    // A label is named by what it shows; nothing else tells a screen reader
    // that it changed while the focus is elsewhere.
    QAccessibleEvent changed(label, QAccessible::NameChanged);
    Deliver(&changed);
    if (problem && !text.isEmpty()) {
        QAccessibleEvent alert(label, QAccessible::Alert);
        Deliver(&alert);
    }
}

void AnnounceFocusedItem(QWidget* view, int child) {
    if (!Listening() || child < 0) return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(child);
    Deliver(&event);
}

void InstallListingAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(ListingAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void AnnounceSelection(ListingView* view) {
    if (!Listening()) return;
    QAccessibleTextSelectionEvent event(view, view->Text().CharacterOffset(view->SelectionStart()),
                                        view->Text().CharacterOffset(view->SelectionEnd()));
    event.setCursorPosition(view->Text().CharacterOffset(view->CursorPosition()));
    Deliver(&event);
}

void AnnounceCaret(ListingView* view) {
    if (!Listening()) return;
    QAccessibleTextCursorEvent event(view, view->Text().CharacterOffset(view->CursorPosition()));
    Deliver(&event);
}

void AnnounceNewText(ListingView* view, const QString& oldText) {
    if (!Listening()) return;
    const std::string& text = view->Listing();
    QAccessibleTextUpdateEvent event(view, 0, oldText, FromUtf8(text, 0, text.size()));
    event.setCursorPosition(view->Text().CharacterOffset(view->CursorPosition()));
    Deliver(&event);
}

}  // namespace bitloom
