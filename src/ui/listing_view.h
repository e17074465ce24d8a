#pragma once
#include <QAbstractScrollArea>
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace bitloom {

// The read-only listing box. It keeps the listing exactly as generated (CR LF
// line ends included) with an index of line starts, and lays out and paints
// only the lines in view, so a new listing costs one pass over its bytes
// whatever its length. Positions are byte offsets into the listing; a copy
// gives exactly the selected bytes, line ends and all.
class ListingView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ListingView(QWidget* parent = nullptr);

    // Replaces the text. The selection is dropped; the first line in view and
    // the cursor's line stay where they were as far as the new text reaches.
    void SetListing(std::string listing);
    const std::string& Listing() const { return text_; }
    // The text as a plain text box shows it: LF line ends, the last one dropped.
    QString toPlainText() const;

    int LineCount() const { return static_cast<int>(lineStart_.size()); }
    // True when every byte is ASCII: byte offsets are then character offsets.
    bool IsAscii() const { return ascii_; }
    // The character offset (UTF-16, as assistive technology counts) of a byte offset.
    int CharacterOffset(size_t position) const;
    // The line's bytes without its line end.
    std::string LineText(int line) const;
    int FirstVisibleLine() const;
    int VisibleLineCount() const;

    size_t CursorPosition() const { return cursor_; }
    size_t SelectionStart() const { return std::min(anchor_, cursor_); }
    size_t SelectionEnd() const { return std::max(anchor_, cursor_); }
    std::string SelectedText() const { return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart()); }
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

protected:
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

private:
    size_t LineStart(int line) const { return lineStart_[static_cast<size_t>(line)]; }
    size_t LineEnd(int line) const;  // before the line's CR LF (or LF)
    int LineOf(size_t position) const;
    int ColumnOf(size_t position) const;               // display column, TABs expanded
    size_t PositionAtColumn(int line, int column) const;
    size_t NextPosition(size_t position) const;
    size_t PreviousPosition(size_t position) const;
    void MoveCursor(size_t position, bool keepAnchor, bool keepColumn = false);
    void EnsureCursorVisible();
    void UpdateMetrics();
    void UpdateScrollBars();
    void SelectionChanged();

    std::string text_;
    std::vector<uint32_t> lineStart_{0};  // byte offset of each line's first byte
    int maxColumns_ = 0;                   // the widest line, in columns
    bool ascii_ = true;
    size_t anchor_ = 0;
    size_t cursor_ = 0;
    int goalColumn_ = -1;                  // the column Up and Down aim for
    qreal charWidth_ = 8;
    int lineHeight_ = 12;
    int ascent_ = 10;
    bool dragging_ = false;
};

}  // namespace bitloom
