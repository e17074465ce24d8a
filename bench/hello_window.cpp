// The floor for the window's start-up: a Qt Widgets window with one label,
// shown at once.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("Hello");
    label.show();
    return app.exec();
}
