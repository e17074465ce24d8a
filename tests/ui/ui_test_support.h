#pragma once
#include <QImage>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <functional>

#include "frm_main.h"

// How long a test waits for a state it needs (a window active, a repaint, a
// background conversion) before it fails: generous, because the machine may
// be busy; a test that passes never waits this long.
constexpr int kPatienceMs = 30000;

// A picture from text rows: '#' black, '.' white, 't' transparent,
// anything else mid grey.
QImage ImageFromRows(const QStringList& rows);

// Runs action once the next modal window is open, then closes it; returns
// the text of the message box it saw (empty when it was no message box).
QString CloseNextModal(const std::function<void()>& action, QWidget** seenWindow = nullptr);

// Puts an image on the clipboard and pastes it.
void PasteImageFromClipboard(bitloom::frmMain& window, const QImage& image);

// Drags mime over target and drops it there, as the window system would;
// false when the drag was refused (then nothing is dropped).
bool DropOn(QWidget* target, QMimeData* mime);

// The listing as the window holds it, with CR LF.
std::string Listing(const bitloom::frmMain& window);

// Empties this test process's settings (never the user's: each test process
// has a settings folder of its own), as on a new user's first start.
void ForgetSettings();
