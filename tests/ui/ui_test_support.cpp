/*
 * Gives UI tests small pictures, pasted images, drops and answered dialogs, all through the
 * application's real windows and events. Before any test runs, a static object points the settings
 * at a temporary folder, which it deletes at process exit. The drag and modal helpers run
 * synchronously: they send events or call the given action, and return once it has been handled.
 */
#include "ui_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Every test process keeps its settings in a fresh folder of its own, never
// in the user's, so parallel tests cannot see each other's choices either.
struct OwnSettingsFolder {
    std::string path;
    OwnSettingsFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bitloom-test-config-XXXXXX";
        // mkdtemp overwrites the X's in place, so afterwards pattern holds the name of the folder
        // created.
        if (!mkdtemp(pattern.data())) std::abort();  // never fall back to the user's settings
        path = pattern;
        // Must happen before the first QSettings is used, because Qt takes its configuration path
        // from this variable.
        setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~OwnSettingsFolder() {
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
} ownSettingsFolder;

}  // namespace

void ForgetSettings() { QSettings("Bitloom", "Bitloom").clear(); }

QImage ImageFromRows(const QStringList& rows) {
    // The first row sets the width, so every later row must be at least as long.
    const int width = rows.isEmpty() ? 0 : static_cast<int>(rows.front().size());
    QImage image(width, static_cast<int>(rows.size()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < width; ++x) {
            const QChar c = rows[y][x];
            image.setPixel(x, y, c == '#' ? qRgba(0, 0, 0, 255)
                                 : c == '.' ? qRgba(255, 255, 255, 255)
                                 : c == 't' ? qRgba(0, 0, 0, 0)
                                            : qRgba(128, 128, 128, 255));
        }
    return image;
}

QString CloseNextModal(const std::function<void()>& action, QWidget** seenWindow) {
    QString text;
    bool closed = false;
    QTimer timer;
    timer.setInterval(10);
    // A modal opened with exec() blocks action() in a nested event loop; the timer still fires
    // there and can close it.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Only the first modal is handled; ticks after that do nothing.
        if (!modal || closed) return;
        closed = true;
        if (seenWindow) *seenWindow = modal;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            text = box->text() + "|" + box->windowTitle() + "|" +
                   (box->icon() == QMessageBox::Warning ? "warning" : "other");
            box->accept();
        } else {
            modal->close();
        }
    });
    timer.start();
    action();
    timer.stop();
    // qFail records the failure but does not leave the function, so the caller still gets an empty
    // text.
    if (!closed) QTest::qFail("no modal window was shown", __FILE__, __LINE__);
    return text;
}

void PasteImageFromClipboard(bitloom::frmMain& window, const QImage& image) {
    QGuiApplication::clipboard()->setImage(image);
    window.PasteImage();
}

bool DropOn(QWidget* target, QMimeData* mime) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return true;
}

std::string Listing(const bitloom::frmMain& window) { return window.txtPreview->Listing(); }
