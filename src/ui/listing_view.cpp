#include "listing_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace bitloom {
namespace {

constexpr int kMargin = 4;      // space between the frame and the text, as a text box leaves
constexpr int kTabColumns = 8;  // TAB stops every 8 columns

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Characters that end a value for a double-click.
bool IsValueSeparator(char c) { return c == ',' || c == '\t' || c == ' ' || c == '\r' || c == '\n'; }

QString FromUtf8(const std::string& text, size_t from, size_t to) {
    return QString::fromUtf8(text.data() + from, static_cast<qsizetype>(to - from));
}

// Assistive technology reads the listing through the text interface; offsets
// there are characters of the whole text, positions here are bytes.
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
        if (View()->IsAscii()) {
            const size_t from = std::min(static_cast<size_t>(std::max(startOffset, 0)), text.size());
            const size_t to = std::clamp(static_cast<size_t>(std::max(endOffset, 0)), from, text.size());
            return QString::fromLatin1(text.data() + from, static_cast<qsizetype>(to - from));
        }
        return All().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override {
        if (View()->IsAscii()) return static_cast<int>(View()->Listing().size());
        return static_cast<int>(All().size());
    }
    QRect characterRect(int offset) const override {
        const ListingView* view = View();
        const QPoint topLeft = view->viewport()->mapToGlobal(view->PointOf(ToPosition(offset)));
        const QFontMetrics metrics(view->font());
        return QRect(topLeft, QSize(metrics.horizontalAdvance(QLatin1Char('M')), metrics.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        const ListingView* view = View();
        return ToOffset(view->PositionAt(view->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int) override { View()->SetCursorPosition(ToPosition(startIndex)); }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    ListingView* View() const { return static_cast<ListingView*>(widget()); }
    QString All() const { return QString::fromUtf8(View()->Listing().data(), static_cast<qsizetype>(View()->Listing().size())); }
    int ToOffset(size_t position) const { return View()->CharacterOffset(position); }
    size_t ToPosition(int offset) const {
        const std::string& text = View()->Listing();
        if (View()->IsAscii()) return std::min(static_cast<size_t>(std::max(offset, 0)), text.size());
        const QString prefix = All().left(std::max(offset, 0));
        return std::min(static_cast<size_t>(prefix.toUtf8().size()), text.size());
    }
};

QAccessibleInterface* ListingAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("bitloom::ListingView") && object && object->isWidgetType())
        return new ListingAccessible(static_cast<ListingView*>(object));
    return nullptr;
}

}  // namespace

ListingView::ListingView(QWidget* parent) : QAbstractScrollArea(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ListingAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    UpdateMetrics();
}

void ListingView::SetListing(std::string listing) {
    const int firstLine = FirstVisibleLine();
    const int cursorLine = LineOf(cursor_);
    text_ = std::move(listing);
    // One pass: the line starts and the widest line in columns (a TAB moves
    // to the next stop, a UTF-8 sequence is one column, CR takes none).
    lineStart_.clear();
    lineStart_.push_back(0);
    const char* data = text_.data();
    const size_t size = text_.size();
    int widest = 0;
    int column = 0;
    bool ascii = true;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c >= 0x20 && c < 0x80) {
            ++column;
        } else if (c == '\n') {
            lineStart_.push_back(static_cast<uint32_t>(i + 1));
            widest = std::max(widest, column);
            column = 0;
        } else if (c == '\t') {
            column = (column / kTabColumns + 1) * kTabColumns;
        } else if (c != '\r' && !IsContinuation(c)) {
            ++column;
        }
        if (c >= 0x80) ascii = false;
    }
    maxColumns_ = std::max(widest, column);
    ascii_ = ascii;
    const int line = std::min(cursorLine, LineCount() - 1);
    anchor_ = cursor_ = LineStart(line);
    goalColumn_ = -1;
    UpdateScrollBars();
    verticalScrollBar()->setValue(std::min(firstLine, verticalScrollBar()->maximum()));
    viewport()->update();
}

QString ListingView::toPlainText() const {
    size_t length = text_.size();
    if (length >= 2 && text_.compare(length - 2, 2, "\r\n") == 0)
        length -= 2;
    else if (length >= 1 && text_[length - 1] == '\n')
        length -= 1;
    QString shown = FromUtf8(text_, 0, length);
    shown.remove(QLatin1Char('\r'));
    return shown;
}

size_t ListingView::LineEnd(int line) const {
    if (line + 1 >= LineCount()) return text_.size();
    size_t end = LineStart(line + 1) - 1;  // the LF
    if (end > LineStart(line) && text_[end - 1] == '\r') --end;
    return end;
}

std::string ListingView::LineText(int line) const {
    if (line < 0 || line >= LineCount()) return {};
    return text_.substr(LineStart(line), LineEnd(line) - LineStart(line));
}

int ListingView::LineOf(size_t position) const {
    const auto it = std::upper_bound(lineStart_.begin(), lineStart_.end(), static_cast<uint32_t>(position));
    return static_cast<int>(it - lineStart_.begin()) - 1;
}

int ListingView::ColumnOf(size_t position) const {
    const int line = LineOf(position);
    int column = 0;
    for (size_t i = LineStart(line); i < position && i < LineEnd(line); ++i) {
        const unsigned char c = static_cast<unsigned char>(text_[i]);
        if (c == '\t')
            column = (column / kTabColumns + 1) * kTabColumns;
        else if (!IsContinuation(c))
            ++column;
    }
    return column;
}

size_t ListingView::PositionAtColumn(int line, int column) const {
    // The character boundary nearest the column; inside a TAB, the nearer side.
    const size_t end = LineEnd(line);
    int at = 0;
    size_t i = LineStart(line);
    while (i < end) {
        const unsigned char c = static_cast<unsigned char>(text_[i]);
        const int next = c == '\t' ? (at / kTabColumns + 1) * kTabColumns : at + 1;
        if (column < next) return (column - at) * 2 <= next - at ? i : NextPosition(i);
        at = next;
        i = NextPosition(i);
    }
    return end;
}

size_t ListingView::NextPosition(size_t position) const {
    if (position >= text_.size()) return text_.size();
    const int line = LineOf(position);
    if (position >= LineEnd(line)) return line + 1 < LineCount() ? LineStart(line + 1) : text_.size();
    ++position;
    while (position < text_.size() && IsContinuation(static_cast<unsigned char>(text_[position]))) ++position;
    return position;
}

size_t ListingView::PreviousPosition(size_t position) const {
    if (position == 0) return 0;
    const int line = LineOf(position);
    if (position == LineStart(line)) return LineEnd(line - 1);
    --position;
    while (position > 0 && IsContinuation(static_cast<unsigned char>(text_[position]))) --position;
    return position;
}

int ListingView::CharacterOffset(size_t position) const {
    // An ASCII listing's offsets are its byte positions; otherwise they are counted.
    position = std::min(position, text_.size());
    if (ascii_) return static_cast<int>(position);
    return static_cast<int>(FromUtf8(text_, 0, position).size());
}

int ListingView::FirstVisibleLine() const { return verticalScrollBar()->value(); }

int ListingView::VisibleLineCount() const {
    return std::max(1, (viewport()->height() - kMargin) / lineHeight_);
}

QPoint ListingView::PointOf(size_t position) const {
    const int line = LineOf(std::min(position, text_.size()));
    const int x = kMargin + static_cast<int>(ColumnOf(position) * charWidth_) - horizontalScrollBar()->value();
    const int y = kMargin + (line - FirstVisibleLine()) * lineHeight_;
    return QPoint(x, y);
}

size_t ListingView::PositionAt(QPoint point) const {
    int line = FirstVisibleLine() + (point.y() - kMargin) / lineHeight_;
    if (point.y() < kMargin) line = FirstVisibleLine() - 1;
    if (line < 0) return 0;
    if (line >= LineCount()) return text_.size();
    const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
    const int column = std::max(0, static_cast<int>(x / charWidth_ + 0.5));
    return PositionAtColumn(line, column);
}

void ListingView::SetCursorPosition(size_t position, bool keepAnchor) {
    position = std::min(position, text_.size());
    while (position > 0 && position < text_.size() && IsContinuation(static_cast<unsigned char>(text_[position])))
        --position;
    // Never between a CR and its LF.
    if (position > 0 && position < text_.size() && text_[position] == '\n' && text_[position - 1] == '\r') --position;
    MoveCursor(position, keepAnchor);
}

void ListingView::MoveCursor(size_t position, bool keepAnchor, bool keepColumn) {
    const size_t oldStart = SelectionStart(), oldEnd = SelectionEnd();
    cursor_ = position;
    if (!keepAnchor) anchor_ = position;
    if (!keepColumn) goalColumn_ = -1;
    EnsureCursorVisible();
    viewport()->update();
    if (oldStart != SelectionStart() || oldEnd != SelectionEnd()) SelectionChanged();
}

void ListingView::SelectAll() {
    anchor_ = 0;
    cursor_ = text_.size();
    goalColumn_ = -1;
    viewport()->update();
    SelectionChanged();
}

void ListingView::Copy() const {
    if (SelectionStart() == SelectionEnd()) return;
    QApplication::clipboard()->setText(FromUtf8(text_, SelectionStart(), SelectionEnd()));
}

void ListingView::SelectionChanged() {
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent event(this, CharacterOffset(SelectionStart()), CharacterOffset(SelectionEnd()));
        QAccessible::updateAccessibility(&event);
    }
}

void ListingView::EnsureCursorVisible() {
    const int line = LineOf(cursor_);
    QScrollBar* vertical = verticalScrollBar();
    if (line < vertical->value())
        vertical->setValue(line);
    else if (line >= vertical->value() + VisibleLineCount())
        vertical->setValue(line - VisibleLineCount() + 1);
    QScrollBar* horizontal = horizontalScrollBar();
    const int x = static_cast<int>(ColumnOf(cursor_) * charWidth_);
    const int width = viewport()->width() - 2 * kMargin;
    if (x < horizontal->value())
        horizontal->setValue(x);
    else if (x + static_cast<int>(charWidth_) > horizontal->value() + width)
        horizontal->setValue(x + static_cast<int>(charWidth_) - width);
}

void ListingView::UpdateMetrics() {
    const QFontMetricsF metrics(font());
    charWidth_ = metrics.horizontalAdvance(QLatin1Char(' '));
    if (charWidth_ <= 0) charWidth_ = 1;
    lineHeight_ = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
    ascent_ = static_cast<int>(std::ceil(metrics.ascent()));
    UpdateScrollBars();
}

void ListingView::UpdateScrollBars() {
    QScrollBar* vertical = verticalScrollBar();
    const int visible = VisibleLineCount();
    vertical->setRange(0, std::max(0, LineCount() - visible));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    const int content = static_cast<int>(std::ceil(maxColumns_ * charWidth_)) + 2 * kMargin + 1;
    horizontal->setRange(0, std::max(0, content - width));
    horizontal->setPageStep(std::max(1, width));
    horizontal->setSingleStep(std::max(1, static_cast<int>(charWidth_)));
}

void ListingView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.base());
    painter.setFont(font());
    const int scrollX = horizontalScrollBar()->value();
    const int firstColumn = std::max(0, static_cast<int>((scrollX - kMargin) / charWidth_));
    const int lastColumn = firstColumn + static_cast<int>(viewport()->width() / charWidth_) + 2;
    const size_t selStart = SelectionStart(), selEnd = SelectionEnd();
    const int first = FirstVisibleLine();
    const int last = std::min(LineCount(), first + VisibleLineCount() + 1);
    const QColor highlight = pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    const QColor highlightedText =
        pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
    QString shown;
    for (int line = first; line < last; ++line) {
        const int top = kMargin + (line - first) * lineHeight_;
        const size_t start = LineStart(line), end = LineEnd(line);
        // The characters in view, TABs as spaces, and the selected column span.
        shown.clear();
        int column = 0, shownFrom = -1, selFrom = -1, selTo = -1;
        size_t i = start;
        while (i < end && column < lastColumn) {
            const unsigned char c = static_cast<unsigned char>(text_[i]);
            size_t next = i + 1;
            while (next < end && IsContinuation(static_cast<unsigned char>(text_[next]))) ++next;
            const int width = c == '\t' ? (column / kTabColumns + 1) * kTabColumns - column : 1;
            if (column + width > firstColumn) {
                if (shownFrom < 0) shownFrom = column;
                if (c == '\t')
                    shown.append(QString(width, QLatin1Char(' ')));
                else if (c < 0x80)
                    shown.append(QLatin1Char(static_cast<char>(c)));
                else
                    shown.append(FromUtf8(text_, i, next));
                if (i >= selStart && i < selEnd) {
                    if (selFrom < 0) selFrom = column;
                    selTo = column + width;
                }
            }
            column += width;
            i = next;
        }
        // A selection that takes in the line end shows one cell past the text.
        if (i == end && end < text_.size() && selStart <= end && selEnd > end) {
            if (selFrom < 0) selFrom = column;
            selTo = column + 1;
        }
        const qreal originX = kMargin - scrollX;
        QRectF selectionRect;
        if (selFrom >= 0 && selTo > selFrom) {
            selectionRect = QRectF(originX + selFrom * charWidth_, top, (selTo - selFrom) * charWidth_, lineHeight_);
            painter.fillRect(selectionRect, highlight);
        }
        if (shownFrom >= 0) {
            const QPointF at(originX + shownFrom * charWidth_, top + ascent_);
            painter.setPen(pal.color(QPalette::Text));
            painter.drawText(at, shown);
            if (!selectionRect.isEmpty()) {
                painter.save();
                painter.setClipRect(selectionRect);
                painter.setPen(highlightedText);
                painter.drawText(at, shown);
                painter.restore();
            }
        }
    }
    if (hasFocus() && LineOf(cursor_) >= first && LineOf(cursor_) < last) {
        const QPoint at = PointOf(cursor_);
        painter.setPen(pal.color(QPalette::Text));
        painter.drawLine(at.x(), at.y(), at.x(), at.y() + lineHeight_ - 1);
    }
}

void ListingView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void ListingView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateMetrics();
        viewport()->update();
    }
}

void ListingView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        Copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        SelectAll();
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const int line = LineOf(cursor_);
    auto verticalMove = [&](int lines) {
        if (goalColumn_ < 0) goalColumn_ = ColumnOf(cursor_);
        const int target = std::clamp(line + lines, 0, LineCount() - 1);
        size_t position = PositionAtColumn(target, goalColumn_);
        if (line + lines < 0) position = 0;
        if (line + lines >= LineCount()) position = text_.size();
        MoveCursor(position, shift, true);
    };
    switch (event->key()) {
        case Qt::Key_Left: MoveCursor(PreviousPosition(cursor_), shift); return;
        case Qt::Key_Right: MoveCursor(NextPosition(cursor_), shift); return;
        case Qt::Key_Up: verticalMove(-1); return;
        case Qt::Key_Down: verticalMove(1); return;
        case Qt::Key_PageUp: verticalMove(-VisibleLineCount()); return;
        case Qt::Key_PageDown: verticalMove(VisibleLineCount()); return;
        case Qt::Key_Home: MoveCursor(control ? 0 : LineStart(line), shift); return;
        case Qt::Key_End: MoveCursor(control ? text_.size() : LineEnd(line), shift); return;
        default: break;
    }
    // Read-only: typing, pasting, Backspace and Delete change nothing.
    event->ignore();
}

void ListingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    MoveCursor(PositionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void ListingView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    MoveCursor(PositionAt(event->position().toPoint()), true);
}

void ListingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = false;
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard->supportsSelection() && SelectionStart() != SelectionEnd())
        clipboard->setText(FromUtf8(text_, SelectionStart(), SelectionEnd()), QClipboard::Selection);
}

void ListingView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The value under the pointer: the run of characters between separators.
    const size_t at = PositionAt(event->position().toPoint());
    size_t from = at, to = at;
    while (from > 0 && !IsValueSeparator(text_[from - 1])) --from;
    while (to < text_.size() && !IsValueSeparator(text_[to])) ++to;
    anchor_ = from;
    MoveCursor(to, true);
    dragging_ = false;
}

void ListingView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction("Copy", this, [this] { Copy(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(SelectionStart() != SelectionEnd());
    menu.addSeparator();
    QAction* all = menu.addAction("Select All", this, [this] { SelectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(!text_.empty());
    menu.exec(event->globalPos());
}

void ListingView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ListingView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

}  // namespace bitloom
