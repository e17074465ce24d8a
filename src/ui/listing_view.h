#pragma once
#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QTextLayout>
#include <cstddef>
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>

#include "listing_text.h"

namespace bitloom {

// The read-only listing box. It keeps the listing exactly as generated (CR LF
// line ends included) in a ListingText, and lays out and paints only the
// lines in view, so a new listing costs one pass over its bytes whatever its
// length. Positions are byte offsets into the listing; a copy gives exactly
// the selected bytes, line ends and all. ASCII lines are measured in cells of
// the fixed-pitch font; other lines with the glyph advances the painter uses.
class ListingView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ListingView(QWidget* parent = nullptr);
    ~ListingView() override;

    // Replaces the text. The selection is dropped; the first line in view and
    // the cursor's line stay where they were as far as the new text reaches.
    void SetListing(std::string listing);
    const std::string& Listing() const { return text_.Bytes(); }
    const ListingText& Text() const { return text_; }
    // The text as a plain text box shows it: LF line ends, the last one dropped.
    QString toPlainText() const;

    int LineCount() const { return text_.LineCount(); }
    // True when every byte is ASCII: byte offsets are then character offsets.
    bool IsAscii() const { return text_.IsAscii(); }
    // The character offset (UTF-16, as assistive technology counts) of a byte offset.
    int CharacterOffset(size_t position) const { return text_.CharacterOffset(position); }
    // The line's bytes without its line end.
    std::string LineText(int line) const;
    int FirstVisibleLine() const;
    int VisibleLineCount() const;

    size_t CursorPosition() const { return cursor_; }
    size_t SelectionStart() const { return std::min(anchor_, cursor_); }
    size_t SelectionEnd() const { return std::max(anchor_, cursor_); }
    std::string SelectedText() const;
    // Moves the cursor to a byte offset (snapped to a character boundary);
    // with keepAnchor the selection runs from the anchor to it.
    void SetCursorPosition(size_t position, bool keepAnchor = false);
    void SelectAll();
    // Puts the selection on the clipboard as plain text; nothing when empty.
    void Copy() const;

    // Where a byte offset is drawn (top-left of its character cell), in
    // viewport coordinates, and the offset nearest a viewport point.
    QPoint PointOf(size_t position) const;
    size_t PositionAt(QPoint point) const;
    // The caret's rectangle in viewport coordinates, and whether the blinking
    // caret is drawn at this moment (only with the focus).
    QRect CursorRect() const;
    bool CaretShown() const { return hasFocus() && caretOn_; }

    // Until the box is first painted (or given input, the focus, a cursor or
    // selection), its scroll bars do not measure the face: a window's start-up
    // maps the window before the listing's face is loaded. Until then nothing
    // can have scrolled, and every position is measured when asked for.
    void MeasureWhenFirstPainted();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // x of a position from the start of its line, without margin or scrolling.
    qreal XOf(size_t position) const;
    size_t PositionAtX(int line, qreal x) const;
    // The laid-out line, for lines that are not all ASCII.
    const QTextLayout& LayoutOf(int line) const;
    void MoveCursor(size_t position, bool keepAnchor, bool keepColumn = false);
    // Sets the selection; with reveal, scrolls the cursor into view.
    void Select(size_t anchor, size_t cursor, bool reveal = true);
    void EnsureCursorVisible();
    void UpdateMetrics();
    void UpdateScrollBars();
    // Ends MeasureWhenFirstPainted's wait: the scroll bars it held back are set.
    void StopWaitingToMeasure();
    void SelectionChanged();
    // The selection becomes the X11 PRIMARY selection where there is one.
    void OfferPrimarySelection() const;
    void RestartBlink();

    ListingText text_;
    size_t anchor_ = 0;
    size_t cursor_ = 0;
    qreal goalX_ = -1;                  // where Up and Down aim for
    // The font's cell, measured when first needed after a font change: the
    // window sets the box's face before it is shown, and loading that face
    // waits until the box lays out a listing or is shown.
    struct Metrics {
        qreal charWidth = 8;
        int lineHeight = 12;
        int ascent = 10;
    };
    const Metrics& Metric() const;
    mutable Metrics metrics_;
    mutable bool metricsStale_ = true;
    bool waitingToMeasure_ = false;     // MeasureWhenFirstPainted, not yet painted
    bool scrollBarsHeldBack_ = false;
    bool dragging_ = false;
    bool caretOn_ = true;
    QBasicTimer blinkTimer_;
    QBasicTimer autoScrollTimer_;
    QPoint dragPoint_;                  // the pointer during a drag, for autoscroll
    QBasicTimer tripleClickTimer_;
    QPoint tripleClickPoint_;
    mutable std::unordered_map<int, std::unique_ptr<QTextLayout>> layouts_;
    mutable int measuredWidth_ = 0;     // the widest laid-out line
};

}  // namespace bitloom
