#pragma once
// A grid of items of one size (the largest item's size hint) in as many
// columns as the width holds, and as many rows as they then need: the
// thumbnails reflow when the window is narrow instead of being cut off.
#include <QLayout>
#include <QList>

namespace bitloom {

class FlowGridLayout : public QLayout {
public:
    // preferredColumns: the columns of the size hint (the width asked for when there is room).
    explicit FlowGridLayout(QWidget* parent = nullptr, int preferredColumns = 3);
    ~FlowGridLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    // The columns a width holds (at least one).
    int ColumnsFor(int width) const;

private:
    QSize Cell() const;
    int Shown() const;
    QList<QLayoutItem*> items_;
    int preferredColumns_;
};

}  // namespace bitloom
