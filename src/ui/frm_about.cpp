#include "frm_about.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QUrl>

#include "app_icon.h"
#include "twips.h"

namespace bitloom {
QString frmAbout::CreditText() { return QStringLiteral(BITLOOM_CREDIT); }
QString frmAbout::UrlText() { return QStringLiteral(BITLOOM_URL); }

frmAbout::frmAbout(QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint), mainWindow_(mainWindow) {
    setObjectName("frmAbout");
    setWindowTitle(QString());
    setAccessibleName("About Bitloom");  // it shows no title; a screen reader needs a name
    setModal(true);
    setFixedSize(346, 201);

    // No title bar, but a fixed dialog border, drawn by the window itself so
    // that it looks the same under every window manager.
    auto* border = new QFrame(this);
    border->setFrameStyle(QFrame::Panel | QFrame::Raised);
    border->setLineWidth(2);
    border->setGeometry(0, 0, 346, 201);

    auto makeLabel = [this](const QString& text, QRect rect, QWidget* parent) {
        auto* label = new QLabel(text, parent);
        label->setGeometry(rect);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    Label1 = makeLabel("Bitloom", Twips(240, 240, 4695, 375), this);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    QFont titleFont("MS Sans Serif", 12, QFont::Bold);
    Label1->setFont(titleFont);
    Label2 = makeLabel("Version 1.0", Twips(240, 720, 4695, 255), this);
    Label2->setFrameStyle(QFrame::Box | QFrame::Plain);

    auto* fraTheFrame = new QGroupBox(this);
    fraTheFrame->setObjectName("fraTheFrame");
    fraTheFrame->setGeometry(Twips(1440, 1080, 3495, 1215));
    Label3 = makeLabel(CreditText(), Twips(120, 240, 3255, 255), fraTheFrame);
    QFont creditFont("Arial", 12, QFont::Bold);
    creditFont.setItalic(true);
    Label3->setFont(creditFont);
    Label3->setWordWrap(false);

    lblUrl = new QLabel(fraTheFrame);
    lblUrl->setObjectName("lblUrl");  // before its text: assistive technology may ask for it then
    lblUrl->setText(UrlText());
    lblUrl->setGeometry(Twips(1050, 720, 1410, 240));
    lblUrl->setAlignment(Qt::AlignCenter);
    QFont urlFont("Arial");
    urlFont.setPointSizeF(9.75);
    urlFont.setUnderline(true);
    lblUrl->setFont(urlFont);
    QPalette urlPalette = lblUrl->palette();
    urlPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblUrl->setPalette(urlPalette);
    lblUrl->setCursor(Qt::PointingHandCursor);
    lblUrl->adjustSize();  // sizes itself to its text
    lblUrl->installEventFilter(this);
    // Reached by Tab too, and opened with Enter or Space; spoken as a link.
    lblUrl->setFocusPolicy(Qt::TabFocus);
    lblUrl->setAccessibleName(UrlText());
    lblUrl->setAccessibleDescription("Opens the address in the browser");

    Image1 = new QLabel(this);
    Image1->setGeometry(Twips(240, 1200, 1020, 1020));
    Image1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image1->setPixmap(AppIconPixmap(32));
    Image1->setScaledContents(true);

    cmdOk = new QPushButton("Ok", this);
    cmdOk->setGeometry(Twips(240, 2400, 4695, 375));
    cmdOk->setDefault(true);
    cmdOk->setAutoDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    cmdOk->setFocus();

    Form_Load();
}

void frmAbout::Form_Load() {
    const QRect main = mainWindow_->frameGeometry();
    const float left = (static_cast<float>(main.width()) - static_cast<float>(width())) / 2.0f + main.left();
    const float top = (static_cast<float>(main.height()) - static_cast<float>(height())) / 2.0f + main.top();
    move(qRound(left), qRound(top));
}

void frmAbout::OpenUrl() { QDesktopServices::openUrl(QUrl(UrlText())); }

void frmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Form_Load();  // the main window's frame is known only once shown
    cmdOk->setFocus();
}

void frmAbout::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Esc does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblUrl && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        OpenUrl();
        return true;
    }
    if (watched == lblUrl && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            OpenUrl();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace bitloom
