#include <QApplication>

#include "app_icon.h"
#include "app_style.h"
#include "frm_main.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Bitloom");
    QApplication::setStyle(new bitloom::AppStyle);
    QApplication::setWindowIcon(bitloom::AppIcon());
    bitloom::frmMain window;
    window.show();
    return app.exec();
}
