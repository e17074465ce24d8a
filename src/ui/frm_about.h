#pragma once
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace bitloom {

// The About window: modal, no title bar, centred over the main window each
// time it is created. The credit line and the address are build settings.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* mainWindow);

    // Centres this window over the main window's outer frame.
    void Form_Load();
    void OpenUrl();

    static QString CreditText();
    static QString UrlText();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblUrl = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* cmdOk = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* mainWindow_;
};

}  // namespace bitloom
