#include <QApplication>

#include "app_icon.h"
#include "frm_main.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Bitloom");
    QApplication::setWindowIcon(bitloom::AppIcon());
    bitloom::frmMain window;
    window.show();
    return app.exec();
}
