#pragma once
// What lets a large window fit a small or scaled screen: its panels scroll,
// and it opens at the size it asks for, no larger than the screen's room.
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QSize>
#include <QWidget>

namespace bitloom {

// A frameless scroll area around content that keeps its own minimum width
// (a horizontal scroll bar below it) and takes no focus itself (its controls
// do, and the area scrolls to the one focused).
QScrollArea* ScrollPanel(QWidget* content, QWidget* parent);

// Two panels side by side in a splitter the user can move: the first keeps
// its width, the second takes the room left; neither collapses.
QSplitter* SidePanels(QWidget* first, QWidget* second, QWidget* parent);

// A row at the foot of the window with its Close button (Esc does the same).
QPushButton* AddCloseRow(QBoxLayout* outer, QWidget* window);

// Esc closes a tool window, as it closes a dialog: true when it was that key.
bool CloseOnEscape(QWidget* window, const QKeyEvent* event);

// The size a scroll area needs to show all of its content without scrolling.
QSize WholeSize(const QScrollArea* panel);

// Sizes a top-level window to wish, no larger than its screen's available
// room (its frame included), and moves it wholly onto that room.
void FitOnScreen(QWidget* window, QSize wish);

}  // namespace bitloom
