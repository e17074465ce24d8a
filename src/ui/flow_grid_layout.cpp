#include "flow_grid_layout.h"

#include <QWidget>
#include <algorithm>

namespace bitloom {

FlowGridLayout::FlowGridLayout(QWidget* parent, int preferredColumns)
    : QLayout(parent), preferredColumns_(std::max(1, preferredColumns)) {}

FlowGridLayout::~FlowGridLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowGridLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowGridLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

QSize FlowGridLayout::Cell() const {
    QSize cell(1, 1);
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) cell = cell.expandedTo(item->sizeHint());
    return cell;
}

// Hidden widgets take no place.
int FlowGridLayout::Shown() const {
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](QLayoutItem* item) { return !item->isEmpty(); }));
}

int FlowGridLayout::ColumnsFor(int width) const {
    const QMargins m = contentsMargins();
    const int space = std::max(0, spacing());
    return std::max(1, (width - m.left() - m.right() + space) / (Cell().width() + space));
}

int FlowGridLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int shown = Shown();
    if (shown == 0) return m.top() + m.bottom();
    const int columns = ColumnsFor(width);
    const int rows = (shown + columns - 1) / columns;
    return m.top() + m.bottom() + rows * Cell().height() + (rows - 1) * std::max(0, spacing());
}

QSize FlowGridLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    return Cell() + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowGridLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const int columns = std::min(preferredColumns_, std::max(1, Shown()));
    const int width = m.left() + m.right() + columns * Cell().width() + (columns - 1) * std::max(0, spacing());
    return {width, heightForWidth(width)};
}

void FlowGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inside = rect.marginsRemoved(contentsMargins());
    const QSize cell = Cell();
    const int space = std::max(0, spacing());
    const int columns = ColumnsFor(rect.width());
    int at = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const int column = at % columns, row = at / columns;
        item->setGeometry(QRect(QPoint(inside.x() + column * (cell.width() + space), inside.y() + row * (cell.height() + space)),
                                cell));
        ++at;
    }
}

}  // namespace bitloom
