/*
 * Builds the scrolling, split and closable parts of a window and fits the window to its screen.
 * WholeSize gives the size a scroll panel would like, which can go into the wish passed to
 * FitOnScreen; that function then limits it to the available room.
 */
#include "window_fit.h"

#include <QScreen>
#include <QScrollBar>
#include <algorithm>

namespace bitloom {

QScrollArea* ScrollPanel(QWidget* content, QWidget* parent) {
    auto* panel = new QScrollArea(parent);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setWidgetResizable(true);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setWidget(content);
    return panel;
}

QSize WholeSize(const QScrollArea* panel) {
    const QWidget* content = panel->widget();
    QSize size = content->sizeHint().expandedTo(content->minimumSizeHint());
    // Wrapped content may need more height at this width than its size hint says, so the larger of
    // the two counts.
    if (content->hasHeightForWidth()) size.setHeight(std::max(size.height(), content->heightForWidth(size.width())));
    const int frame = 2 * panel->frameWidth();
    return size + QSize(frame, frame);
}

void FitOnScreen(QWidget* window, QSize wish) {
    const QScreen* screen = window->screen();
    if (!screen) {
        window->resize(wish);
        return;
    }
    const QRect room = screen->availableGeometry();
    // The frame the window manager adds (none known before the first show: a usual title bar's).
    QSize frame = window->frameGeometry().size() - window->geometry().size();
    if (!window->isVisible() || frame.isEmpty()) frame = frame.expandedTo(QSize(8, 36));
    // The screen has the last word, even over the minimum hint: in a room of 1366 x 728 with an 8
    // x 36 frame, the content gets at most 1358 x 692.
    const QSize size = wish.expandedTo(window->minimumSizeHint()).boundedTo(room.size() - frame);
    window->resize(size);
    const QRect placed(window->pos(), size + frame);
    // QRect::right() is left + width - 1, hence the + 1. In a room 1366 wide from 0, a window 1008
    // wide may start at 0 to 358. The inner max keeps the upper bound from falling below the lower
    // one, which std::clamp requires.
    const int x = std::clamp(placed.x(), room.left(), std::max(room.left(), room.right() + 1 - placed.width()));
    const int y = std::clamp(placed.y(), room.top(), std::max(room.top(), room.bottom() + 1 - placed.height()));
    if (QPoint(x, y) != window->pos()) window->move(x, y);
}

QSplitter* SidePanels(QWidget* first, QWidget* second, QWidget* parent) {
    auto* panels = new QSplitter(Qt::Horizontal, parent);
    panels->addWidget(first);
    panels->addWidget(second);
    panels->setChildrenCollapsible(false);
    panels->setStretchFactor(0, 0);
    panels->setStretchFactor(1, 1);
    return panels;
}

QPushButton* AddCloseRow(QBoxLayout* outer, QWidget* window) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* close = new QPushButton("Close", window);
    close->setToolTip("Closes this window (Esc)");
    row->addWidget(close);
    outer->addLayout(row);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    return close;
}

bool CloseOnEscape(QWidget* window, const QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) return false;
    window->close();
    return true;
}

}  // namespace bitloom
