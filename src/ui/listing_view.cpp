/*
 * Shows a read-only byte text in a scroll area, painting the lines in view and turning keys, mouse
 * and focus into cursor and selection changes. Event handlers turn a point or key into a byte
 * offset, and Select stores anchor and cursor, scrolls, restarts the blink and tells assistive
 * technology. The scroll bar values are the only record of what is in view, and PointOf,
 * PositionAt and paintEvent all work from them. Cell metrics and line layouts are built on demand
 * and dropped on a font change, so scroll ranges must be set again once a width or height they
 * rest on changes.
 */
#include "listing_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <algorithm>
#include <cmath>

#include "listing_accessible.h"

namespace bitloom {
namespace {

constexpr int kMargin = 4;              // space between the frame and the text, as a text box leaves
constexpr int kAutoScrollMs = 100;      // a drag held outside the box scrolls this often, as a text box does
// The cache is emptied whole when it reaches this size, so it needs to stay above the number of
// lines one paint can show.
constexpr size_t kLayoutCacheLines = 512;

// Converts the half-open byte range [from, to). Callers pass from <= to <= size, with both ends on
// character boundaries.
QString FromUtf8(const std::string& text, size_t from, size_t to) {
    return QString::fromUtf8(text.data() + from, static_cast<qsizetype>(to - from));
}

}  // namespace

ListingView::ListingView(QWidget* parent) : QAbstractScrollArea(parent) {
    InstallListingAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    // With both bars permanently shown, the viewport keeps its size when a range changes, so
    // UpdateScrollBars cannot set off a resize that calls it again.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

ListingView::~ListingView() = default;

void ListingView::SetListing(std::string listing) {
    const int firstLine = FirstVisibleLine();
    const int cursorLine = text_.LineOf(cursor_);
    const QString oldText = AccessibilityListening() ? FromUtf8(text_.Bytes(), 0, text_.Size()) : QString();
    text_.Assign(std::move(listing));
    layouts_.clear();
    measuredWidth_ = 0;
    const int line = std::min(cursorLine, LineCount() - 1);
    anchor_ = cursor_ = text_.LineStart(line);
    goalX_ = -1;
    // The range comes before the value, because a scroll bar clamps setValue to the range it has
    // at that moment.
    UpdateScrollBars();
    verticalScrollBar()->setValue(std::min(firstLine, verticalScrollBar()->maximum()));
    viewport()->update();
    AnnounceNewText(this, oldText);
}

// Drops one final line end, then removes every CR: "a\r\nb\r\n" becomes "a\nb". Offsets into the
// result therefore do not match byte offsets into the listing.
QString ListingView::toPlainText() const {
    const std::string& text = text_.Bytes();
    size_t length = text.size();
    if (length >= 2 && text.compare(length - 2, 2, "\r\n") == 0)
        length -= 2;
    else if (length >= 1 && text[length - 1] == '\n')
        length -= 1;
    QString shown = FromUtf8(text, 0, length);
    shown.remove(QLatin1Char('\r'));
    return shown;
}

// A line number out of range gives an empty string, the same as an empty line.
std::string ListingView::LineText(int line) const {
    if (line < 0 || line >= LineCount()) return {};
    return text_.Bytes().substr(text_.LineStart(line), text_.LineEnd(line) - text_.LineStart(line));
}

std::string ListingView::SelectedText() const {
    return text_.Bytes().substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

// The vertical bar counts in lines, not pixels, so its value is itself a line index.
int ListingView::FirstVisibleLine() const { return verticalScrollBar()->value(); }

// Counts whole lines only: a viewport 100 high with lines of 12 gives 96 / 12 = 8. The floor of 1
// keeps page steps and scrolling sensible in a tiny box.
int ListingView::VisibleLineCount() const {
    return std::max(1, (viewport()->height() - kMargin) / Metric().lineHeight);
}

// Returns a cached layout or builds one. The reference holds until a call for an uncached line
// empties a full cache, a new listing arrives or the font changes, so it must not be kept across
// those.
const QTextLayout& ListingView::LayoutOf(int line) const {
    auto found = layouts_.find(line);
    if (found != layouts_.end()) return *found->second;
    if (layouts_.size() >= kLayoutCacheLines) layouts_.clear();
    const std::string& text = text_.Bytes();
    auto layout = std::make_unique<QTextLayout>(FromUtf8(text, text_.LineStart(line), text_.LineEnd(line)), font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(ListingText::kTabColumns * Metric().charWidth);  // the stops of the ASCII lines
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine textLine = layout->createLine();
    // The width is far beyond a normal line and wrapping is off, so the layout has one line, which
    // the callers rely on when they use lineAt(0).
    textLine.setLineWidth(1e7);
    textLine.setPosition(QPointF(0, 0));
    layout->endLayout();
    // This const method only notes the greater width. EnsureCursorVisible and paintEvent pass it
    // on to the horizontal scroll range afterwards.
    measuredWidth_ = std::max(measuredWidth_, static_cast<int>(std::ceil(textLine.naturalTextWidth())));
    return *layouts_.emplace(line, std::move(layout)).first->second;
}

// ASCII lines need only a multiplication and no layout. In other lines a position inside the line
// end, such as between CR and LF, is drawn at the end of the text.
qreal ListingView::XOf(size_t position) const {
    const int line = text_.LineOf(position);
    if (text_.LineIsAscii(line)) return text_.ColumnOf(position) * Metric().charWidth;
    return LayoutOf(line).lineAt(0).cursorToX(text_.CharacterInLine(line, std::min(position, text_.LineEnd(line))));
}

// Picks the nearest gap between characters, not the cell under x. With a cell 8 wide, x = 11 gives
// 1.875 and so column 1, while x = 13 gives 2.125 and so column 2. An x left of the text counts as
// 0.
size_t ListingView::PositionAtX(int line, qreal x) const {
    if (text_.LineIsAscii(line)) return text_.PositionAtColumn(line, std::max(0, static_cast<int>(x / Metric().charWidth + 0.5)));
    const int offset = LayoutOf(line).lineAt(0).xToCursor(std::max<qreal>(0, x), QTextLine::CursorBetweenCharacters);
    return text_.PositionOfCharacterInLine(line, offset);
}

// The result may lie outside the viewport, with negative coordinates, when the position is
// scrolled out of view.
QPoint ListingView::PointOf(size_t position) const {
    position = std::min(position, text_.Size());
    const int line = text_.LineOf(position);
    const int x = kMargin + static_cast<int>(XOf(position)) - horizontalScrollBar()->value();
    const int y = kMargin + (line - FirstVisibleLine()) * Metric().lineHeight;
    return QPoint(x, y);
}

size_t ListingView::PositionAt(QPoint point) const {
    int line = FirstVisibleLine() + (point.y() - kMargin) / Metric().lineHeight;
    // Integer division rounds towards zero, so y = -5 would give -9 / 12 = 0, the first visible
    // line. Naming the line above instead is what lets a drag held over the top edge scroll
    // upwards.
    if (point.y() < kMargin) line = FirstVisibleLine() - 1;
    if (line < 0) return 0;
    if (line >= LineCount()) return text_.Size();
    return PositionAtX(line, point.x() - kMargin + horizontalScrollBar()->value());
}

QRect ListingView::CursorRect() const {
    const QPoint at = PointOf(cursor_);
    return QRect(at.x(), at.y(), 1, Metric().lineHeight);
}

void ListingView::SetCursorPosition(size_t position, bool keepAnchor) {
    // Ends the wait first, so that the scroll ranges are set before Select tries to scroll the
    // cursor into view.
    StopWaitingToMeasure();
    MoveCursor(text_.Snap(position), keepAnchor);
}

void ListingView::MoveCursor(size_t position, bool keepAnchor, bool keepColumn) {
    Select(keepAnchor ? anchor_ : position, position);
    if (!keepColumn) goalX_ = -1;
}

// Both offsets must already be character boundaries within the text. The old range is kept to see
// what changed: swapping anchor 10 and cursor 20 leaves the range at 10 to 20, so only the caret
// move is announced.
void ListingView::Select(size_t anchor, size_t cursor, bool reveal) {
    const size_t oldStart = SelectionStart(), oldEnd = SelectionEnd(), oldCursor = cursor_;
    anchor_ = anchor;
    cursor_ = cursor;
    goalX_ = -1;
    if (reveal) EnsureCursorVisible();
    RestartBlink();
    viewport()->update();
    if (oldCursor != cursor_) AnnounceCaret(this);
    if (oldStart != SelectionStart() || oldEnd != SelectionEnd()) SelectionChanged();
}

void ListingView::SelectAll() {
    StopWaitingToMeasure();
    Select(0, text_.Size(), false);  // selecting everything leaves the view where it was
    OfferPrimarySelection();
}

void ListingView::Copy() const {
    // Returning early leaves what the clipboard already holds in place.
    if (SelectionStart() == SelectionEnd()) return;
    QApplication::clipboard()->setText(FromUtf8(text_.Bytes(), SelectionStart(), SelectionEnd()));
}

// Called when a selecting action is finished, not on each step of a drag. An empty selection
// leaves the earlier PRIMARY content alone.
void ListingView::OfferPrimarySelection() const {
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard->supportsSelection() && SelectionStart() != SelectionEnd())
        clipboard->setText(FromUtf8(text_.Bytes(), SelectionStart(), SelectionEnd()), QClipboard::Selection);
}

void ListingView::SelectionChanged() { AnnounceSelection(this); }

void ListingView::EnsureCursorVisible() {
    const int line = text_.LineOf(cursor_);
    QScrollBar* vertical = verticalScrollBar();
    if (line < vertical->value())
        vertical->setValue(line);
    else if (line >= vertical->value() + VisibleLineCount())
        vertical->setValue(line - VisibleLineCount() + 1);
    QScrollBar* horizontal = horizontalScrollBar();
    // XOf may lay out the cursor's line and raise measuredWidth_, so it runs before the range is
    // refreshed. Otherwise the setValue calls below could be clamped to a range that is too short.
    const int x = static_cast<int>(XOf(cursor_));
    const int width = viewport()->width() - 2 * kMargin;
    if (measuredWidth_ > 0) UpdateScrollBars();  // a wide line just measured may reach further
    // Going right, the whole cell after the caret is brought into view: x = 400 with a cell of 8
    // and a width of 300 scrolls to 408 - 300 = 108.
    if (x < horizontal->value())
        horizontal->setValue(x);
    else if (x + static_cast<int>(Metric().charWidth) > horizontal->value() + width)
        horizontal->setValue(x + static_cast<int>(Metric().charWidth) - width);
}

// Shows the caret at once, so it stays visible while it is being moved. The flash time covers a
// full on and off cycle, hence the half: 1000 ms toggles every 500. A flash time of 0 or less
// leaves the caret steadily on.
void ListingView::RestartBlink() {
    caretOn_ = true;
    const int flashTime = QApplication::cursorFlashTime();
    if (hasFocus() && flashTime > 0)
        blinkTimer_.start(flashTime / 2, this);
    else
        blinkTimer_.stop();
}

const ListingView::Metrics& ListingView::Metric() const {
    if (metricsStale_) {
        const QFontMetricsF metrics(font());
        metrics_.charWidth = metrics.horizontalAdvance(QLatin1Char(' '));
        // Widths and heights are used as divisors in the position and scroll calculations, so a
        // face that reports nothing must still give a cell of at least 1.
        if (metrics_.charWidth <= 0) metrics_.charWidth = 1;
        metrics_.lineHeight = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
        metrics_.ascent = static_cast<int>(std::ceil(metrics.ascent()));
        metricsStale_ = false;
    }
    return metrics_;
}

// Layouts and the widest measured width belong to the old font, so they go together with the cell
// metrics. The new cell is measured at the next call of Metric.
void ListingView::UpdateMetrics() {
    metricsStale_ = true;
    layouts_.clear();
    measuredWidth_ = 0;
    // An empty box has nothing to scroll whatever its face: its scroll bars
    // take the new cell when it is shown (resized) or given a listing.
    if (isVisible() || text_.Size() > 0) UpdateScrollBars();
}

void ListingView::MeasureWhenFirstPainted() { waitingToMeasure_ = true; }

void ListingView::StopWaitingToMeasure() {
    if (!waitingToMeasure_) return;
    // The flag is cleared before UpdateScrollBars runs. While it is set and the metrics are stale,
    // that method would only hold itself back again.
    waitingToMeasure_ = false;
    if (scrollBarsHeldBack_) {
        scrollBarsHeldBack_ = false;
        UpdateScrollBars();
    }
}

void ListingView::UpdateScrollBars() {
    // Waiting helps only while the cell is unmeasured. Once something else has called Metric, the
    // face is loaded and the bars are set straight away. The test stands before VisibleLineCount
    // because that call measures.
    if (waitingToMeasure_ && metricsStale_) {
        scrollBarsHeldBack_ = true;
        return;
    }
    QScrollBar* vertical = verticalScrollBar();
    const int visible = VisibleLineCount();
    // The greatest value is the top line that puts the last line at the bottom: 100 lines with 8
    // in view give 92.
    vertical->setRange(0, std::max(0, LineCount() - visible));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);
    QScrollBar* horizontal = horizontalScrollBar();
    const int width = viewport()->width();
    const int widest = std::max(static_cast<int>(std::ceil(text_.MaxColumns() * Metric().charWidth)), measuredWidth_);
    // Both margins plus one pixel for the caret behind the widest line. 80 columns of 8 make 640 +
    // 8 + 1 = 649, so a viewport 500 wide can scroll by 149.
    const int content = widest + 2 * kMargin + 1;
    horizontal->setRange(0, std::max(0, content - width));
    horizontal->setPageStep(std::max(1, width));
    horizontal->setSingleStep(std::max(1, static_cast<int>(Metric().charWidth)));
}

void ListingView::paintEvent(QPaintEvent*) {
    // Held-back scroll bars are set before anything below reads their values.
    StopWaitingToMeasure();
    QPainter painter(viewport());
    const QPalette& pal = palette();
    painter.fillRect(viewport()->rect(), pal.base());
    painter.setFont(font());
    const Metrics& cell = Metric();
    const std::string& text = text_.Bytes();
    const int measuredBefore = measuredWidth_;
    const int scrollX = horizontalScrollBar()->value();
    // Only columns in view are drawn, however long the line. At scrollX = 20 with a cell of 8 the
    // first is 16 / 8 = 2; a viewport 500 wide adds 62, and the extra 2 cover cells cut off at the
    // edges.
    const int firstColumn = std::max(0, static_cast<int>((scrollX - kMargin) / cell.charWidth));
    const int lastColumn = firstColumn + static_cast<int>(viewport()->width() / cell.charWidth) + 2;
    const size_t selStart = SelectionStart(), selEnd = SelectionEnd();
    const int first = FirstVisibleLine();
    // One line more than the whole ones, for the line cut off at the bottom edge.
    const int last = std::min(LineCount(), first + VisibleLineCount() + 1);
    const QColor highlight = pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    const QColor highlightedText =
        pal.color(hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);
    const qreal originX = kMargin - scrollX;
    QString shown;
    for (int line = first; line < last; ++line) {
        const int top = kMargin + (line - first) * cell.lineHeight;
        const size_t start = text_.LineStart(line), end = text_.LineEnd(line);
        // A selection that takes in the line end shows one cell past the text.
        const bool endSelected = end < text.size() && selStart <= end && selEnd > end;
        QRectF selectionRect;
        if (!text_.LineIsAscii(line)) {
            // Glyphs the font lacks come from other fonts, with their own advances.
            const QTextLayout& layout = LayoutOf(line);
            // The selection is cut to this line, so both XOf calls below find the layout already
            // cached and the reference to it stays valid.
            const size_t from = std::clamp(selStart, start, end), to = std::clamp(selEnd, start, end);
            if (from < to || endSelected) {
                const qreal left = XOf(from), right = XOf(to) + (endSelected ? cell.charWidth : 0);
                selectionRect = QRectF(originX + left, top, right - left, cell.lineHeight);
                painter.fillRect(selectionRect, highlight);
            }
            // Lines up the baseline with that of the ASCII lines. If the cell's ascent is 10 and a
            // fallback font raises this line's to 13, the layout is drawn 3 pixels higher.
            const QPointF at(originX, top + cell.ascent - layout.lineAt(0).ascent());
            painter.setPen(pal.color(QPalette::Text));
            layout.draw(&painter, at);
            // The whole text is drawn again in the highlight colour, clipped to the selection, so
            // glyphs keep their places and shaping at the selection's edges.
            if (!selectionRect.isEmpty()) {
                painter.save();
                painter.setClipRect(selectionRect);
                painter.setPen(highlightedText);
                layout.draw(&painter, at);
                painter.restore();
            }
            continue;
        }
        // The characters in view, TABs as spaces, and the selected column span.
        shown.clear();
        // A value of -1 means that no such column has been met yet on this line.
        int column = 0, shownFrom = -1, selFrom = -1, selTo = -1;
        size_t i = start;
        while (i < end && column < lastColumn) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // A TAB reaches to the next stop, so its width depends on its column. If kTabColumns
            // were 8, a TAB at column 5 would take (0 + 1) * 8 - 5 = 3 cells.
            const int width = c == '\t' ? (column / ListingText::kTabColumns + 1) * ListingText::kTabColumns - column : 1;
            // Characters left of the view are still counted, since later TAB stops depend on them.
            // A TAB across the left edge is kept whole, so shownFrom may be less than firstColumn
            // and the text is drawn from there.
            if (column + width > firstColumn) {
                if (shownFrom < 0) shownFrom = column;
                if (c == '\t')
                    shown.append(QString(width, QLatin1Char(' ')));
                else
                    shown.append(QLatin1Char(static_cast<char>(c)));
                if (i >= selStart && i < selEnd) {
                    if (selFrom < 0) selFrom = column;
                    selTo = column + width;
                }
            }
            column += width;
            ++i;
        }
        // The loop also stops at the last column in view. Then i is short of end, and the cell for
        // the line end lies out of sight.
        if (i == end && endSelected) {
            if (selFrom < 0) selFrom = column;
            selTo = column + 1;
        }
        if (selFrom >= 0 && selTo > selFrom) {
            selectionRect = QRectF(originX + selFrom * cell.charWidth, top, (selTo - selFrom) * cell.charWidth, cell.lineHeight);
            painter.fillRect(selectionRect, highlight);
        }
        if (shownFrom >= 0) {
            const QPointF at(originX + shownFrom * cell.charWidth, top + cell.ascent);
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
    const int cursorLine = text_.LineOf(cursor_);
    if (CaretShown() && cursorLine >= first && cursorLine < last) {
        const QPoint at = PointOf(cursor_);
        painter.setPen(pal.color(QPalette::Text));
        painter.drawLine(at.x(), at.y(), at.x(), at.y() + cell.lineHeight - 1);
    }
    // Laying out lines above may have found a wider one. Updating only on growth keeps a repaint
    // of the same lines from changing the bars again.
    if (measuredWidth_ > measuredBefore) UpdateScrollBars();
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

bool ListingView::viewportEvent(QEvent* event) {
    // Mouse events reach the scroll area through its viewport and arrive here, while key and focus
    // events come to event().
    if (waitingToMeasure_ && event->isInputEvent()) StopWaitingToMeasure();
    return QAbstractScrollArea::viewportEvent(event);
}

bool ListingView::event(QEvent* event) {
    if (waitingToMeasure_ && (event->isInputEvent() || event->type() == QEvent::FocusIn)) StopWaitingToMeasure();
    // Shift+F10 opens the context menu from the keyboard, as the Menu key does.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            // Accepting the override makes Qt send the key on as an ordinary key press instead of
            // matching it to a shortcut, and keyPressEvent then opens the menu.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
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
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint(), event->modifiers());
        contextMenuEvent(&menu);
        return;
    }
    const int line = text_.LineOf(cursor_);
    const size_t before = SelectionEnd() - SelectionStart();
    auto verticalMove = [&](int lines) {
        const qreal goal = goalX_ >= 0 ? goalX_ : XOf(cursor_);
        const int target = std::clamp(line + lines, 0, LineCount() - 1);
        size_t position = PositionAtX(target, goal);
        if (line + lines < 0) position = 0;
        if (line + lines >= LineCount()) position = text_.Size();
        MoveCursor(position, shift, true);
        // Select, called through MoveCursor, resets goalX_ to -1, so the goal has to be stored
        // after the move.
        goalX_ = goal;
    };
    // A page: the view and the cursor move together, so the next page key in
    // either direction moves a whole page again.
    auto pageMove = [&](int direction) {
        QScrollBar* vertical = verticalScrollBar();
        const int page = VisibleLineCount();
        const int top = std::clamp(vertical->value() + direction * page, vertical->minimum(), vertical->maximum());
        verticalMove(direction * page);
        const int cursorLine = text_.LineOf(cursor_);
        if (cursorLine >= top && cursorLine < top + page) vertical->setValue(top);
    };
    switch (event->key()) {
        case Qt::Key_Left:
            MoveCursor(control ? text_.PreviousValueStart(cursor_) : text_.PreviousPosition(cursor_), shift);
            break;
        case Qt::Key_Right:
            MoveCursor(control ? text_.NextValueStart(cursor_) : text_.NextPosition(cursor_), shift);
            break;
        case Qt::Key_Up: verticalMove(-1); break;
        case Qt::Key_Down: verticalMove(1); break;
        case Qt::Key_PageUp: pageMove(-1); break;
        case Qt::Key_PageDown: pageMove(1); break;
        case Qt::Key_Home: MoveCursor(control ? 0 : text_.LineStart(line), shift); break;
        case Qt::Key_End: MoveCursor(control ? text_.Size() : text_.LineEnd(line), shift); break;
        default:
            // Read-only: typing, pasting, Backspace and Delete change nothing.
            event->ignore();
            return;
    }
    // The selected length is compared with that before the key, so a Shift move that goes nowhere,
    // as at the end of the text, does not offer the selection again.
    if (shift && SelectionEnd() - SelectionStart() != before) OfferPrimarySelection();
}

void ListingView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    // The timer is started by mouseDoubleClickEvent, so a press counts as the third click only
    // soon after a double click and close to it.
    if (tripleClickTimer_.isActive() &&
        (point - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
        // The third click selects the line, its line end included.
        tripleClickTimer_.stop();
        const auto [from, to] = text_.LineWithEnd(text_.LineOf(PositionAt(point)));
        Select(from, to);
        // With dragging_ off, small movements before the button is released leave the line
        // selection as it is.
        dragging_ = false;
        return;
    }
    dragging_ = true;
    dragPoint_ = point;
    MoveCursor(PositionAt(point), event->modifiers() & Qt::ShiftModifier);
}

void ListingView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    // The point is kept because a pointer held still sends no more move events; timerEvent repeats
    // the move from it.
    dragPoint_ = event->position().toPoint();
    MoveCursor(PositionAt(dragPoint_), true);
    // Held above or below the text (or beside it), the drag keeps scrolling.
    if (viewport()->rect().contains(dragPoint_))
        autoScrollTimer_.stop();
    else if (!autoScrollTimer_.isActive())
        autoScrollTimer_.start(kAutoScrollMs, this);
}

void ListingView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = false;
    autoScrollTimer_.stop();
    // Double and triple clicks end with a release too, so their selections are offered here as
    // well.
    OfferPrimarySelection();
}

void ListingView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The value under the pointer: the run of characters between separators.
    const QPoint point = event->position().toPoint();
    const auto [from, to] = text_.ValueAt(PositionAt(point));
    Select(from, to);
    dragging_ = false;
    tripleClickPoint_ = point;
    tripleClickTimer_.start(QApplication::doubleClickInterval(), this);
}

void ListingView::timerEvent(QTimerEvent* event) {
    // A stopped QBasicTimer has the id 0, which no running timer uses, so inactive timers match no
    // event here.
    if (event->timerId() == blinkTimer_.timerId()) {
        caretOn_ = !caretOn_;
        viewport()->update(CursorRect().adjusted(-1, 0, 1, 0));
    } else if (event->timerId() == autoScrollTimer_.timerId()) {
        if (dragging_) MoveCursor(PositionAt(dragPoint_), true);
    } else if (event->timerId() == tripleClickTimer_.timerId()) {
        // A QBasicTimer repeats until stopped. Its first tick means that the time for a third
        // click is over.
        tripleClickTimer_.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void ListingView::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard the menu opens at the caret, as in a text box.
        EnsureCursorVisible();
        at = viewport()->mapToGlobal(CursorRect().center());
    }
    QMenu menu(this);
    // The shortcut is set on an action of this short-lived menu; with the menu closed,
    // keyPressEvent handles the same keys.
    QAction* copy = menu.addAction("&Copy", this, [this] { Copy(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(SelectionStart() != SelectionEnd());
    menu.addSeparator();
    QAction* all = menu.addAction("Select &All", this, [this] { SelectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(text_.Size() > 0);
    // Blocks until the menu closes, so the menu can live on the stack and its actions run while
    // this view still exists.
    menu.exec(at);
}

void ListingView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartBlink();
    // The whole viewport is repainted, not just the caret, because the selection colours differ
    // with and without the focus.
    viewport()->update();
}

void ListingView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    blinkTimer_.stop();
    // Without the focus the box stops scrolling by itself. dragging_ stays set, so a further move
    // with the button held takes up the drag again.
    autoScrollTimer_.stop();
    viewport()->update();
}

}  // namespace bitloom
